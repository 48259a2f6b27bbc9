#pragma once
#include "foundation/HexText.h"
#include "support/TimeZoneScope.h"

#include <string>

namespace kxtest {

inline std::string Bytes(std::string_view hex) { return HexToBytes(hex); }

} // namespace kxtest
