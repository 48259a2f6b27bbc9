#pragma once
#include <map>
#include <optional>
#include <string>

namespace platform {

// The version record of an executable: its language and code page ("040504E2") and its named strings
// ("CompanyName", "ProductVersion", ...). The programs of this project carry the record of the build;
// other files have none.
struct VersionResource {
  std::string translation;
  std::map<std::string, std::string> strings;
};

std::optional<VersionResource> ReadVersionResource(const std::string& executableFile);

// The running program's file path.
std::string RunningExecutable();

} // namespace platform
