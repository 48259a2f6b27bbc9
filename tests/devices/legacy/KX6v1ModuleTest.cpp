// The first KX6 module (A0-D3-02 version 1) without a frame: scores beside the later KX6 module, the
// new image, the constraints of its texts, what only the image keeps, the XML round trip.
#include "KX6v1Rig.h"

#include "foundation/HexText.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSettingVarByteArray.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include <numeric>

namespace kxtest {
namespace {

using KX6v1 = VPluggedMemoryMapA0__D3__02;

// Checks the first KX6 module by its scores, its binary image and its XML, all through a rig that
// holds the controller and the module. A test first has the rig create a configuration, which
// builds the settings; before that, and after a teardown, they are null. It then writes settings
// and calls Accept, and only afterwards reads the values, the image or the XML, since texts are
// folded and dependent bits cleared by then. Images are compared as bytes, or for the golden file
// as text with 32 bytes to a line, so that 133 bytes give four full lines and one of five.
std::string Kx6v1HexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

// Reads the low byte first: 20 00 in hex gives 32. Both at and at + 1 must lie inside the vector,
// as nothing is checked here.
int Kx6v1Word(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct Kx6v1ScoreCase {
  uint32_t type;
  int major, minor;
  int score;
  // Whether a match that is asked to build leaves settings behind. It is kept apart from the score
  // because a score above zero does not imply it: version 0.9 scores 999000 and builds nothing.
  bool builds;
};

class Kx6v1Score : public ::testing::TestWithParam<Kx6v1ScoreCase> {};

TEST_P(Kx6v1Score, ScoresAndBuildsTheFirstLayout)
{
  const Kx6v1ScoreCase c = GetParam();
  KX6v1Rig rig;
  KX6v1& m = rig.KX6();
  // The options text is one NUL character, so its length is 1 and it is not empty. With false as
  // the last argument Match only scores, and the settings must stay null.
  EXPECT_EQ(m.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(m.Settings.StationName, nullptr);
  EXPECT_EQ(m.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(m.Settings.StationName != nullptr, c.builds);
  if (c.builds) {
    // The first layout whatever the version: 32-byte header, signature 1A 37.
    const std::vector<uint8_t> image = rig.Image();
    EXPECT_EQ(image[24], 0x1A);
    EXPECT_EQ(image[25], 0x37);
    EXPECT_EQ(Kx6v1Word(image, 22), 32);
    m.Teardown();
  }
}

// Major version 1 gives the full score whatever the minor. A higher major scores less but still
// builds, a lower one does not build, and another device type scores 0.
INSTANTIATE_TEST_SUITE_P(Table, Kx6v1Score,
                         ::testing::Values(Kx6v1ScoreCase{0xA0D302, 1, 0, 4000000, true},
                                           Kx6v1ScoreCase{0xA0D302, 1, 5, 4000000, true},
                                           Kx6v1ScoreCase{0xA0D302, 2, 0, 1001000, true},
                                           Kx6v1ScoreCase{0xA0D302, 0, 9, 999000, false},
                                           Kx6v1ScoreCase{0xA0D303, 1, 0, 0, false},
                                           Kx6v1ScoreCase{0x03D302, 1, 5, 0, false}));

// Both KX6 modules in the controller: version 1 builds the first layout, 2 and 3 the later one, and
// a version 0 device is claimed by neither build.
TEST(Kx6v1Selection, TheControllerPicksTheModuleOfTheVersion)
{
  // With true the rig also holds the later KX6 module, at index 1; the first module is at index 0.
  KX6v1Rig rig(true);
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 0);
  EXPECT_NE(rig.S().StationName, nullptr);
  // The first module scores for version 2 as well and would build it alone, so this shows that the
  // later module is preferred. The first module's settings are null again after the switch.
  ASSERT_EQ(rig.New(KX6v1::Type, 2, 0), 0);
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 1);
  EXPECT_EQ(rig.S().StationName, nullptr);
  ASSERT_EQ(rig.New(KX6v1::Type, 3, 0), 0);
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 1);
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 7), 0);
  EXPECT_EQ(rig.controller->GetCurrentIndex(), 0);
}

