#include "platform/SaveFile.h"

#include "platform/FilePath.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/resource.h>
#include <unistd.h>

namespace platform {
namespace {

// errno is read right after the call that failed, before anything else can change it.
bool Fail(std::string& reason, SaveFault* fault, int error, const char* what, const QString& path, const QString& why)
{
  reason = std::string(what) + " " + path.toStdString() + ": " + why.toStdString();
  if (fault) *fault = SaveFaultOfError(error);
  return false;
}

// A rename reaches the disk with the folder: without this a crash soon after a save could bring the
// old file back, or none. The new file is in place already, so a folder the file system cannot sync
// is no failure of the save.
void SyncFolder(const QString& folder)
{
  const int fd = ::open(PathFromQString(folder).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// A handler that does nothing: the write past the file-size limit then fails with EFBIG instead of
// the signal ending the process. Unlike an ignored signal, a handled one is the system's again in a
// program started by exec, so the programs this one starts need nothing done around their start.
void WritePastTheSizeLimitFails(int) {}

void HandleSizeSignal(struct sigaction* previous)
{
  struct sigaction handle {};
  handle.sa_handler = WritePastTheSizeLimitFails;
  handle.sa_flags = SA_RESTART;
  sigemptyset(&handle.sa_mask);
  ::sigaction(SIGXFSZ, &handle, previous);
}

// While one lives, a write past the file-size limit fails with EFBIG instead of ending the process.
// A program handles SIGXFSZ from its start (LetWritesPastTheSizeLimitFail), and then nothing is
// changed here; one that left it as the system sets it (a tool, a test) gets the handler for the
// time of its saves. Saves on several threads share one, put back when the last ends.
class SizeSignalHandled {
public:
  SizeSignalHandled()
  {
    const std::lock_guard lock(mutex_);
    if (depth_++ > 0) return;
    struct sigaction current {};
    ::sigaction(SIGXFSZ, nullptr, &current);
    changed_ = current.sa_handler == SIG_DFL;
    if (changed_) HandleSizeSignal(&previous_);
  }
  ~SizeSignalHandled()
  {
    const std::lock_guard lock(mutex_);
    if (--depth_ == 0 && changed_) ::sigaction(SIGXFSZ, &previous_, nullptr);
  }
  SizeSignalHandled(const SizeSignalHandled&) = delete;
  SizeSignalHandled& operator=(const SizeSignalHandled&) = delete;

private:
  static inline std::mutex mutex_;
  static inline int depth_ = 0;
  static inline bool changed_ = false;
  static inline struct sigaction previous_ {};
};

} // namespace

bool SaveFile(const std::string& path, const std::function<bool(QIODevice&)>& write, std::string& reason, SaveFault* fault)
{
  return SaveFile(PathToQString(path), write, reason, fault);
}

bool SaveFile(const QString& path, const std::function<bool(QIODevice&)>& write, std::string& reason, SaveFault* fault)
{
  const SizeSignalHandled sizeSignal;
  const QFileInfo info(path);
  if (info.isDir()) return Fail(reason, fault, EISDIR, "cannot create", path, QStringLiteral("it is a folder"));
  if (info.exists() && !info.isFile()) {
    // Replacing a device node by a renamed file would be worse than any write error.
    QFile file(path);
    errno = 0;
    if (!file.open(QIODevice::WriteOnly)) return Fail(reason, fault, errno, "cannot open", path, file.errorString());
    errno = 0;
    const bool written = write(file);
    // The buffered rest is written by the flush; its error counts as much as one of the writes.
    const bool flushed = file.flush();
    const int error = errno;
    if (!written || !flushed || file.error() != QFileDevice::NoError)
      return Fail(reason, fault, error, "cannot write", path, file.errorString());
    return true;
  }
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return Fail(reason, fault, errno, "cannot create", path, file.errorString());
  errno = 0;
  bool written = write(file);
  // A write only fills Qt's buffer, and commit() does not tell a failure of the flush it ends with
  // (a small file on a full disk would replace the old one empty): the rest goes out and is synced
  // here, where a failure is still seen.
  if (written) written = file.flush();
  if (written && file.handle() >= 0) written = ::fsync(file.handle()) == 0 || errno == EINVAL;
  const int error = errno;
  if (!written || file.error() != QFileDevice::NoError) {
    const QString why = file.error() != QFileDevice::NoError ? file.errorString()
                        : error != 0                          ? QString::fromLocal8Bit(std::strerror(error))
                                                              : QStringLiteral("write failed");
    file.cancelWriting();
    return Fail(reason, fault, error, "cannot write", path, why);
  }
  errno = 0;
  if (!file.commit()) return Fail(reason, fault, errno, "cannot replace", path, file.errorString());
  SyncFolder(info.absolutePath());
  return true;
}

void LetWritesPastTheSizeLimitFail() { HandleSizeSignal(nullptr); }

SaveFault SaveFaultOfError(int error)
{
  switch (error) {
  case ENOENT:
  case ENOTDIR: return SaveFault::FolderMissing;
  case EACCES:
  case EPERM: return SaveFault::Denied;
  case EROFS: return SaveFault::ReadOnly;
  case ENOSPC:
  case EDQUOT: return SaveFault::DiskFull;
  case EFBIG: return SaveFault::SizeLimit;
  case EISDIR: return SaveFault::IsFolder;
  default: return SaveFault::Other;
  }
}

SaveFaultText TextOf(SaveFault fault)
{
  switch (fault) {
  case SaveFault::FolderMissing: return {"SaveFaultFolder", "složka neexistuje"};
  case SaveFault::Denied: return {"SaveFaultDenied", "přístup byl odepřen"};
  case SaveFault::ReadOnly: return {"SaveFaultReadOnly", "disk je jen pro čtení"};
  case SaveFault::DiskFull: return {"SaveFaultDiskFull", "disk je plný"};
  case SaveFault::IsFolder: return {"SaveFaultIsFolder", "je to složka, ne soubor"};
  case SaveFault::SizeLimit:
    return {"SaveFaultSizeLimit", "soubor by překročil limit velikosti souborů nastavený programu (%1 bajtů)"};
  case SaveFault::NotSettings:
    return {"SaveFaultNotSettings", "není to soubor nastavení: obsahuje řádky, které nastavením nejsou"};
  case SaveFault::Other: break;
  }
  return {"SaveFaultOther", "systém zápis odmítl"};
}

std::string SaveFaultWords(SaveFault fault, const std::function<std::string(const char* key, const char* czech)>& text)
{
  const SaveFaultText why = TextOf(fault);
  std::string words = text(why.key, why.czech);
  if (fault != SaveFault::SizeLimit) return words;
  rlimit limit{};
  const bool known = ::getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
  const std::string bytes = known ? std::to_string(limit.rlim_cur) : std::string("?");
  if (const size_t at = words.find("%1"); at != std::string::npos) words.replace(at, 2, bytes);
  return words;
}

bool SaveFile(const std::string& path, std::string_view bytes, std::string& reason, SaveFault* fault)
{
  return SaveFile(PathToQString(path), bytes, reason, fault);
}

bool SaveFile(const QString& path, std::string_view bytes, std::string& reason, SaveFault* fault)
{
  return SaveFile(
      path,
      [bytes](QIODevice& file) {
        return file.write(bytes.data(), qint64(bytes.size())) == qint64(bytes.size());
      },
      reason, fault);
}

} // namespace platform
