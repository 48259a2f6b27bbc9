#include "foundation/NationalNumbers.h"
#include "foundation/PhoneNumberArg.h"

#include <gtest/gtest.h>

#ifdef KX_HAVE_LIBPHONENUMBER
#include <phonenumbers/phonenumberutil.h>

#include <set>
#endif

namespace {

struct NationalCase {
  const char* country;
  const char* national;
  const char* significant;  // nullptr: the rule cannot tell
};

class SignificantNumbers : public ::testing::TestWithParam<NationalCase> {};

// Each country's own trunk prefix goes; a number whose trunk prefix cannot be told from its digits
// is not guessed.
TEST_P(SignificantNumbers, TrunkPrefixOfTheCountryGoes)
{
  const NationalCase& c = GetParam();
  std::string significant;
  const bool told = SignificantNumberOf(c.country, c.national, significant);
  EXPECT_EQ(told, c.significant != nullptr);
  if (c.significant) {
    EXPECT_EQ(significant, c.significant);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Countries, SignificantNumbers,
    ::testing::Values(NationalCase{"420", "777123456", "777123456"}, NationalCase{"420", "0777123456", "777123456"},
                      NationalCase{"46", "0701234567", "701234567"}, NationalCase{"39", "0612345678", "0612345678"},
                      NationalCase{"378", "0549882000", "0549882000"}, NationalCase{"7", "84951234567", "4951234567"},
                      NationalCase{"7", "88005553535", "8005553535"}, NationalCase{"7", "8005553535", "8005553535"},
                      NationalCase{"7", "849512345", nullptr}, NationalCase{"7", "04951234567", nullptr},
                      NationalCase{"1", "15551234567", "5551234567"}, NationalCase{"1", "5551234567", "5551234567"},
                      NationalCase{"1", "05551234567", nullptr}, NationalCase{"36", "0612345678", "12345678"},
                      NationalCase{"36", "012345678", nullptr}, NationalCase{"375", "80291234567", nullptr},
                      NationalCase{"375", "8291234567", "291234567"}, NationalCase{"44", "00123", nullptr}));

TEST(NationalNumbers, ZeroAfterTheCountryCode)
{
  for (const char* keeps : {"39", "378", "379", "241"}) EXPECT_TRUE(KeepsLeadingZero(keeps)) << keeps;
  for (const char* drops : {"420", "46", "44", "49", "7", "1", "36"}) EXPECT_FALSE(KeepsLeadingZero(drops)) << drops;
  EXPECT_EQ(ShortestWholeNumber("47"), 8u);
  EXPECT_EQ(ShortestWholeNumber("420"), 9u);
}

#ifdef KX_HAVE_LIBPHONENUMBER
// The table against libphonenumber's metadata: every country code it has is one of ours; the trunk
// prefix of the code's main region is ours; a region whose numbers begin with a 0 dialled from
// abroad keeps it; a country where no trunk prefix exists drops a lone 0, which its numbers never
// begin with; and where ours takes numbers shorter than nine digits as whole, the region's are that long.
TEST(NationalNumbers, AgreeWithLibphonenumber)
{
  using i18n::phonenumbers::PhoneNumber;
  using i18n::phonenumbers::PhoneNumberUtil;
  const PhoneNumberUtil* util = PhoneNumberUtil::GetInstance();
  std::set<std::string> regions;
  util->GetSupportedRegions(&regions);
  std::set<int> codes;
  for (const std::string& region : regions) codes.insert(util->GetCountryCodeForRegion(region));
  ASSERT_GT(codes.size(), 200u);
  for (const int code : codes) {
    const std::string digits = std::to_string(code);
    EXPECT_TRUE(IsAssignedCountryCode(digits)) << digits;
    std::string region, ndd;
    util->GetRegionCodeForCountryCode(code, &region);
    util->GetNddPrefixForRegion(region, true, &ndd);
    PhoneNumber example;
    const bool hasExample = util->GetExampleNumber(region, &example);
    const bool leadingZero = hasExample && example.italian_leading_zero();
    const std::string expected = !ndd.empty() ? ndd : leadingZero ? "" : "0";
    EXPECT_EQ(TrunkPrefixOf(digits), expected) << digits << " " << region;
    if (hasExample) {
      std::string significant;
      util->GetNationalSignificantNumber(example, &significant);
      if (ShortestWholeNumber(digits) < 9) {
        EXPECT_EQ(ShortestWholeNumber(digits), significant.size()) << digits << " " << region;
      }
    }
  }
}
#else
TEST(NationalNumbers, AgreeWithLibphonenumber) { GTEST_SKIP() << "libphonenumber is not installed"; }
#endif

} // namespace
