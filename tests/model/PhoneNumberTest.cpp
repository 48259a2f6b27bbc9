#include "FakeServices.h"
#include "HexBytes.h"
#include "model/VConfigByteArray.h"
#include "model/VSVBA_TelNum.h"
#include "model/ValueCodings.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"
#include "support/CardNumbers.h"

#include <QString>

#include <gtest/gtest.h>

namespace {

using kxtest::Hex;
using kxtest::ToHex;

TEST(PhoneNumberTest, PduForm)
{
  const struct {
    const char* text;
    const char* bytes;
    bool error;
    const char* shown;
  } cases[] = {
      // No country has the code 42: coded, shown, never stored.
      {"+42", "FD 6E DB 00", true, "+42"},
      {"123", "FC 7E DE 0C 00", false, "123"},
      {"12,129", "FD 7E DE 00", false, "12"},
      {"12,145", "FD 6E DE 00", false, "+12"},
      {"12,5", "FD FA DE 00", false, "12,5"},
      {"12,999", "FD 7E DE 00", true, "12"},
      {"12,255", "FD 7E DE 00", true, "12"},
      {"+12,255", "FD 6E DE 00", true, "+12"},
      {"12a", "FD 7E DE 00", true, "12"},
      {"a12", "00", true, ""},
      {"", "00", false, ""},
      // Beyond 20 digits the number is refused; the first 20 are only shown.
      {"123456789012345678901", "EB 7E DE BC 9A 78 F6 DE BC 9A 78 F6 00", true, "12345678901234567890"},
      {"12345678901234567890", "EB 7E DE BC 9A 78 F6 DE BC 9A 78 F6 00", false, "12345678901234567890"},
      // Blanks, dashes and the like are dropped; "00" is the international "+"; a service code is no
      // number to call: shown, never stored.
      {"+420 777-111 222", "F3 6E DB 8F 88 EE DE DD 00", false, "+420777111222"},
      {" 42 ", "FD 7E DB 00", false, "42"},
      {"00420777111444", "F3 6E DB 8F 88 EE BE BB 00", false, "+420777111444"},
      {"*100#", "FA 7E E5 FF 04 00", true, "*100#"},
      {"#31#123", "F8 7E C4 4E DE 0C 00", true, "#31#123"},
  };
  for (const auto& c : cases) {
    bool error = !c.error;
    const std::string bytes = TelNumPduTextToBytes(c.text, error);
    EXPECT_EQ(ToHex(bytes), c.bytes) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_EQ(TelNumPduBytesToText(bytes), c.shown) << c.text;
  }
  EXPECT_EQ(TelNumPduBytesToText(""), "?");
  EXPECT_EQ(TelNumPduBytesToText(Hex("00 7E")), "");  // a count beyond the held digits reads nothing more
}

TEST(PhoneNumberTest, OpenForm)
{
  bool error = true;
  const std::string bytes = TelNumOpenTextToBytes("+123", error);
  EXPECT_FALSE(error);
  EXPECT_EQ(bytes, std::string("039121F3", 8) + '\0');
  EXPECT_EQ(TelNumOpenBytesToText(bytes), "+123");
  EXPECT_EQ(TelNumOpenBytesToText(""), "?");
  EXPECT_EQ(TelNumOpenBytesToText(std::string("03", 2) + '\0'), "");
  EXPECT_EQ(TelNumOpenBytesToText(std::string("03zz21F3", 8) + '\0'), "123");  // no display of the type
  EXPECT_EQ(TelNumOpenBytesToText(std::string("zz9121F3", 8) + '\0'), "+");
  EXPECT_EQ(TelNumOpenTextToBytes("1b", error), std::string("0181F1", 6) + '\0');
  EXPECT_TRUE(error);
  // The typed forms of the semi-octet form hold here too.
  EXPECT_EQ(TelNumOpenTextToBytes("00 420-12", error), std::string("05912410F2", 10) + '\0');
  EXPECT_FALSE(error);
  EXPECT_EQ(TelNumOpenTextToBytes("*100#", error), std::string("05811A00FB", 10) + '\0');
  EXPECT_TRUE(error);
  TelNumOpenTextToBytes("123456789012345678901", error);
  EXPECT_TRUE(error);
}

TEST(PhoneNumberTest, LayoutMeasuresToTheZero)
{
  VConfigByteArray image;
  VSVBA_TelNumPDU number;
  bool error = false;
  number.SetValue(TelNumPduTextToBytes("+42", error));
  int position = 0;
  number.GetEep()->Write(image, position, false);
  EXPECT_EQ(position, 4);
  bool missing = false;
  VSVBA_TelNumPDU back;
  EXPECT_EQ(back.GetEep()->Measure(image, 0, eeSourceShowing, missing), 4);
  position = 0;
  back.GetEep()->Read(image, position, 4);
  EXPECT_EQ(back.GetBytes(), number.GetBytes());

  VConfigByteArray empty;
  missing = true;
  EXPECT_EQ(back.GetEep()->Measure(empty, 0, eeSourceShowing, missing), 0);
  VSVBA_TelNumOpen open;
  EXPECT_EQ(open.GetEep()->Measure(empty, 0, eeSourceShowing, missing), 1);
}

class ValidatorTest : public ::testing::Test {
protected:
  ValidatorTest() { prefix.SetValue("+420"); }
  kxtest::FakeServices svc;
  VSettingBit bit;
  VSettingVarByteArray prefix;
};

TEST_F(ValidatorTest, PduNationalBecomesInternational)
{
  VSVBA_TelNumPDU number;
  auto& v = bit.MakeDependant<VValidatorNumToInternumPDU>(&number, &prefix);
  bool error = false;
  number.SetValue(TelNumPduTextToBytes("12345678", error));
  svc.options.levelIndex = 0;
  EXPECT_FALSE(v.ApplyConstraint());  // eight digits: left alone
  number.SetValue(TelNumPduTextToBytes("123456789", error));
  svc.options.levelIndex = 1;
  EXPECT_FALSE(v.ApplyConstraint());  // bit off above the basic level
  bit.LoadValue(true);
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(TelNumPduBytesToText(number.GetBytes()), "+420123456789");
  EXPECT_FALSE(v.ApplyConstraint());  // already international
}

TEST_F(ValidatorTest, OpenNationalBecomesInternational)
{
  VSVBA_TelNumOpen number;
  auto& v = bit.MakeDependant<VValidatorNumToInternumOpen>(&number, &prefix);
  svc.options.levelVisible = false;
  bool error = false;
  number.SetValue(TelNumOpenTextToBytes("1234567", error));
  EXPECT_FALSE(v.ApplyConstraint());
  number.SetValue(TelNumOpenTextToBytes("123456789", error));
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(TelNumOpenBytesToText(number.GetBytes()), "+420123456789");
}

TEST_F(ValidatorTest, CountBeyondValueReadsNoFurther)
{
  VSVBA_TelNumPDU number;
  auto& v = bit.MakeDependant<VValidatorNumToInternumPDU>(&number, &prefix);
  svc.options.levelIndex = 0;
  number.SetValue(Hex("00 7E DE BC 9A 78 F6 00"));  // claims 255 digits, holds 10
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(TelNumPduBytesToText(number.GetBytes()), "+4201234567890");
}

TEST_F(ValidatorTest, LongNumberKeepsItsZeroAtTheEnd)
{
  VSVBA_TelNumPDU number;
  auto& v = bit.MakeDependant<VValidatorNumToInternumPDU>(&number, &prefix);
  svc.options.levelIndex = 0;
  number.SetValue(Hex("01 7E") + std::string(127, char(0xDE)) + '\0');  // 254 digits held
  // No device number has more than 20 digits: it stays as given, and the load names it.
  const std::string given = number.GetBytes();
  std::vector<TLoadProblem> problems;
  {
    LoadProblemScope scope(problems);
    EXPECT_FALSE(v.ApplyConstraint());
  }
  EXPECT_EQ(number.GetBytes(), given);
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].kind, TLoadProblem::lpNotCarried);
}

