/*
 * Builds the version record from the build's constants and the running program's own file name;
 * nothing is read from inside the executable. The QCoreApplication object must exist first, as it
 * supplies the path.
 */
#include "platform/VersionResource.h"
#include "platform/FilePath.h"

#include "platform/BuildVersion.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace platform {

std::string RunningExecutable() { return QCoreApplication::applicationFilePath().toStdString(); }

std::optional<VersionResource> ReadVersionResource(const std::string& executableFile)
{
  const QFileInfo file(platform::PathToQString(executableFile));
  const QFileInfo running(QCoreApplication::applicationFilePath());
  // Canonical paths resolve links and relative parts, so another spelling of the running file's
  // path still matches. A missing file has an empty one.
  if (!file.exists() || file.canonicalFilePath() != running.canonicalFilePath()) return std::nullopt;
  VersionResource r;
  r.translation = "040504E2"; // Czech, code page 1250: the language the programs are designed in
  r.strings = {
      {"CompanyName", "ZEL s.r.o."},
      {"FileDescription", KX_PROJECT_NAME},
      {"FileVersion", KX_VERSION},
      {"InternalName", running.completeBaseName().toStdString()},
      {"LegalCopyright", "ZEL s.r.o."},
      {"OriginalFilename", running.fileName().toStdString()},
      {"ProductName", KX_PROJECT_NAME},
      {"ProductVersion", KX_VERSION},
  };
  return r;
}

} // namespace platform
