#include "platform/SaveFile.h"

#include "platform/FilePath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStorageInfo>

namespace platform {
namespace {

bool Fail(std::string& reason, const char* what, const std::string& path, const QString& why)
{
  reason = std::string(what) + " " + path + ": " + why.toStdString();
  return false;
}

} // namespace

bool SaveFile(const std::string& path, const std::function<bool(QIODevice&)>& write, std::string& reason)
{
  const QString name = PathToQString(path);
  const QFileInfo info(name);
  if (info.exists() && !info.isFile() && !info.isDir()) {
    // Replacing a device node by a renamed file would be worse than any write error.
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly)) return Fail(reason, "cannot open", path, file.errorString());
    const bool written = write(file);
    // The buffered rest is written by the flush; its error counts as much as one of the writes.
    const bool flushed = file.flush();
    if (!written || !flushed || file.error() != QFileDevice::NoError)
      return Fail(reason, "cannot write", path, file.errorString());
    return true;
  }
  QSaveFile file(name);
  if (!file.open(QIODevice::WriteOnly)) return Fail(reason, "cannot create", path, file.errorString());
  if (!write(file) || file.error() != QFileDevice::NoError) {
    const QString why = file.error() != QFileDevice::NoError ? file.errorString() : QStringLiteral("write failed");
    file.cancelWriting();
    return Fail(reason, "cannot write", path, why);
  }
  if (!file.commit()) return Fail(reason, "cannot replace", path, file.errorString());
  return true;
}

SaveFault SaveFaultOf(const std::string& path)
{
  const QFileInfo file(PathToQString(path));
  const QFileInfo folder(file.absolutePath());
  if (!folder.isDir()) return SaveFault::FolderMissing;
  if (!folder.isWritable() || (file.exists() && !file.isWritable())) return SaveFault::Denied;
  const QStorageInfo storage(folder.absoluteFilePath());
  if (storage.isValid() && storage.bytesAvailable() == 0) return SaveFault::DiskFull;
  return SaveFault::Other;
}

SaveFaultText TextOf(SaveFault fault)
{
  switch (fault) {
  case SaveFault::FolderMissing: return {"SaveFaultFolder", "složka neexistuje"};
  case SaveFault::Denied: return {"SaveFaultDenied", "přístup byl odepřen"};
  case SaveFault::DiskFull: return {"SaveFaultDiskFull", "disk je plný"};
  case SaveFault::Other: break;
  }
  return {"SaveFaultOther", "systém zápis odmítl"};
}

bool SaveFile(const std::string& path, std::string_view bytes, std::string& reason)
{
  return SaveFile(
      path,
      [bytes](QIODevice& file) {
        return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
      },
      reason);
}

} // namespace platform