// Numbers as cards print them, national under their country's prefix with "Always international"
// at the basic level: both memory forms give the number a caller abroad dials, by the country's own
// trunk prefix; where the country's rule cannot tell, the number stays as given and the load names it.
class CardNumbersMadeInternational : public ValidatorTest,
                                     public ::testing::WithParamInterface<kxtest::CardNumber> {};

TEST_P(CardNumbersMadeInternational, ByTheCountrysTrunkPrefix)
{
  const kxtest::CardNumber& c = GetParam();
  if (!*c.prefix) GTEST_SKIP() << "no national form";
  prefix.SetValue(c.prefix);
  svc.options.levelIndex = 0;
  bool error = false;
  VSVBA_TelNumPDU pdu;
  VSVBA_TelNumOpen open;
  const struct {
    VSettingVarByteArray& number;
    std::string (*encode)(std::string_view, bool&);
    std::string (*shown)(std::string_view);
    VSettingBitDependant& validator;
  } forms[] = {{pdu, TelNumPduTextToBytes, TelNumPduBytesToText, bit.MakeDependant<VValidatorNumToInternumPDU>(&pdu, &prefix)},
               {open, TelNumOpenTextToBytes, TelNumOpenBytesToText,
                bit.MakeDependant<VValidatorNumToInternumOpen>(&open, &prefix)}};
  for (const auto& f : forms) {
    f.number.SetValue(f.encode(platform::Utf8ToUi(c.given), error));
    ASSERT_FALSE(error);
    std::vector<TLoadProblem> problems;
    {
      LoadProblemScope scope(problems);
      f.validator.ApplyConstraint();
    }
    EXPECT_EQ(f.shown(f.number.GetBytes()), *c.abroad ? c.abroad : c.kept);
    EXPECT_EQ(problems.size(), *c.abroad ? 0u : 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CardNumbersMadeInternational, ::testing::ValuesIn(kxtest::kCardNumbers),
                         [](const auto& info) { return kxtest::CardNumberName(info.param); });

// A number made international loses a single trunk 0 ("0777 ..." is "+420 777 ..."), but not
// where the country dials it from abroad too (+39, +378, +379); "00" already says international.
// Both memory forms alike.
struct TrunkCase {
  const char* prefix;
  const char* typed;
  const char* stored;
};

class TrunkZeroTest : public ValidatorTest, public ::testing::WithParamInterface<TrunkCase> {};

TEST_P(TrunkZeroTest, BothFormsDropOneTrunkZero)
{
  const TrunkCase c = GetParam();
  prefix.SetValue(c.prefix);
  svc.options.levelIndex = 0;
  bool error = false;
  VSVBA_TelNumPDU pdu;
  auto& toPdu = bit.MakeDependant<VValidatorNumToInternumPDU>(&pdu, &prefix);
  pdu.SetValue(TelNumPduTextToBytes(c.typed, error));
  ASSERT_FALSE(error);
  toPdu.ApplyConstraint();
  EXPECT_EQ(TelNumPduBytesToText(pdu.GetBytes()), c.stored);
  VSVBA_TelNumOpen open;
  auto& toOpen = bit.MakeDependant<VValidatorNumToInternumOpen>(&open, &prefix);
  open.SetValue(TelNumOpenTextToBytes(c.typed, error));
  ASSERT_FALSE(error);
  toOpen.ApplyConstraint();
  EXPECT_EQ(TelNumOpenBytesToText(open.GetBytes()), c.stored);
}

INSTANTIATE_TEST_SUITE_P(Numbers, TrunkZeroTest,
                         ::testing::Values(TrunkCase{"+420", "0777 222 333", "+420777222333"},
                                           TrunkCase{"+46", "070 123 45 67", "+46701234567"},
                                           TrunkCase{"+420", "777222333", "+420777222333"},
                                           TrunkCase{"+420", "00420777222333", "+420777222333"},
                                           TrunkCase{"+420", "0047123456789", "+47123456789"},
                                           TrunkCase{"+39", "06 1234 5678", "+390612345678"},
                                           TrunkCase{"+378", "0549 882 000", "+3780549882000"},
                                           TrunkCase{"+379", "06 6988 3014", "+3790669883014"},
                                           TrunkCase{"+33", "06 12 34 56 78", "+33612345678"},
                                           TrunkCase{"420", "0777 111 222", "+420777111222"},
                                           // No number is built from a prefix that is not "+" and digits.
                                           TrunkCase{"+4a2", "0777 111 222", "0777111222"},
                                           TrunkCase{"+42#", "0777 111 222", "0777111222"},
                                           TrunkCase{"+", "0777 111 222", "0777111222"},
                                           TrunkCase{"", "0777 111 222", "0777111222"},
                                           TrunkCase{"+4 2", "0777 111 222", "0777111222"},
                                           // Nor from a code no country has ("0042" for "00420").
                                           TrunkCase{"0042", "0777 111 222", "0777111222"},
                                           TrunkCase{"+42", "0777 111 222", "0777111222"},
                                           TrunkCase{"+999", "0777 111 222", "0777111222"},
                                           TrunkCase{"+1", "555 123 4567", "+15551234567"}));

TEST(InternationalPrefix, OnlyACountrysCallingCode)
{
  for (const char* kept : {"+1", "+420", "+46", "00420", "420", "+7", "+998"})
    EXPECT_TRUE(IsUsableInternationalPrefix(kept)) << kept;
  for (const char* refused : {"0042", "+42", "+999", "+800", "+0420", "+4200", "", "+", "+4a"})
    EXPECT_FALSE(IsUsableInternationalPrefix(refused)) << refused;
  EXPECT_EQ(PrefixCountryCode("00420"), "420");
}

// What an image read gave is what the device holds: it stays national until a user or a file
// gives the number again.
TEST_F(ValidatorTest, ReadNumberStaysAsTheDeviceHoldsIt)
{
  svc.options.levelIndex = 0;
  bit.LoadValue(true);
  bool error = false;
  const std::string national = TelNumPduTextToBytes("777222333", error);
  VSVBA_TelNumPDU number;
  auto& v = bit.MakeDependant<VValidatorNumToInternumPDU>(&number, &prefix);
  VConfigByteArray image;
  for (size_t i = 0; i < national.size(); ++i) image.setShowingByte(int(i), uint8_t(national[i]));
  int position = 0;
  number.GetEep()->Read(image, position, int(national.size()));
  EXPECT_FALSE(v.ApplyConstraint());
  EXPECT_EQ(number.GetBytes(), national);
  number.SetValue(national);  // the same number from a file
  EXPECT_TRUE(v.ApplyConstraint());
  EXPECT_EQ(TelNumPduBytesToText(number.GetBytes()), "+420777222333");
}

// Numbers as cards print them, through the device fields of both memory forms and the user tables'
// cells: the number kept as the rule keeps it, or refused (red, never stored) and named in the box.
class CardNumbersInDeviceFields : public ::testing::TestWithParam<kxtest::CardNumber> {};

TEST_P(CardNumbersInDeviceFields, KeptOrRefusedWithTheCharactersNamed)
{
  const kxtest::CardNumber& c = GetParam();
  const std::string typed = platform::Utf8ToUi(c.given);
  const bool refused = c.fault != PhoneFault::None && c.fault != PhoneFault::Empty;
  const struct {
    const char* way;
    std::string (*encode)(std::string_view, bool&);
    std::string (*shown)(std::string_view);
  } ways[] = {{"pdu", TelNumPduTextToBytes, TelNumPduBytesToText},
              {"open", TelNumOpenTextToBytes, TelNumOpenBytesToText},
              {"user table", EncodePhonePdu, DecodePhonePdu}};
  for (const auto& w : ways) {
    bool error = !refused;
    const std::string bytes = w.encode(typed, error);
    EXPECT_EQ(error, refused) << w.way;
    if (!refused) {
      EXPECT_EQ(w.shown(bytes), c.kept) << w.way;
    }
  }
  if (!refused) return;
  kxtest::FakeServices svc;
  svc.window.hasLanguage = true;
  svc.window.language.texts = {{"EEPROM/PhoneNumberRefusedChars", "chars %3"},
                               {"EEPROM/PhoneNumberServiceCode", "service %1"},
                               {"EEPROM/PhoneNumberRefusedWhy", "why %1|%2"},
                               {"EEPROM/PhoneNumberRefused", "other %1"}};
  const PhoneFaultReason why = PhoneFaultReasonOf(c.fault);
  if (*why.key) svc.window.language.texts[std::string("Texts/") + why.key] = why.key;
  ReportRefusedPhoneNumber(typed);
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  std::string line = "other " + typed;
  // A "," starts the type of address here: "555,1234" has a type no address has.
  if (c.fault == PhoneFault::Characters && std::string(c.named) != ",")
    line = "chars " + platform::QuotedCharacters(QString::fromUtf8(c.named).toStdU16String());
  if (*why.key) line = "why " + typed + "|" + why.key;
  if (c.fault == PhoneFault::ServiceCode) line = "service " + typed;
  EXPECT_EQ(svc.window.boxes[0].text, line);
}

INSTANTIATE_TEST_SUITE_P(Table, CardNumbersInDeviceFields, ::testing::ValuesIn(kxtest::kCardNumbers),
                         [](const auto& info) { return kxtest::CardNumberName(info.param); });

} // namespace