TEST(Kx6v1Identity, TypeVersionAndTheModelNameOfEachBrand)
{
  KX6v1Rig rig;
  KX6v1& m = rig.KX6();
  EXPECT_EQ(m.DeviceType(0), 0xA0D302u);
  // The types and versions are listed by index from 0 until the end marker comes. For a type that
  // is not the module's own, the marker comes at index 0.
  EXPECT_EQ(m.DeviceType(1), kNoMoreTypes);
  EXPECT_EQ(m.DeviceVersion(0xA0D302, 0), 0x0100);
  EXPECT_EQ(m.DeviceVersion(0xA0D302, 1), kNoMoreVersions);
  EXPECT_EQ(m.DeviceVersion(0x03D302, 0), kNoMoreVersions);
  bool known = false;
  EXPECT_EQ(m.ModelName(0xA0D302, {}, 0x0100, known), "KX6");
  EXPECT_TRUE(known);
  // The flag is still true from the call above, so this also shows that ModelName sets it back for
  // an unknown type.
  EXPECT_EQ(m.ModelName(0xA0D303, {}, 0x0100, known), "");
  EXPECT_FALSE(known);
  for (const auto& [brand, name] : {std::pair{2, "BRV KX6"}, {3, "PNX KX6"}}) {
    // The third argument is the brand. The name is available from a module that was never matched
    // and has no settings.
    KX6v1 branded(*rig.controller, 1, brand);
    EXPECT_EQ(branded.ModelName(0xA0D302, {}, 0x0100, known), name);
  }
}

// ---------------------------------------------------------------------------------------------
// The new image

TEST(Kx6v1NewImage, IsTheGoldenOne)
{
  KX6v1Rig rig;
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/A0D302-new.hex", Kx6v1HexLines(image)));
  ASSERT_EQ(image.size(), 133u);
  // Twelve address words, "eeOptions" last at 32; the signature; the check byte is 1 + the sum of
  // the 26 bytes before it.
  EXPECT_EQ(Kx6v1Word(image, 22), 32);
  // The first address word points right behind the option bytes: 32 bytes of header and 12 of
  // options make 44.
  EXPECT_EQ(Kx6v1Word(image, 0), 44);
  // The sum is taken as an int starting from 1 and then cut to its low byte. Changing any one of
  // the 26 bytes before it changes this byte too.
  EXPECT_EQ(image[26], uint8_t(std::accumulate(image.begin(), image.begin() + 26, 1)));
  // The image size stands high byte first, unlike the address words that Kx6v1Word reads.
  EXPECT_EQ(image[30] << 8 | image[31], 133);
  // Option byte 2, at address 34, is the only one that is not zero in a new image. It is the byte
  // the module holds as KeptByte, which is why 169 comes back below.
  for (int b = 0; b < 12; ++b) EXPECT_EQ(image[size_t(32 + b)], b == 2 ? 169 : 0) << "option byte " << b;
  EXPECT_EQ(image[131], 0xFF);
  EXPECT_EQ(image[132], 0xFF);
  EXPECT_EQ(rig.KX6().KeptByte->GetValue(), 169);
  EXPECT_EQ(rig.KX6().KeptText->GetBytes(), "");
  EXPECT_TRUE(rig.S().AlwaysInternational->GetValue());
}

// ---------------------------------------------------------------------------------------------
// Texts and rows

struct Kx6v1TextCase {
  const char* typed;
  const char* kept;
};

class Kx6v1InputName : public ::testing::TestWithParam<Kx6v1TextCase> {};

// The typed text goes in unchanged by the test, and the result is read only after Accept.
TEST_P(Kx6v1InputName, LosesAReservedWordFromItsStartAndFoldsItsLetters)
{
  KX6v1Rig rig;
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  VSettingVarByteArray& name = *rig.S().Inputs[4].Name;
  name.SetValue(GetParam().typed);
  rig.Accept();
  EXPECT_EQ(name.GetBytes(), GetParam().kept);
}

// The reserved word is found in any letter case and cut without regard to a word boundary:
// "shutdownPump" leaves "Pump", and "stav kuchyne" keeps the space that followed. At the end of a
// name the word stays. A letter with a diacritic becomes its plain one.
INSTANTIATE_TEST_SUITE_P(Table, Kx6v1InputName,
                         ::testing::Values(Kx6v1TextCase{"stav kuchyne", " kuchyne"},
                                           Kx6v1TextCase{"STAV kuchyne", " kuchyne"},
                                           Kx6v1TextCase{"sTaV kuchyne", " kuchyne"},
                                           Kx6v1TextCase{"Kuchy\xF2 stav", "Kuchyn stav"},  // "Kuchyň" in windows-1250
                                           Kx6v1TextCase{"shutdownPump", "Pump"}));

