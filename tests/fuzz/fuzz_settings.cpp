// The settings file reader on arbitrary bytes, as a file of this version (marked) and of an earlier
// one, with and without the language lookup that tells an earlier file's code page by the language it
// names: what it reads is written whole and reads back the same, on its own and laid over the bytes
// it came from, whose lines that are no settings stay as they stood. As the store's file, a batch of
// changes written into it keeps every entry the file held; bytes that are no settings text are named
// and never written over.
#include "FuzzScaffold.h"
#include "platform/Registry.h"
#include "platform/SaveFile.h"
#include "platform/SettingsFile.h"
#include "platform/UiText.h"
#include "support/TempSettings.h"

#include <QByteArray>
#include <QDir>
#include <QFile>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace {

// The languages an earlier version named, Czech in both spellings its files hold.
std::optional<platform::OlderLanguage> OlderLanguageOf(const std::string& bytes)
{
  if (bytes == "?e\x9Atina" || bytes == "\xC8" "e\x9Atina")
    return platform::OlderLanguage{QString::fromUtf8("\xC4\x8C" "e\xC5\xA1tina"), 1250};
  if (bytes == "English") return platform::OlderLanguage{"English", 1252};
  if (bytes == "Svenska") return platform::OlderLanguage{"Svenska", 1252};
  return std::nullopt;
}

platform::SettingsEntries ReadBack(const QByteArray& file)
{
  platform::SettingsEntries read = platform::ReadSettingsText(file);
  read.erase(platform::kTextFormKey);
  return read;
}

// Keys are one whatever their case: a key written under a section spelt otherwise reads back in the
// section's spelling.
bool Same(const platform::SettingsEntries& a, const platform::SettingsEntries& b)
{
  if (a.size() != b.size()) return false;
  for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j)
    if (i->first.compare(j->first, Qt::CaseInsensitive) != 0 || i->second != j->second) return false;
  return true;
}

// The texts of the stray lines, in order.
std::vector<QByteArray> StrayTexts(const QByteArray& file)
{
  std::vector<QByteArray> texts;
  for (const platform::StrayLine& line : platform::StrayLinesOf(file)) texts.push_back(line.text);
  return texts;
}

// The store's file holds the bytes; two keys changed in a nested batch reach it with all it held.
void Batched(const QByteArray& bytes)
{
  static kxtest::TempSettings* settings = new kxtest::TempSettings;
  const QString path = settings->UserFolder() + "/Fuzz/Store.ini";
  QDir().mkpath(settings->UserFolder() + "/Fuzz");
  QFile file(path);
  fuzz::Check(file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size());
  file.close();
  const std::string text = platform::QStringToUi(QString::fromUtf8(bytes.left(40)));
  if (!platform::IsSettingsText(bytes)) {
    // Bytes that are no settings text are named and never written over.
    {
      platform::Registry key;
      fuzz::Check(key.OpenKey("Software\\Fuzz\\Store\\Added", true));
      key.WriteString("Text", text);
      fuzz::Check(!key.CloseKey());
    }
    fuzz::Check(platform::Registry::TakeWriteFailure() && platform::Registry::LastWriteUnread());
    const auto unreadable = platform::Registry::UnreadableFile();
    fuzz::Check(unreadable && unreadable->first == path && unreadable->second == platform::SaveFault::NotSettings);
    QFile kept(path);
    fuzz::Check(kept.open(QIODevice::ReadOnly) && kept.readAll() == bytes);
    return;
  }
  platform::SettingsEntries expected = ReadBack(bytes);
  {
    platform::Registry::Batch outer;
    {
      platform::Registry::Batch inner;
      platform::Registry key;
      fuzz::Check(key.OpenKey("Software\\Fuzz\\Store\\Added", true));
      key.WriteString("Text", text);
      fuzz::Check(key.CloseKey());
    }
    platform::Registry key;
    fuzz::Check(key.OpenKey("Software\\Fuzz\\Store\\Added", true));
    fuzz::Check(key.ReadString("Text") == text);
    key.WriteInteger("Count", int32_t(bytes.size()));
    fuzz::Check(key.CloseKey());
    fuzz::Check(outer.End());
  }
  expected["Added/Text"] = platform::UiToQString(text);
  expected["Added/Count"] = QString::number(bytes.size());
  QFile written(path);
  fuzz::Check(written.open(QIODevice::ReadOnly));
  const QByteArray now = written.readAll();
  fuzz::Check(Same(ReadBack(now), expected));
  fuzz::Check(StrayTexts(now) == StrayTexts(bytes));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const bool lookup : {false, true}) {
    platform::SetOlderLanguageLookup(lookup ? platform::OlderLanguageLookup(OlderLanguageOf) : nullptr);
    for (const QByteArray& file : {bytes, QByteArray("[General]\nTextForm=UTF-8\n") + bytes}) {
      const platform::SettingsEntries read = ReadBack(file);
      fuzz::Check(Same(ReadBack(platform::SettingsText(read)), read));
      if (!platform::IsSettingsText(file)) continue;
      const QByteArray over = platform::SettingsText(read, file);
      fuzz::Check(Same(ReadBack(over), read));
      fuzz::Check(StrayTexts(over) == StrayTexts(file));
    }
    Batched(bytes);
  }
  platform::SetOlderLanguageLookup(nullptr);
  return 0;
}
