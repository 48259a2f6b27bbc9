#pragma once
#include "foundation/HexText.h"
#include "support/TimeZoneScope.h"

#include <string>

namespace kxtest {

inline std::string Bytes(std::string_view hex) { return HexToBytes(hex); }

// A classic DELIVER: centre +31624000000, sender +31641600986, 2002-08-26 19:37:41 at +2 h, "How are you?".
inline constexpr const char* kDeliver = "07911326040000F0040B911346610089F60000208062917314800CC8F71D14969741F977FD07";

} // namespace kxtest
