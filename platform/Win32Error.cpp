#include "platform/Win32Error.h"

#include <cerrno>

namespace platform {

uint32_t Win32ErrorFromErrno(int err)
{
  switch (err) {
  case 0:
    return ERROR_SUCCESS;
  case ENOENT:
  case ENODEV:
  case ENXIO:
  case ENOTDIR:
    return ERROR_FILE_NOT_FOUND;
  case EACCES:
  case EPERM:
  case EBUSY: // a port held by another program reads as "access denied" to callers
  case EWOULDBLOCK:
  case EROFS:
    return ERROR_ACCESS_DENIED;
  case EBADF:
    return ERROR_INVALID_HANDLE;
  case EMFILE:
  case ENFILE:
    return ERROR_TOO_MANY_OPEN_FILES;
  case ENOMEM:
    return ERROR_NOT_ENOUGH_MEMORY;
  case ETXTBSY:
    return ERROR_SHARING_VIOLATION;
  case ENOTSUP:
    return ERROR_NOT_SUPPORTED;
  case EEXIST:
    return ERROR_FILE_EXISTS;
  case EINVAL:
    return ERROR_INVALID_PARAMETER;
  case EPIPE:
    return ERROR_BROKEN_PIPE;
  case ENOSPC:
    return ERROR_DISK_FULL;
  case ENOSYS:
    return ERROR_CALL_NOT_IMPLEMENTED;
  case ETIMEDOUT:
    return ERROR_SEM_TIMEOUT;
  case ENAMETOOLONG:
    return ERROR_FILENAME_EXCED_RANGE;
  case ECANCELED:
  case EINTR:
    return ERROR_OPERATION_ABORTED;
  case EIO:
    return ERROR_IO_DEVICE;
  case ENOTCONN:
    return ERROR_DEVICE_NOT_CONNECTED;
  default:
    return ERROR_GEN_FAILURE;
  }
}

} // namespace platform
