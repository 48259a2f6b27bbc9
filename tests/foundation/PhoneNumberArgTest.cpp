/*
 * Checks how phone numbers become arguments of modem commands and are read back, and which dial
 * numbers and country codes are accepted. Formatting and parsing have tables of their own and are
 * then chained, so that a number with its type survives the round trip. A shared table of card
 * numbers puts the checking, normalising and dialling functions through the same inputs, and they
 * must agree on what is refused.
 */
#include "foundation/PhoneNumberArg.h"
#include "support/CardNumbers.h"

#include <gtest/gtest.h>

namespace {

TEST(PhoneDigits, ValuesAndCharacters)
{
  // Several characters share the value 12, but the way back gives only "+", so c and p are not
  // restored.
  const struct {
    char ch;
    int value;
  } values[] = {{'0', 0}, {'9', 9}, {'*', 10}, {'#', 11}, {'+', 12}, {'c', 12}, {'P', 12},
                {'p', 12}, {'b', 13}, {'D', 14}, {'A', 99}, {' ', 99}};
  for (const auto& v : values) EXPECT_EQ(PhoneDigitValue(v.ch, 99), v.value) << v.ch;
  const char chars[] = "0123456789*#+BD";
  for (int code = 0; code < 15; ++code) EXPECT_EQ(PhoneDigitChar(code), chars[code]);
  EXPECT_EQ(PhoneDigitChar(15), '?');
  EXPECT_EQ(PhoneDigitChar(-1), '?');
}

TEST(FormatPhoneNumberArg, Forms)
{
  // Type 145 is shown by a leading "+" and 129 by nothing, while 161 is appended after a comma.
  // Blanks, commas and semicolons force quotes. A quote or a carriage return is refused, since it
  // would end the quoted text or the command line early, and the argument comes back empty.
  const struct {
    const char* number;
    int type;
    bool ok;
    const char* arg;
  } cases[] = {
      {" 420123 ", 145, true, "+420123"}, {"12 34", 129, true, "\"12 34\""}, {"123", 161, true, "123,161"},
      {"", 145, true, ""},                {"+420", 145, true, "+420"},      {"12,3", 161, true, "\"12,3\",161"},
      {"555", 0, true, "555"},            {"12;+CMGD=1,4", 129, true, "\"12;+CMGD=1,4\""},
      {"12\"34", 129, false, ""},         {"12\rATH", 129, false, ""},
  };
  for (const auto& c : cases) {
    std::string arg = "junk";
    EXPECT_EQ(FormatPhoneNumberArg(c.number, c.type, arg), c.ok) << c.number;
    EXPECT_EQ(arg, c.arg) << c.number;
  }
}

TEST(ParsePhoneNumberArg, Replies)
{
  const struct {
    const char* text;
    bool ok;
    const char* number;
    int type;
  } cases[] = {
      {"+420123", true, "420123", 145},     {"\"+420\",129", true, "420", 129}, {",5", true, "", 5},
      {"\"123\",300", false, "123", 129},   {"", true, "", 0},                  {"\"123", false, "", 129},
      {"\"\"", false, "", 129},             {"123,abc", false, "123", 129},     {" 123 ", true, "123", 129},
      {"\"123\",145,\"Name\"", true, "123", 145}, {"\"12 34\"x", true, "12 34", 129},
  };
  for (const auto& c : cases) {
    std::string number = "junk";
    int type = -1;
    EXPECT_EQ(ParsePhoneNumberArg(c.text, number, type), c.ok) << c.text;
    // For refused text only the flag is checked; the number and type in those rows are not
    // compared.
    if (!c.ok) continue;
    EXPECT_EQ(number, c.number) << c.text;
    EXPECT_EQ(type, c.type) << c.text;
  }
}

TEST(PhoneNumberArg, FormatThenParse)
{
  for (const auto& [number, type] : {std::pair{"420123", 145}, {"12 34", 129}, {"777", 161}}) {
    std::string arg, back;
    int backType = 0;
    ASSERT_TRUE(FormatPhoneNumberArg(number, type, arg));
    ASSERT_TRUE(ParsePhoneNumberArg(arg, back, backType)) << arg;
    EXPECT_EQ(back, number);
    EXPECT_EQ(backType, type);
  }
}

} // namespace

namespace {

using kxtest::CardNumber;

class CardNumbers : public ::testing::TestWithParam<CardNumber> {};

// The rule itself: the form a device field keeps, the form the modem dials, the fault and its characters.
TEST_P(CardNumbers, KeptOrRefusedByTheOneRule)
{
  const CardNumber& c = GetParam();
  std::string dial, refused;
  EXPECT_EQ(CheckDialNumber(c.given, dial, refused), c.fault);
  EXPECT_EQ(refused, c.named);
  // An empty string in the table means that there is nothing to compare.
  if (*c.dialled) {
    EXPECT_EQ(dial, c.dialled);
  }
  if (*c.kept) {
    EXPECT_EQ(NormalisePhoneText(c.given), c.kept);
    EXPECT_EQ(CallNumberFault(c.kept, refused), PhoneFault::None);
  }
  // The modem's own check refuses what the rule refuses.
  const bool dialable = !DialNumber(c.given, refused).empty() && refused.empty();
  EXPECT_EQ(dialable, c.fault == PhoneFault::None);
}

INSTANTIATE_TEST_SUITE_P(Table, CardNumbers, ::testing::ValuesIn(kxtest::kCardNumbers),
                         [](const auto& info) { return kxtest::CardNumberName(info.param); });

TEST(CountryCodes, AssignedOnesOnly)
{
  for (const char* code : {"1", "7", "20", "46", "44", "49", "39", "420", "421", "423", "378", "379", "886", "998"})
    EXPECT_TRUE(IsAssignedCountryCode(code)) << code;
  // 42 is only the start of a code and 4200 runs past one, so the whole text has to match; a "+"
  // or a leading 0 is not stripped.
  for (const char* code : {"", "0", "42", "999", "422", "28", "800", "881", "4200", "+420", "0420", "2"})
    EXPECT_FALSE(IsAssignedCountryCode(code)) << code;
}

} // namespace
