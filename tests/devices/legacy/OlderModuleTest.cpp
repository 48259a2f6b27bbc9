// The 01-DA-01/02/03 and 03-D3-02 modules without frames: scores, new images, the constraints the
// units put on their settings, what only the image keeps, XML round trips.
#include "OlderRig.h"

#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSettingVarByteArray.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include <numeric>

namespace kxtest {
namespace {

using KX2 = VPluggedMemoryMap01DA0_123_01;
using KX4 = VPluggedMemoryMap03__D3__02;

// Gives 32 bytes of the image per text line, the last line taking what is left: 141 bytes make
// four full lines and one of 13. A golden file that differs then points at the 32-byte row where
// the image changed.
std::string OlderHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

std::string OlderGolden(const std::string& name) { return OlderFixturesDir() + "/" + name; }

// Low byte first, as the address words at the start of the image are stored. The total length at
// bytes 30 and 31 is the other way round, so the tests put it together by hand.
int WordLH(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// The sum starts at 1, not 0, and is kept in an int until the cast leaves its low 8 bits. `count`
// is both the number of bytes summed and the position where the check byte stands.
uint8_t CheckByte(const std::vector<uint8_t>& b, size_t count)
{
  return uint8_t(std::accumulate(b.begin(), b.begin() + long(count), 1));
}

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct ScoreCase {
  uint32_t type;
  int major, minor;
  int score;
  // Whether Match with its last argument true leaves the module with settings; a score above zero
  // is not enough, since 999000 goes with false.
  bool builds;
};

class OlderScore : public ::testing::TestWithParam<ScoreCase> {};

// Runs Match twice on one module: first only for the score, which must leave the settings unbuilt,
// then with building allowed. The score must be the same both times. StationName stands for the
// whole set of settings: it is null until a build has happened.
TEST_P(OlderScore, ScoresAndBuildsOnlyWhatItKnowsOrIsNewer)
{
  const ScoreCase c = GetParam();
  OlderRig rig;
  // The two modules are siblings, so the conditional needs one side cast to their common base.
  // Types are routed by their upper bytes, so the unknown 01-DA-04 is still put to the 01-DA
  // module and the unknown 03-D3-03 to the other one.
  VOlderLayoutMap& module = (c.type >> 8) == 0x01DA ? static_cast<VOlderLayoutMap&>(rig.KX2()) : rig.KX4();
  EXPECT_EQ(module.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(module.Settings.StationName, nullptr);
  EXPECT_EQ(module.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(module.Settings.StationName != nullptr, c.builds);
  // Teardown undoes what Match built, so it is called only for the cases that built something.
  if (c.builds) module.Teardown();
}

// An unknown type scores 0. A known type scores 4000000 at its own version or at a later minor of
// the same major, as 1.8 and 1.9 do for 01-DA-01. A later major scores a little over 1000000 and
// still builds, while an older version stays below 1000000 and does not.
INSTANTIATE_TEST_SUITE_P(Table, OlderScore,
                         ::testing::Values(ScoreCase{0x01DA01, 1, 7, 999000, false},
                                           ScoreCase{0x01DA01, 1, 8, 4000000, true},
                                           ScoreCase{0x01DA01, 1, 9, 4000000, true},
                                           ScoreCase{0x01DA01, 2, 0, 1001000, true},
                                           ScoreCase{0x01DA03, 0, 9, 999000, false},
                                           ScoreCase{0x01DA02, 2, 5, 4000000, true},
                                           ScoreCase{0x01DA02, 3, 0, 1002000, true},
                                           ScoreCase{0x01DA02, 1, 8, 998000, false},
                                           ScoreCase{0x01DA04, 1, 8, 0, false},
                                           ScoreCase{0x03D302, 1, 5, 4000000, true},
                                           ScoreCase{0x03D302, 1, 6, 4000000, true},
                                           ScoreCase{0x03D302, 1, 4, 998995, false},
                                           ScoreCase{0x03D302, 2, 0, 1001005, true},
                                           ScoreCase{0x03D303, 1, 5, 0, false}));

// Types and versions are listed by index until the end marker comes back. A version holds the
// major in its high byte and the minor in its low one, so 0x0108 is 1.8. ModelName also writes
// `known` for a type it does not have: the flag is true before the 03-D3-02 is asked of the 01-DA
// module and must turn false.
TEST(OlderIdentity, TypesVersionsAndModelNames)
{
  OlderRig rig;
  KX2& kx2 = rig.KX2();
  EXPECT_EQ(kx2.DeviceType(0), 0x01DA01u);
  EXPECT_EQ(kx2.DeviceType(2), 0x01DA03u);
  EXPECT_EQ(kx2.DeviceType(3), kNoMoreTypes);
  EXPECT_EQ(kx2.DeviceVersion(0x01DA01, 0), 0x0108);
  EXPECT_EQ(kx2.DeviceVersion(0x01DA02, 0), 0x0200);
  EXPECT_EQ(kx2.DeviceVersion(0x01DA02, 1), kNoMoreVersions);
  EXPECT_EQ(kx2.DeviceVersion(0x03D302, 0), kNoMoreVersions);
  bool known = false;
  EXPECT_EQ(kx2.ModelName(0x01DA03, {}, 0, known), "KX1 Siemens A1/TC35");
  EXPECT_TRUE(known);
  EXPECT_EQ(kx2.ModelName(0x03D302, {}, 0, known), "");
  EXPECT_FALSE(known);
  KX4& kx4 = rig.KX4();
  EXPECT_EQ(kx4.DeviceType(0), 0x03D302u);
  EXPECT_EQ(kx4.DeviceType(1), kNoMoreTypes);
  EXPECT_EQ(kx4.DeviceVersion(0x03D302, 0), 0x0105);
  EXPECT_EQ(kx4.ModelName(0x03D302, {}, 0, known), "KX4");
  EXPECT_TRUE(known);
}

// ---------------------------------------------------------------------------------------------
// New images

TEST(OlderNewImage, The01DAImageIsTheGoldenOne)
{
  OlderRig rig;
  ASSERT_EQ(rig.New(KX2::Type01, 1, 8), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(OlderGolden("01DA01-new.hex"), OlderHexLines(image)));
  ASSERT_EQ(image.size(), 141u);
  // 13 address words, the signature, then the check byte: 1 + the sum of the 28 bytes before it.
  EXPECT_EQ(WordLH(image, 0), 45);
  // The last address word leads to the option bytes at 32, right after the fixed head. There are
  // 13 of them, at 32 to 44, which is why the first word is 45.
  EXPECT_EQ(WordLH(image, 24), 32);
  EXPECT_EQ(image[26], 0x3F);
  EXPECT_EQ(image[27], 0xF5);
  EXPECT_EQ(image[28], CheckByte(image, 28));
  EXPECT_EQ(image[29], 0);
  // The total length, high byte first; it must equal the size of the image asserted above.
  EXPECT_EQ(image[30] << 8 | image[31], 141);
  // The option bytes: the validity period 169 (3 days), everything else 0.
  for (int b = 0; b < 13; ++b) EXPECT_EQ(image[size_t(32 + b)], b == 2 ? 169 : 0) << "option byte " << b;
  // On in a new configuration. ChangedXml turns it off, so that a round trip cannot pass on the
  // default alone.
  EXPECT_TRUE(rig.KX2().Settings.AlwaysInternational->GetValue());
}

// The same head as the 01-DA one but with 12 address words, so what follows them moves down by
// two: the check byte stands at 26 and sums 26 bytes. The total length stays at 30 and 31 and the
// option bytes still start at 32, here 31 of them.
TEST(OlderNewImage, The03D302ImageIsTheGoldenOne)
{
  OlderRig rig;
  ASSERT_EQ(rig.New(KX4::Type, 1, 5), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(OlderGolden("03D302-new.hex"), OlderHexLines(image)));
  ASSERT_EQ(image.size(), 142u);
  EXPECT_EQ(WordLH(image, 22), 32);
  EXPECT_EQ(image[24], 0x1A);
  EXPECT_EQ(image[25], 0x27);
  EXPECT_EQ(image[26], CheckByte(image, 26));
  EXPECT_EQ(image[30] << 8 | image[31], 142);
  for (int b = 0; b < 31; ++b) EXPECT_EQ(image[size_t(32 + b)], b == 1 ? 169 : 0) << "option byte " << b;
  // The empty pulse-command group takes no byte: its word equals the next group's.
  EXPECT_EQ(WordLH(image, 12), WordLH(image, 14));
  // The last two bytes of the 142, both 0xFF.
  EXPECT_EQ(image[140], 0xFF);
  EXPECT_EQ(image[141], 0xFF);
  // Neither value reaches the XML, so a new configuration has to give them a defined start: zero
  // and empty.
  EXPECT_EQ(rig.KX4().KeptByte->GetValue(), 0);
  EXPECT_EQ(rig.KX4().KeptText->GetBytes(), "");
}

// ---------------------------------------------------------------------------------------------
// Constraints

class OlderPhoneBits : public ::testing::TestWithParam<uint32_t> {};

// Bit n of the Accept and Events bytes belongs to phone n. With phones 3 and 4 filled, both bytes
// are 0x18; emptying phone 3 must take out 0x08 and leave 0x10, so that no flag stays set for a
// row without a number.
TEST_P(OlderPhoneBits, ClearingAPhoneClearsItsAcceptAndEventsBits)
{
  OlderRig rig;
  ASSERT_EQ(rig.New(GetParam(), 1, GetParam() == KX4::Type ? 5 : 8), 0);
  VOlderLayoutMap& m = GetParam() == KX4::Type ? static_cast<VOlderLayoutMap&>(rig.KX4()) : rig.KX2();
  TOlderSettings& s = m.Settings;
  bool error = false;
  // The two units hold phone numbers in different byte forms, so the same text goes through the
  // converter of the unit under test.
  const std::string number = GetParam() == KX4::Type ? TelNumOpenTextToBytes("+420602123456", error)
                                                     : TelNumPduTextToBytes("+420602123456", error);
  ASSERT_FALSE(error);
  s.Phones[3].Number->SetValue(number);
  s.Phones[4].Number->SetValue(number);
  s.Accept.Byte->LoadValue(0x18);
  s.Events.Byte->LoadValue(0x18);
  rig.Accept();
  // Both numbers are filled, so accepting must leave the bits alone; without this check the later
  // 0x10 could come from bits lost too early.
  ASSERT_EQ(s.Accept.Byte->GetValue(), 0x18);
  s.Phones[3].Number->SetValue("");
  rig.Accept();
  EXPECT_EQ(s.Accept.Byte->GetValue(), 0x10);
  EXPECT_EQ(s.Events.Byte->GetValue(), 0x10);
  // The single-bit setting is a view of the same byte and must follow it.
  EXPECT_FALSE(s.Accept.Bit(3)->GetValue());
}

INSTANTIATE_TEST_SUITE_P(BothUnits, OlderPhoneBits, ::testing::Values(KX2::Type01, KX4::Type));

struct TextCase {
  const char* typed;
  const char* kept;
};

class OlderInputName : public ::testing::TestWithParam<TextCase> {};

// The name is typed, then accepted, and only then compared, as the constraint is applied on
// accepting. The rest of the name keeps its own case, as "DOOR" from "stateDOOR" shows.
TEST_P(OlderInputName, LosesReservedWordsFromItsStartWhateverTheirCase)
{
  OlderRig rig;
  ASSERT_EQ(rig.New(KX2::Type01, 1, 8), 0);
  VSettingVarByteArray& name = *rig.KX2().Settings.Inputs[2].Name;
  name.SetValue(GetParam().typed);
  rig.Accept();
  EXPECT_EQ(name.GetBytes(), GetParam().kept);
}

// The last row is the counter-example: a reserved word later in the name stays.
INSTANTIATE_TEST_SUITE_P(Table, OlderInputName,
                         ::testing::Values(TextCase{"stateDOOR", "DOOR"}, TextCase{"BackDoor", "Door"},
                                           TextCase{"nezpetLamp", "Lamp"}, TextCase{"JmenoStavGate", "Gate"},
                                           TextCase{"ResetX", "X"}, TextCase{"Door state", "Door state"}));

TEST(OlderOutputs, NamesKeepLettersDigitsAndUnderscoreAndStatesStayApart)
{
  OlderRig rig;
  ASSERT_EQ(rig.New(KX2::Type01, 1, 8), 0);
  older::OutputRow& out = rig.KX2().Settings.Outputs[1];
  // The literal is split because "e" is a hex digit and would otherwise be read as part of the
  // escape.
  out.Name->SetValue("\xC8" "erpadlo 1!");  // "Čerpadlo 1!" in windows-1250
  out.StateL->SetValue("ON");
  out.StateH->SetValue("ONE");
  rig.Accept();
  // The accented letter becomes its plain one, while the space and the exclamation mark are
  // dropped.
  EXPECT_EQ(out.Name->GetBytes(), "Cerpadlo1");
  const std::string l = out.StateL->GetBytes(), h = out.StateH->GetBytes();
  // "ON" begins "ONE", so one of the two states must have been changed on accepting. The
  // comparison looks for L at the start of H, which also fails the test if L has become empty,
  // since every text starts with an empty one.
  EXPECT_NE(h.compare(0, l.size(), l), 0) << l << " / " << h;
}

TEST(OlderOptions, TheAlwaysInternationalChoiceShowsAtTheAdvancedLevelsOnly)
{
  OlderRig rig;
  LevelOptions options;
  ModelServices services = GetModelServices();
  // Only the options are exchanged in a copy of the services in use, and this is done before New,
  // so that the module is built with them.
  services.options = &options;
  const ModelServices before = SetModelServices(services);
  ASSERT_EQ(rig.New(KX4::Type, 1, 5), 0);
  ASSERT_FALSE(rig.frameLog->international.empty());
  EXPECT_TRUE(rig.frameLog->international.back());
  options.index = 0;
  // The change of level reaches the frame only through this call. The log's newest entry is then
  // the visibility last given: off at index 0, and off at index 2 too when the options are not
  // visible.
  rig.KX4().OptionsChanged();
  EXPECT_FALSE(rig.frameLog->international.back());
  options.index = 2;
  options.visible = false;
  rig.KX4().OptionsChanged();
  EXPECT_FALSE(rig.frameLog->international.back());
  SetModelServices(before);
}

// ---------------------------------------------------------------------------------------------
// What only the image keeps

TEST(OlderKept, ByteThreeAndTheFourthInitTextReadFromADeviceAreWrittenBack)
{
  std::vector<uint8_t> device;
  {
    OlderRig rig;
    ASSERT_EQ(rig.New(KX4::Type, 1, 5), 0);
    rig.KX4().KeptByte->LoadValue(0x5A);
    rig.KX4().KeptText->SetValue("AT+CMGF=1");
    rig.KX4().Settings.StationName->SetValue("PUMP");
    rig.Accept();
    device = rig.Image();
  }
  // A second controller, so that the two values can come only from the interpreted bytes and not
  // from the settings that produced them.
  OlderRig rig;
  ASSERT_EQ(rig.New(KX4::Type, 1, 5), 0);
  ASSERT_TRUE(rig.Interpret(device));
  EXPECT_EQ(rig.KX4().KeptByte->GetValue(), 0x5A);
  EXPECT_EQ(rig.KX4().KeptText->GetBytes(), "AT+CMGF=1");
  // The whole image must come back byte for byte, not just the two kept values.
  EXPECT_EQ(rig.Image(), device);
  // The configuration file has neither; a raw image keeps both.
  const std::string xml = rig.SaveXml();
  EXPECT_EQ(xml.find("AT+CMGF"), std::string::npos);
  QBuffer eep;
  ASSERT_TRUE(eep.open(QIODevice::ReadWrite));
  ASSERT_TRUE(rig.controller->SaveEep(eep));
  // New is not called here: the module and its values have to come from the raw image alone. The
  // buffer is rewound first because saving left its position at the end.
  OlderRig loaded;
  ASSERT_TRUE(eep.seek(0));
  ASSERT_TRUE(loaded.controller->LoadEep(eep));
  EXPECT_EQ(loaded.KX4().KeptByte->GetValue(), 0x5A);
  EXPECT_EQ(loaded.KX4().KeptText->GetBytes(), "AT+CMGF=1");
}

// ---------------------------------------------------------------------------------------------
// XML

std::string ChangedXml(OlderRig& rig, uint32_t type, int major, int minor)
{
  EXPECT_EQ(rig.New(type, major, minor), 0);
  VOlderLayoutMap& m = type == KX4::Type ? static_cast<VOlderLayoutMap&>(rig.KX4()) : rig.KX2();
  TOlderSettings& s = m.Settings;
  s.StationName->SetValue("Pump & <Co>");  // "&" is no station-name character
  s.PIN->SetValue("1234");
  s.OptionsA.Byte->LoadValue(0xA1);
  s.ValidityPeriod->LoadValue(167);  // 1 day
  bool error = false;
  s.Phones[0].Number->SetValue(type == KX4::Type ? TelNumOpenTextToBytes("+420602123456", error)
                                                 : TelNumPduTextToBytes("+420602123456", error));
  // Bit 0 is phone 0, which has just been given its number; without one, accepting would clear the
  // bit again.
  s.Accept.Byte->LoadValue(0x01);
  s.Inputs[7].Name->SetValue("Door");
  s.Inputs[7].MessLH->SetValue("Door open");
  // Bit 7 goes with Inputs[7] changed above, as bit 0 of DoutNegate goes with Outputs[0].
  s.DinLH.Byte->LoadValue(0x80);
  s.Outputs[0].Name->SetValue("Siren");
  s.DoutNegate.Byte->LoadValue(0x01);
  s.AlwaysInternational->LoadValue(false);
  // Both units share one settings struct, and a setting the unit lacks is a null pointer. This
  // guards the whole group; the 03-D3-02 document has no PulseLength.
  if (s.OptionsB.Byte) {
    s.OptionsB.Byte->LoadValue(0x11);
    // In tenths: 25 is written to the document as 2.5.
    s.PulseLength->LoadValue(25);
    s.SmsAttempts->LoadValue(3);
    s.DeviceOn->SetValue("Up");
    s.Phones[2].Prefix->SetValue("KX:");
    s.Outputs[0].Pulse->SetValue("PULSE");
  }
  rig.Accept();
  return rig.SaveXml();
}

class OlderXml : public ::testing::TestWithParam<uint32_t> {};

// The second rig gets nothing but the document, so type and version must be found in it. Saving
// again must give the same text, and the image must match as well, which would show a setting that
// the XML drops. What only the image keeps does not disturb this, as ChangedXml leaves it at its
// start value.
TEST_P(OlderXml, RoundTripGivesTheSameDocumentAndImage)
{
  const uint32_t type = GetParam();
  const int minor = type == KX4::Type ? 5 : 8;
  OlderRig first;
  const std::string xml = ChangedXml(first, type, 1, minor);
  const std::vector<uint8_t> image = first.Image();
  OlderRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.SaveXml(), xml);
  EXPECT_EQ(second.Image(), image);
  VOlderLayoutMap& m = type == KX4::Type ? static_cast<VOlderLayoutMap&>(second.KX4()) : second.KX2();
  EXPECT_FALSE(m.Settings.AlwaysInternational->GetValue());
  EXPECT_EQ(m.Settings.ValidityPeriod->GetValue(), 167);
}

INSTANTIATE_TEST_SUITE_P(BothUnits, OlderXml, ::testing::Values(KX2::Type01, KX4::Type));

// Rows are named by the unit's own numbering, not by index: the first phone is T0 on the 01-DA and
// T1 on the 03-D3-02, while Inputs[7] is named 8. The station name shows two spaces where the
// refused "&" stood, and its angle brackets are escaped.
TEST(OlderXml, ElementsNameRowsAsTheUnitsDo)
{
  OlderRig rig2;
  const std::string kx2 = ChangedXml(rig2, KX2::Type01, 1, 8);
  EXPECT_NE(kx2.find("<Phone name=\"T0\">"), std::string::npos);
  EXPECT_NE(kx2.find("<DigitalInput name=\"8\">"), std::string::npos);
  EXPECT_NE(kx2.find("<PulseLength>2.5</PulseLength>"), std::string::npos);
  EXPECT_NE(kx2.find("<SMSSendAttempts>3</SMSSendAttempts>"), std::string::npos);
  EXPECT_NE(kx2.find("<ValidityPeriod>1</ValidityPeriod>"), std::string::npos);
  EXPECT_NE(kx2.find("<StationName>Pump  &lt;Co&gt;</StationName>"), std::string::npos);
  OlderRig rig4;
  const std::string kx4 = ChangedXml(rig4, KX4::Type, 1, 5);
  EXPECT_NE(kx4.find("<Phone name=\"T1\">"), std::string::npos);
  EXPECT_EQ(kx4.find("<Phone name=\"T0\">"), std::string::npos);
  EXPECT_EQ(kx4.find("PulseLength"), std::string::npos);
  EXPECT_NE(kx4.find("<AllPhonesInternational>False</AllPhonesInternational>"), std::string::npos);
}

// A file without an identity (FF-FF-FF, version 0.0) is a 01-DA-01 of version 1.8.
TEST(OlderXml, AFileWithoutIdentityLoadsAsThe01DA01)
{
  OlderRig rig;
  std::string xml = ChangedXml(rig, KX2::Type01, 1, 8);
  const auto replaceText = [&xml](const std::string& element, const std::string& text) {
    // The 2 covers the brackets of the opening tag, so `a` is the first character of the text.
    // Searching with the closing bracket keeps "Device" from matching a longer element name. The
    // element must be in the document.
    const size_t a = xml.find("<" + element + ">") + element.size() + 2, b = xml.find("</" + element + ">", a);
    xml.replace(a, b - a, text);
  };
  replaceText("Device", "FF-FF-FF");
  replaceText("Version", "0.0");
  OlderRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.KX2().BuiltModelName(), "KX0 Siemens M1");
  // The settings must load as well, not only the identity.
  EXPECT_EQ(second.KX2().Settings.StationName->GetBytes(), rig.KX2().Settings.StationName->GetBytes());
}

// Attempts the unit may hold beyond the page's 31 load as its read takes them.
TEST(OlderXml, AttemptsBeyondThePagesOfferLoadAsTheUnitHoldsThem)
{
  OlderRig rig;
  std::string xml = ChangedXml(rig, KX2::Type01, 1, 8);
  const std::string held = "<SMSSendAttempts>3</SMSSendAttempts>";
  ASSERT_NE(xml.find(held), std::string::npos);
  // 32 is the first value past the page's offer and 255 the largest a byte can hold. Both must
  // load unclipped and without a reported problem.
  for (const int attempts : {32, 255}) {
    std::string file = xml;
    file.replace(file.find(held), held.size(), "<SMSSendAttempts>" + std::to_string(attempts) + "</SMSSendAttempts>");
    OlderRig second;
    ASSERT_TRUE(second.LoadXml(file));
    EXPECT_EQ(second.KX2().Settings.SmsAttempts->GetValue(), attempts);
    EXPECT_TRUE(second.controller->LoadProblems().empty()) << attempts;
  }
}

TEST(OlderXml, AValueThatDoesNotReadKeepsTheSettingAndLoadsTheRest)
{
  OlderRig rig;
  std::string xml = ChangedXml(rig, KX2::Type01, 1, 8);
  const std::string bad = "<PulseLength>fast</PulseLength>";
  // 30 is the length of the element being replaced: 13 for the opening tag, 3 for the text and 14
  // for the closing tag.
  xml.replace(xml.find("<PulseLength>2.5</PulseLength>"), 30, bad);
  OlderRig second;
  ASSERT_TRUE(second.LoadXml(xml));
  // The loading rig starts from 0 and keeps it; the 25 of the rig that wrote the document is not
  // in the file any more. The attempts, still 3, show that loading went on past the bad value.
  EXPECT_EQ(second.KX2().Settings.PulseLength->GetValue(), 0);
  EXPECT_EQ(second.KX2().Settings.SmsAttempts->GetValue(), 3);
}

} // namespace
} // namespace kxtest