TEST(Kx6v1Rows, TheLiveValuesFindEightInputsAndOutputsAndNothingBeyond)
{
  KX6v1Rig rig;
  // Before a configuration exists the lookup gives null and does not fail, so a caller has to test
  // what it gets.
  EXPECT_EQ(rig.KX6().DigitalInput(0), nullptr);
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  KX6v1& m = rig.KX6();
  // The nearest indexes outside 0 to 7, on either side.
  for (int i : {-1, 8}) {
    EXPECT_EQ(m.DigitalInput(i), nullptr) << i;
    EXPECT_EQ(m.DigitalOutput(i), nullptr) << i;
  }
  rig.S().Inputs[7].Name->SetValue("Door");
  rig.S().Outputs[0].StateH->SetValue("ON");
  rig.Accept();
  ASSERT_NE(m.DigitalInput(7), nullptr);
  EXPECT_EQ(m.DigitalInput(7)->Name->GetBytes(), "Door");
  ASSERT_NE(m.DigitalOutput(0), nullptr);
  EXPECT_EQ(m.DigitalOutput(0)->StateH->GetBytes(), "ON");
  m.Teardown();
  EXPECT_EQ(m.DigitalInput(0), nullptr);
}

// Bit n of both bytes belongs to Phones[n], so T3 is bit 2 (0x04) and T6 is bit 5 (0x20). 0x24
// sets both, and emptying T3 must leave 0x20.
TEST(Kx6v1Rows, ClearingPhoneT3ClearsItsAcceptAndEventsBits)
{
  KX6v1Rig rig;
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  TOlderSettings& s = rig.S();
  bool error = false;
  const std::string number = TelNumOpenTextToBytes("+420602123456", error);
  ASSERT_FALSE(error);
  s.Phones[2].Number->SetValue(number);
  s.Phones[5].Number->SetValue(number);
  s.Accept.Byte->LoadValue(0x24);
  s.Events.Byte->LoadValue(0x24);
  rig.Accept();
  // Both bits outlast an accept while the two phones have numbers, even the same number. The loss
  // below therefore comes from emptying the phone.
  ASSERT_EQ(s.Accept.Byte->GetValue(), 0x24);
  s.Phones[2].Number->SetValue("");
  rig.Accept();
  EXPECT_EQ(s.Accept.Byte->GetValue(), 0x20);
  EXPECT_EQ(s.Events.Byte->GetValue(), 0x20);
}

TEST(Kx6v1Rows, OutputWordsKeepToLettersDigitsAndStayApart)
{
  KX6v1Rig rig;
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  older::OutputRow& out = rig.S().Outputs[3];
  // The name loses the reserved word at its start, then the space and the hyphen, which leaves
  // "Siren1".
  out.Name->SetValue("Stav Siren-1");
  out.StateL->SetValue("OFF");
  out.StateH->SetValue("ON");
  out.Pulse->SetValue("OFFPULSE");
  rig.Accept();
  EXPECT_EQ(out.Name->GetBytes(), "Siren1");
  const std::string l = out.StateL->GetBytes(), p = out.Pulse->GetBytes();
  // The pulse word must not begin with the word for the low state, as "OFFPULSE" does with "OFF".
  // Which of the two words is altered is left open. An empty low word would count as a beginning
  // too and fail here.
  EXPECT_NE(p.compare(0, l.size(), l), 0) << l << " / " << p;
}

// ---------------------------------------------------------------------------------------------
// What only the image keeps

