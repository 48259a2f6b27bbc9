// The settings file reader on arbitrary bytes, as a file of this version (marked) and of an earlier
// one: what it reads is written whole and reads back the same.
#include "FuzzScaffold.h"
#include "platform/SettingsFile.h"

#include <QByteArray>

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  for (const QByteArray& file : {bytes, QByteArray("[General]\nTextForm=UTF-8\n") + bytes}) {
    platform::SettingsEntries read = platform::ReadSettingsText(file);
    read.erase(platform::kTextFormKey);
    platform::SettingsEntries again = platform::ReadSettingsText(platform::SettingsText(read));
    again.erase(platform::kTextFormKey);
    fuzz::Check(again == read);
  }
  return 0;
}
