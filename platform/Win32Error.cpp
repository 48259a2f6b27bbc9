/*
 * Sorts errno values into a few Windows error numbers through one switch, keeping 0 as 0 and
 * giving unlisted values the general failure.
 */
#include "platform/Win32Error.h"

#include <cerrno>

namespace platform {

uint32_t Win32ErrorFromErrno(int err)
{
  switch (err) {
  case 0:
    return 0;
  case ENOENT:
  case ENODEV:
  case ENXIO:
  case ENOTDIR:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EBUSY:
  case EWOULDBLOCK:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  default:
    return ERROR_GEN_FAILURE;
  }
}

} // namespace platform