TEST(Kx6v1Kept, ByteThreeAndTheSpareInitTextReadFromADeviceAreWrittenBack)
{
  // The image is made by a rig that is gone before the second one starts, so the values can reach
  // the second only through these bytes.
  std::vector<uint8_t> device;
  {
    KX6v1Rig rig;
    ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
    rig.KX6().KeptByte->LoadValue(0x5A);
    rig.KX6().KeptText->SetValue("AT+CSCS=GSM");
    rig.S().StationName->SetValue("PUMP");
    rig.Accept();
    device = rig.Image();
  }
  KX6v1Rig rig;
  ASSERT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  ASSERT_TRUE(rig.Interpret(device));
  EXPECT_EQ(rig.KX6().KeptByte->GetValue(), 0x5A);
  EXPECT_EQ(rig.KX6().KeptText->GetBytes(), "AT+CSCS=GSM");
  EXPECT_EQ(rig.S().StationName->GetBytes(), "PUMP");
  // The whole image must come back byte for byte, not only the fields checked above.
  EXPECT_EQ(rig.Image(), device);
  // The XML does not carry the spare text, so a configuration that goes through a file comes back
  // without it.
  EXPECT_EQ(rig.SaveXml().find("AT+CSCS"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// XML

std::string Kx6v1ChangedXml(KX6v1Rig& rig)
{
  EXPECT_EQ(rig.New(KX6v1::Type, 1, 0), 0);
  TOlderSettings& s = rig.S();
  s.StationName->SetValue("Pump & <Co>");
  s.PIN->SetValue("1234");
  s.OptionsA.Byte->LoadValue(0xA0);
  s.OptionsB.Byte->LoadValue(0x09);
  s.MainPowerOff->SetValue("Power lost");
  s.DeviceOn->SetValue("Hello");
  bool error = false;
  s.Phones[7].Number->SetValue(TelNumOpenTextToBytes("+420602123456", error));
  // Bit 7 stands for Phones[7], the phone T8 that was given a number just above. Without the
  // number the accept would clear the bit.
  s.Accept.Byte->LoadValue(0x80);
  s.Inputs[0].Name->SetValue("Door");
  s.Inputs[0].MessHL->SetValue("Door shut");
  s.DinHL.Byte->LoadValue(0x01);
  s.DinMention.Byte->LoadValue(0x03);
  s.Outputs[7].Name->SetValue("Siren");
  s.Outputs[7].Pulse->SetValue("BEEP");
  s.DoutNegate.Byte->LoadValue(0x80);
  // Held in tenths: 25 is written to the XML as 2.5.
  s.PulseLength->LoadValue(25);
  // A new configuration has true here, so a load that skipped this element would show.
  s.AlwaysInternational->LoadValue(false);
  rig.Accept();
  return rig.SaveXml();
}

TEST(Kx6v1Xml, RoundTripGivesTheSameDocumentAndImage)
{
  KX6v1Rig first;
  const std::string xml = Kx6v1ChangedXml(first);
  const std::vector<uint8_t> image = first.Image();
  KX6v1Rig second;
  // The second rig gets no New, since loading the document sets up the configuration by itself.
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.SaveXml(), xml);
  // Equal XML alone would not show a value that both saves leave out, so the images are compared
  // as well.
  EXPECT_EQ(second.Image(), image);
  EXPECT_FALSE(second.S().AlwaysInternational->GetValue());
  EXPECT_EQ(second.S().PulseLength->GetValue(), 25);
  EXPECT_EQ(second.S().Outputs[7].Pulse->GetBytes(), "BEEP");
}

// The elements stand in the order the unit's files have them.
TEST(Kx6v1Xml, ElementsStandInTheFilesOrder)
{
  KX6v1Rig rig;
  const std::string xml = Kx6v1ChangedXml(rig);
  // Each tag is searched from where the one before it was found, so other elements may stand
  // between them but the order must hold. An entry with a ">" also fixes the start of the value,
  // as in "PIN>1234"; one without it, such as "StateL", asks only for the element.
  const auto inOrder = [&xml](std::initializer_list<const char*> tags, size_t from = 0) {
    size_t at = from;
    for (const char* tag : tags) {
      const size_t next = xml.find(std::string("<") + tag, at);
      if (next == std::string::npos) return ::testing::AssertionFailure() << tag << " missing or out of order";
      at = next;
    }
    return ::testing::AssertionSuccess();
  };
  // The ampersand typed in the station name is gone and leaves two spaces, while the angle
  // brackets are kept and escaped.
  EXPECT_TRUE(inOrder({"General>", "SendStateToT0>True", "AuthenticationByPIN>True", "InitStrings>",
                       "StationName>Pump  &lt;Co&gt;", "PIN>1234", "SendMainPowerOn>False", "TextMainPowerOn",
                       "SendMainPowerOff>True", "TextMainPowerOff>Power lost", "SendDeviceOn>True",
                       "TextDeviceOn>Hello", "SendDeviceOff>False", "TextDeviceOff", "AllPhonesInternational>False",
                       "DigitalInputs>", "DigitalOutputs>", "PulseLength>2.5", "Phones>"}));
  // The values come from bit 0 of the input bytes: 0x03 in DinMention gives the state message and
  // 0x01 in DinHL the sending from high to low.
  EXPECT_TRUE(inOrder({"DigitalInput name=\"1\">", "Name>Door", "StateL", "StateH", "InStateMessage>True",
                       "Negate>False", "SendOnTransitionLH>False", "TextOnTransitionLH", "SendOnTransitionHL>True",
                       "TextOnTransitionHL>Door shut", "DigitalInput name=\"2\">"}));
  // DoutNegate is 0x80, and bit 7 belongs to the eighth output, hence Negate is True here.
  EXPECT_TRUE(inOrder({"DigitalOutput name=\"8\">", "Name>Siren", "StateL", "StateH", "Impulse>BEEP",
                       "Negate>True", "InStateMessage>False", "Phones>"}));
  EXPECT_TRUE(inOrder({"Phone name=\"T8\">", "Phone>+420602123456", "AcceptSMSFrom>True", "SendEventsTo>False"}));
  // The phone elements are named from T1, so Phones[0] is never written as T0.
  EXPECT_EQ(xml.find("Phone name=\"T0\""), std::string::npos);
}

} // namespace
} // namespace kxtest
