#pragma once
#include <QString>

#include <string>

namespace platform {

// The one rule for file paths: 8-bit paths are the file system's own bytes (what the C library
// takes), QString paths are those bytes decoded as Qt decodes file names.
QString PathToQString(const std::string& path);
std::string PathFromQString(const QString& path);

} // namespace platform
