#include "foundation/NationalNumbers.h"

namespace {

constexpr int kShortestAnywhere = 9;

struct TNumbering {
  std::string_view code;
  std::string_view trunk;      // empty: no trunk prefix, a leading 0 is the number's
  int significantDigits = 0;   // where the trunk prefix can also begin a number: their fixed count
  int shortest = kShortestAnywhere;  // numbers this long or longer are whole ones, shorter are short codes
};

// Countries whose rule is not a lone trunk 0, or whose whole numbers are shorter than nine digits
// (checked against libphonenumber's metadata by a test). Where "8" is both the trunk prefix and the
// first digit of numbers ("8 800 ..."), only the length tells them apart.
constexpr TNumbering kNumberings[] = {
    {"1", "1"},          {"7", "8", 10},      {"36", "06"},        {"39", ""},          {"45", "0", 0, 8},
    {"47", "0", 0, 8},   {"52", "01"},        {"241", ""},         {"370", "8", 8},     {"375", "8", 9},
    {"378", ""},         {"379", ""},         {"692", "1"},        {"993", "8", 8},     {"998", "8", 9},
};

const TNumbering* NumberingOf(std::string_view countryCode)
{
  for (const TNumbering& n : kNumberings)
    if (n.code == countryCode) return &n;
  return nullptr;
}

} // namespace

std::string_view TrunkPrefixOf(std::string_view countryCode)
{
  const TNumbering* n = NumberingOf(countryCode);
  return n ? n->trunk : std::string_view("0");
}

bool KeepsLeadingZero(std::string_view countryCode) { return TrunkPrefixOf(countryCode).empty(); }

size_t ShortestWholeNumber(std::string_view countryCode)
{
  const TNumbering* n = NumberingOf(countryCode);
  return size_t(n ? n->shortest : kShortestAnywhere);
}

bool SignificantNumberOf(std::string_view countryCode, std::string_view national, std::string& significant)
{
  significant = national;
  const TNumbering* n = NumberingOf(countryCode);
  const std::string_view trunk = TrunkPrefixOf(countryCode);
  if (trunk.empty()) return !significant.empty();
  const bool underTrunk = national.starts_with(trunk);
  if (n && n->significantDigits) {
    const size_t digits = size_t(n->significantDigits);
    if (underTrunk && national.size() == trunk.size() + digits) significant = national.substr(trunk.size());
    else if (national.size() != digits) return false;
  } else if (underTrunk) {
    significant = national.substr(trunk.size());
  }
  // A trunk 0 and a second 0 would be the international prefix; numbers under a trunk prefix never
  // begin with 0 after it.
  return !significant.empty() && significant[0] != '0';
}
