/*
 * Opens a file through POSIX calls from Windows-style values and owns the descriptor until
 * destruction or a move. Reads and writes repeat partial transfers and share one file position,
 * which Seek moves and SetSize may pull back.
 */
#include "foundation/ZelFileStream.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {

int OpenFlags(uint32_t access, uint32_t disposition)
{
  const bool read = access & TZelFileStream::GENERIC_READ, write = access & TZelFileStream::GENERIC_WRITE;
  // With neither access bit set the file is opened for reading.
  int flags = O_CLOEXEC | (read && write ? O_RDWR : write ? O_WRONLY : O_RDONLY);
  switch (disposition) {
  case TZelFileStream::CREATE_NEW: return flags | O_CREAT | O_EXCL;
  case TZelFileStream::CREATE_ALWAYS: return flags | O_CREAT | O_TRUNC;
  case TZelFileStream::OPEN_EXISTING: return flags;
  case TZelFileStream::OPEN_ALWAYS: return flags | O_CREAT;
  case TZelFileStream::TRUNCATE_EXISTING: return flags | O_TRUNC;
  default: throw std::invalid_argument("TZelFileStream: creation disposition out of range");
  }
}

} // namespace

TZelFileStream::TZelFileStream(const std::string& FileName, uint32_t DesiredAccess, uint32_t ShareMode,
                               uint32_t CreationDisposition, uint32_t FlagsAndAttributes)
{
  // The mode counts only when the call creates the file, and the process's umask still narrows it;
  // a new read-only file stays writable through this descriptor.
  const mode_t mode = (FlagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  do {
    fd_ = ::open(FileName.c_str(), OpenFlags(DesiredAccess, CreationDisposition), mode);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) throw EFCreateError("Cannot create file " + FileName);
}

TZelFileStream TZelFileStream::CreateReadWrite(const std::string& FileName, uint32_t ShareMode,
                                               uint32_t CreationDisposition, uint32_t FlagsAndAttributes)
{
  return TZelFileStream(FileName, GENERIC_READ | GENERIC_WRITE, ShareMode, CreationDisposition, FlagsAndAttributes);
}

TZelFileStream::~TZelFileStream()
{
  if (fd_ >= 0) ::close(fd_);
}

// The source is left with -1, so its destructor closes nothing.
TZelFileStream::TZelFileStream(TZelFileStream&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

TZelFileStream& TZelFileStream::operator=(TZelFileStream&& other) noexcept
{
  // Without this test a self-move would close the descriptor it is about to keep.
  if (this != &other) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

int64_t TZelFileStream::Read(void* Buffer, int64_t Count)
{
  int64_t done = 0;
  while (done < Count) {
    const ssize_t r = ::read(fd_, static_cast<char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (r < 0 && errno == EINTR) continue;
    // Bytes read by earlier rounds are not reported, though the file position has moved past them.
    if (r < 0) return -1;
    // End of file gives a short count, not an error: asking for 100 with 30 left returns 30, and
    // then 0.
    if (r == 0) break;
    done += r;
  }
  return done;
}

int64_t TZelFileStream::Write(const void* Buffer, int64_t Count)
{
  int64_t done = 0;
  while (done < Count) {
    const ssize_t w = ::write(fd_, static_cast<const char*>(Buffer) + done, static_cast<size_t>(Count - done));
    if (w < 0 && errno == EINTR) continue;
    // A result of zero counts as failure too, or the loop might never end.
    if (w <= 0) return -1;
    done += w;
  }
  return done;
}

int TZelFileStream::WriteText(const char* P) { return static_cast<int>(Write(P, static_cast<int64_t>(std::strlen(P)))); }

int64_t TZelFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
  const int whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET : Origin == TSeekOrigin::soCurrent ? SEEK_CUR : SEEK_END;
  return ::lseek(fd_, static_cast<off_t>(Offset), whence);
}

int64_t TZelFileStream::Position() { return Seek(0, TSeekOrigin::soCurrent); }

int64_t TZelFileStream::Size()
{
  struct stat st {};
  return ::fstat(fd_, &st) == 0 ? static_cast<int64_t>(st.st_size) : -1;
}

bool TZelFileStream::SetSize(int64_t NewSize)
{
  if (::ftruncate(fd_, static_cast<off_t>(NewSize)) != 0) return false;
  // ftruncate leaves the position alone; past the new end, the next write would leave a gap of
  // zeros.
  if (Position() > NewSize) Seek(0, TSeekOrigin::soEnd);
  return true;
}
