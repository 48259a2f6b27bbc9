/*
 * Interprets program arguments: which are switches, which are files, which combinations are
 * refused, and where the password comes from. SwitchOf is the shared classifier; the lookups, the
 * file list and the refusal check build on it, so a new switch has to be added to KnownSwitches to
 * be recognised. GivenPassword resolves the password from the switch, a file it names, or an
 * environment value. ConfigFileKindOf sorts configuration files by extension.
 */
#include "controller/CommandLine.h"

#include "platform/UiText.h"

#include <QFile>
#include <QStringDecoder>
#include <algorithm>
#include <cctype>

namespace {

std::string Upper(std::string s)
{
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::toupper(c)); });
  return s;
}

// The prefix must already be in upper case, as only the text is converted.
bool StartsWithNoCase(const std::string& text, const std::string& prefixUpper)
{
  return text.size() >= prefixUpper.size() && Upper(text.substr(0, prefixUpper.size())) == prefixUpper;
}

} // namespace

// The closing "=" is part of each entry, which keeps "/WRITE2=x" from matching "/WRITE=".
const std::vector<std::string>& TCommandLine::KnownSwitches()
{
  static const std::vector<std::string> switches = {"/WRITE=", "/WRITE2=", "/READ=", "/PORT=", "/PHONE=", "/PASSWORD="};
  return switches;
}

std::string TCommandLine::SwitchOf(const std::string& param)
{
  for (const std::string& s : KnownSwitches())
    if (StartsWithNoCase(param, s)) return s;
  return {};
}

// The first match wins, and `value` is left alone when there is none. The text after the prefix
// keeps its case: "/port=Com3" gives "Com3".
bool TCommandLine::Value(const std::string& prefixUpper, std::string& value) const
{
  for (const std::string& p : Params)
    if (SwitchOf(p) == prefixUpper) {
      value = p.substr(prefixUpper.size());
      return true;
    }
  return false;
}

bool TCommandLine::Has(const std::string& prefixUpper) const
{
  std::string unused;
  return Value(prefixUpper, unused);
}

// Unlike Value, the last match wins, with both write switches competing: "/WRITE=a /WRITE2=b"
// gives "b".
std::string TCommandLine::WriteFile() const
{
  std::string file;
  for (const std::string& p : Params) {
    const std::string s = SwitchOf(p);
    if (s == "/WRITE=" || s == "/WRITE2=") file = p.substr(s.size());
  }
  return file;
}

// Whatever is not a known switch counts as a file here, so a mistyped switch is listed too;
// Refused sorts those out first.
std::vector<std::string> TCommandLine::Files() const
{
  std::vector<std::string> files;
  for (const std::string& p : Params)
    if (!p.empty() && SwitchOf(p).empty()) files.push_back(p);
  return files;
}

namespace {

bool LooksLikeSwitch(const std::string& param)
{
  if (param.size() < 2 || param[0] != '/' || !std::isalpha(static_cast<unsigned char>(param[1]))) return false;
  // The name runs from after the slash up to "=": in "/WRITE3=x" the "=" is at 7, so 6 characters,
  // "WRITE3", are taken. A path such as "/home/a.xml" fails the test below because of its second
  // slash.
  const std::string name = param.substr(1, param.find('=') == std::string::npos ? std::string::npos : param.find('=') - 1);
  return std::all_of(name.begin(), name.end(), [](unsigned char c) { return std::isalnum(c); });
}

} // namespace

TCommandLine::Refusal TCommandLine::Refused() const
{
  if (!Has("/WRITE=") && !Has("/READ=")) return {};
  // Checked before stray files, so "/WRITE=a.xml /PORTT=1" is reported as an unknown switch and
  // not as a file beside the write.
  for (const std::string& p : Params)
    if (SwitchOf(p).empty() && LooksLikeSwitch(p)) return {Refusal::UnknownSwitch, p};
  if (Has("/WRITE="))
    for (const std::string& f : Files())
      if (!LooksLikeSwitch(f)) return {Refusal::FileBesideWrite, f};
  return {};
}

namespace {

// The first line of a small text file in UTF-8; a longer first line is no password.
bool ReadPasswordFile(const std::string& fileName, std::string& password, std::string& error)
{
  constexpr qint64 kMaxLength = 1024;
  QFile file(platform::UiToQString(fileName));
  if (!file.open(QIODevice::ReadOnly)) {
    error = file.errorString().toStdString();
    return false;
  }
  // One byte beyond the limit tells a line of exactly 1024 bytes, which is accepted, from a longer
  // one.
  const QByteArray bytes = file.read(kMaxLength + 1);
  if (bytes.isNull() && file.error() != QFileDevice::NoError) {
    error = file.errorString().toStdString();
    return false;
  }
  qsizetype end = bytes.indexOf('\n');
  if (end < 0) {
    if (bytes.size() > kMaxLength) {
      error = "first line too long";
      return false;
    }
    end = bytes.size();
  }
  // Drops the carriage return of a Windows line ending, which would otherwise become part of the
  // password.
  if (end > 0 && bytes[end - 1] == '\r') --end;
  // A password saved in another encoding would reach the device with its letters replaced.
  QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
  // Being stateless, the decoder also reports a character cut off at the end of the line as an
  // error.
  const QString text = utf8.decode(bytes.left(end));
  if (utf8.hasError()) {
    error = "first line not in UTF-8";
    return false;
  }
  password = text.toStdString();
  return true;
}

} // namespace

// The switch takes precedence: when its file cannot be read, the error is returned and the
// environment is not consulted. An empty "/PASSWORD=" is a given, empty password, while an empty
// environment value counts as none.
TGivenPassword GivenPassword(const TCommandLine& line, const char* environment)
{
  TGivenPassword given;
  std::string value;
  if (line.Value("/PASSWORD=", value)) {
    // The arguments are kept apart from any code page; the password is held as given, in UTF-8.
    const auto inLanguage = [](const std::string& v) { return platform::UiToQString(v).toStdString(); };
    // A doubled "@" escapes a password that starts with one: "@@abc" gives "@abc", whereas "@abc"
    // reads the file abc. This test has to precede the single "@" one.
    if (value.size() > 1 && value[0] == '@' && value[1] == '@') {
      given.Given = true;
      given.Password = inLanguage(value.substr(1));
    } else if (!value.empty() && value[0] == '@') {
      given.FileName = value.substr(1);
      if (given.FileName.empty()) given.FileError = "no file name";
      else given.Given = ReadPasswordFile(given.FileName, given.Password, given.FileError);
    } else {
      given.Given = true;
      given.Password = inLanguage(value);
    }
  } else if (environment && *environment) {
    given.Given = true;
    given.Password = QString::fromLocal8Bit(environment).toStdString();
  }
  return given;
}

TConfigFileKind ConfigFileKindOf(const std::string& fileName)
{
  const size_t dot = fileName.find_last_of('.');
  const size_t slash = fileName.find_last_of("/\\");
  // A dot before the last slash belongs to a folder: "conf.xml/data" has no extension and is
  // Unknown.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return TConfigFileKind::Unknown;
  const std::string ext = Upper(fileName.substr(dot));
  if (ext == ".XML") return TConfigFileKind::Xml;
  if (ext == ".EEP") return TConfigFileKind::Eep;
  return TConfigFileKind::Unknown;
}
