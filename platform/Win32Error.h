#pragma once
#include <cstdint>

namespace platform {

// Windows error numbers that callers compare; devices report errno, the engines expect these.
inline constexpr uint32_t ERROR_FILE_NOT_FOUND = 2;
inline constexpr uint32_t ERROR_ACCESS_DENIED = 5;
inline constexpr uint32_t ERROR_INVALID_HANDLE = 6;
inline constexpr uint32_t ERROR_GEN_FAILURE = 31;

// Maps an errno value to the Windows error number of the same meaning. Never gives 0 for a
// non-zero errno, so a mapped failure always stays a failure.
uint32_t Win32ErrorFromErrno(int err);

} // namespace platform
