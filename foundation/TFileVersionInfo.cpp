/*
 * Fills a set of public strings from the version resource of an executable. The constructor and
 * SetExecutableFile both lead to ReadVersionInfo, which empties the strings, reads the record of
 * executableFile_ and copies over the entries it finds.
 */
#include "foundation/TFileVersionInfo.h"

#include "platform/VersionResource.h"

TFileVersionInfo::TFileVersionInfo(QObject* owner) : QObject(owner)
{
  SetExecutableFile(platform::RunningExecutable());
}

void TFileVersionInfo::SetExecutableFile(const std::string& path)
{
  executableFile_ = path;
  ReadVersionInfo();
}

void TFileVersionInfo::Clear()
{
  for (std::string* s : {&CompanyName, &FileDescription, &FileVersion, &InternalName, &LegalCopyright, &LegalTradeMarks,
                         &OriginalFilename, &ProductName, &ProductVersion, &Comments, &CountryCode})
    s->clear();
}

void TFileVersionInfo::ReadVersionInfo()
{
  // Emptied first, so that a file without a record does not keep the strings of the previous one.
  Clear();
  const auto record = platform::ReadVersionResource(executableFile_);
  if (!record) return;
  CountryCode = record->translation;
  const std::pair<const char*, std::string*> fields[] = {
      {"CompanyName", &CompanyName},       {"FileDescription", &FileDescription}, {"FileVersion", &FileVersion},
      {"InternalName", &InternalName},     {"LegalCopyright", &LegalCopyright},   {"LegalTradeMarks", &LegalTradeMarks},
      {"OriginalFilename", &OriginalFilename}, {"ProductName", &ProductName},     {"ProductVersion", &ProductVersion},
      {"Comments", &Comments}};
  for (const auto& [name, field] : fields) {
    const auto it = record->strings.find(name);
    // Entries missing from the record stay empty. A value is cut at its first NUL; without one,
    // find gives npos and substr keeps it whole.
    if (it != record->strings.end()) *field = it->second.substr(0, it->second.find('\0'));
  }
}

#include "moc_TFileVersionInfo.cpp"
