/*
 * Writes terminal traffic to a log file that Write opens on demand. Write decides whether a chunk
 * continues the current line or needs a new header, renders it by the type's mode in LineTypeTable
 * and hands the result to Put, which flushes every time. The line state lives between calls in
 * lastType_, lineEndPending_ (a line end was cut off the last text) and lineEndWritten_ (the file
 * stands at a line start). Changing the path or style closes the file, and the next Write opens
 * one under the new settings.
 */
#include "widgets/ZelLogger.h"

#include "foundation/DateText.h"
#include "foundation/HexText.h"
#include "foundation/HexText.h"
#include "widgets/ZelTerminalLines.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cmath>
#include <cstdio>

namespace {

std::string DateText(platform::TDateTime now)
{
  int y, m, d;
  DecodeDate(now, y, m, d);
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", y, m, d);
  return buf;
}

QString Local(const std::string& s) { return QString::fromLocal8Bit(s.data(), static_cast<qsizetype>(s.size())); }

} // namespace

VZelLogger::VZelLogger() = default;
VZelLogger::~VZelLogger() { Close(); }

void VZelLogger::SetLogPath(const std::string& path)
{
  if (path == path_) return;
  Close();
  path_ = path;
  exactFailed_ = false;
}

void VZelLogger::SetNewFileStyle(VZelLogger_NewFileStyle style)
{
  if (style == style_) return;
  Close();
  style_ = style;
  exactFailed_ = false;
}

std::string VZelLogger::BuildFileName(const std::string& text) const
{
  std::string name = path_;
  if (style_ == vzlnfExact) {
    if (QFileInfo(Local(name)).isDir()) name += "/" + text;
  } else if (const size_t star = name.find('*'); star != std::string::npos) {
    // Only the first star is replaced: "log*.txt" with the text "X" gives "logX.txt".
    name.replace(star, 1, text);
  } else {
    name += text;
  }
  return QFileInfo(Local(name)).absoluteFilePath().toStdString();
}

std::string VZelLogger::FileName() const { return file_ ? file_->fileName().toStdString() : std::string(); }

bool VZelLogger::TryOpen(const std::string& name)
{
  if (!QFileInfo(Local(name)).absoluteDir().exists()) return false;
  auto file = std::make_unique<QFile>(Local(name));
  const QIODevice::OpenMode mode =
      QIODevice::WriteOnly | ((Options & vzloDisableAppend) ? QIODevice::Truncate : QIODevice::Append);
  if (!file->open(mode)) return false;
  file_ = std::move(file);
  // A file that already has content counts as standing in mid-line, so the first record appended
  // to it begins with CR LF.
  lineEndWritten_ = file_->size() == 0;
  return true;
}

bool VZelLogger::Open()
{
  Close();
  if (path_.empty() || style_ == vzlnfDisabled || exactFailed_) return false;
  const platform::TDateTime now = platform::Now();
  const std::string date = DateText(now);
  openDate_ = static_cast<int>(std::floor(now));
  if (TryOpen(BuildFileName(date))) return true;
  if (style_ == vzlnfExact) {
    // The exact style has no other name to try, so the failure is remembered and later calls give
    // up early until the path or style changes. The other styles try again on the next Write.
    exactFailed_ = true;
    return false;
  }
  const std::string program = QFileInfo(QCoreApplication::applicationFilePath()).completeBaseName().toStdString();
  // The fallback names add the program name and then -1 to -9, so one call tries at most eleven
  // names.
  const std::string second = date + " " + program;
  if (TryOpen(BuildFileName(second))) return true;
  for (int i = 1; i <= 9; ++i)
    if (TryOpen(BuildFileName(second + "-" + std::to_string(i)))) return true;
  return false;
}

void VZelLogger::Close()
{
  if (!file_) return;
  if (file_->isOpen() && !lineEndWritten_) file_->write("\r\n");
  file_.reset();
  // Forgetting the type makes the first chunk in the next file start with a header.
  lastType_ = -1;
  lineEndPending_ = false;
}

void VZelLogger::Put(const std::string& bytes)
{
  if (!file_) return;
  if (file_->write(bytes.data(), static_cast<qint64>(bytes.size())) != static_cast<qint64>(bytes.size()) ||
      !file_->flush()) {
    file_.reset(); // a failed write ends logging into this file
    return;
  }
  lineEndWritten_ = false;
}

void VZelLogger::Write(int type, std::string_view data)
{
  if (path_.empty()) return;
  if (type == VZelTerminal_lt_NoType) {
    if (file_ && !lineEndWritten_) {
      Put("\r\n");
      // Put clears this flag, so it has to be set after the call.
      lineEndWritten_ = true;
    }
    lineEndPending_ = false;
    lastType_ = -1;
    return;
  }
  if (type < 0 || type > VZelTerminal_lt_NoType) return;
  const platform::TDateTime now = platform::Now();
  // The day check comes before the header test: Close resets lastType_, and that gives the new
  // day's file a header of its own.
  if (file_ && style_ == vzlnfDaily && static_cast<int>(std::floor(now)) != openDate_) Close();
  if (!file_ && !Open()) return;

  std::string out;
  if (lineEndPending_ || type != lastType_) {
    if (!lineEndWritten_) out += "\r\n";
    if (Options & vzlofDate) {
      std::string time = TerminalTimeOfDay(now, ':');
      // A one-digit hour gives 11 characters, as in "9:25:07.123".
      if (time.size() == 11) time = "0" + time; // two-digit hours
      out += DateText(now) + " " + time + ": ";
    }
    if (Options & vzlofLinetype) out += LineTypeTable[type].LogPrefix;
    lineEndPending_ = false;
  }
  switch (LineTypeTable[type].Mode) {
  case VZelTerminal_Mode::Hex: out += BytesToHexSpaced(data); break;
  case VZelTerminal_Mode::Raw: out += EscapeControlChars(data); break;
  case VZelTerminal_Mode::Text: {
    int cut = 0;
    // Up to four trailing CR or LF bytes become a pending line end: "OK\r\n" logs "OK", and the
    // next chunk starts a new line even when its type is the same. Line ends before those four
    // stay in the text and are escaped.
    while (cut < 4 && cut < static_cast<int>(data.size()) && (data[data.size() - 1 - cut] == '\r' || data[data.size() - 1 - cut] == '\n'))
      ++cut;
    if (cut > 0) lineEndPending_ = true;
    for (const char ch : data.substr(0, data.size() - cut)) {
      const auto b = static_cast<unsigned char>(ch);
      if (b < 32 || b >= 128) {
        out += "<#";
        out += HexDigitChar(b >> 4);
        out += HexDigitChar(b & 15);
        out += '>';
      } else {
        out += ch;
      }
    }
    break;
  }
  }
  lastType_ = type;
  Put(out);
}
