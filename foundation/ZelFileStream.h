#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>

class EFCreateError : public std::runtime_error {
public:
  using std::runtime_error::runtime_error;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// A file opened by name with the Windows access, share, creation and attribute values, closed when
// the stream goes. Share modes have no POSIX counterpart and are not enforced.
class TZelFileStream {
public:
  static constexpr uint32_t GENERIC_READ = 0x80000000u;
  static constexpr uint32_t GENERIC_WRITE = 0x40000000u;
  static constexpr uint32_t FILE_SHARE_READ = 1;
  static constexpr uint32_t FILE_SHARE_WRITE = 2;
  static constexpr uint32_t FILE_SHARE_DELETE = 4;
  static constexpr uint32_t CREATE_NEW = 1;
  static constexpr uint32_t CREATE_ALWAYS = 2;
  static constexpr uint32_t OPEN_EXISTING = 3;
  static constexpr uint32_t OPEN_ALWAYS = 4;
  static constexpr uint32_t TRUNCATE_EXISTING = 5;
  static constexpr uint32_t FILE_ATTRIBUTE_READONLY = 1;
  static constexpr uint32_t FILE_ATTRIBUTE_NORMAL = 0x80;

  // Raises EFCreateError "Cannot create file <name>" when the file cannot be opened, and
  // std::invalid_argument for a creation value outside 1..5.
  TZelFileStream(const std::string& FileName, uint32_t DesiredAccess, uint32_t ShareMode,
                 uint32_t CreationDisposition, uint32_t FlagsAndAttributes);
  static TZelFileStream CreateReadWrite(const std::string& FileName, uint32_t ShareMode,
                                        uint32_t CreationDisposition, uint32_t FlagsAndAttributes);
  ~TZelFileStream();
  TZelFileStream(TZelFileStream&& other) noexcept;
  TZelFileStream& operator=(TZelFileStream&& other) noexcept;
  TZelFileStream(const TZelFileStream&) = delete;
  TZelFileStream& operator=(const TZelFileStream&) = delete;

  // Byte counts actually moved; -1 on an I/O error.
  int64_t Read(void* Buffer, int64_t Count);
  int64_t Write(const void* Buffer, int64_t Count);
  // Writes the characters of P without the terminating zero.
  int WriteText(const char* P);
  // The new position, -1 on failure.
  int64_t Seek(int64_t Offset, TSeekOrigin Origin);
  int64_t Position();
  int64_t Size();
  bool SetSize(int64_t NewSize);
  int Handle() const { return fd_; }

private:
  int fd_ = -1;
};
