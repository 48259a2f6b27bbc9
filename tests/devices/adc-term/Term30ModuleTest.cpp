// The 30-D3-82 terminal module without a frame: scores, the new image, the descriptor file's
// scales, the constraints, the configuration file.
#include "Term30Rig.h"

#include "controller/TReport.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSettingWord.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <QFile>
#include <QTemporaryDir>

#include <numeric>

namespace kxtest {
namespace {

using Term = VPluggedMemoryMap30__D3__82;

std::string TermHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

int TermWord(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct TermScoreCase {
  uint32_t type;
  int major, minor;
  int score;
  bool builds;
};

class TermScore : public ::testing::TestWithParam<TermScoreCase> {};

TEST_P(TermScore, ScoresAndBuildsOnlyVersionOneAndNewer)
{
  const TermScoreCase c = GetParam();
  Term30Rig rig;
  Term& term = rig.Term();
  EXPECT_EQ(term.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), false), c.score);
  EXPECT_EQ(term.Settings.StationName, nullptr);
  EXPECT_EQ(term.Match(c.type, std::string(1, '\0'), uint8_t(c.major), uint8_t(c.minor), true), c.score);
  EXPECT_EQ(term.Settings.StationName != nullptr, c.builds);
  if (c.builds) term.Teardown();
}

INSTANTIATE_TEST_SUITE_P(Table, TermScore,
                         ::testing::Values(TermScoreCase{Term::Type, 1, 0, 4000000, true},
                                           TermScoreCase{Term::Type, 1, 5, 4000000, true},
                                           TermScoreCase{Term::Type, 2, 0, 1001000, true},
                                           TermScoreCase{Term::Type, 0, 90, 999000, false},
                                           TermScoreCase{0x31D382, 1, 0, 0, false},
                                           TermScoreCase{0x30D383, 1, 0, 0, false}));

TEST(TermIdentity, TypeVersionAndModelName)
{
  Term30Rig rig;
  Term& term = rig.Term();
  EXPECT_EQ(term.DeviceType(0), 0x30D382u);
  EXPECT_EQ(term.DeviceType(1), kNoMoreTypes);
  EXPECT_EQ(term.DeviceVersion(Term::Type, 0), 0x0100);
  EXPECT_EQ(term.DeviceVersion(Term::Type, 1), kNoMoreVersions);
  EXPECT_EQ(term.DeviceVersion(0x31D382, 0), kNoMoreVersions);
  bool known = false;
  EXPECT_EQ(term.ModelName(Term::Type, "x", 0x0305, known), "KX Term");
  EXPECT_TRUE(known);
  EXPECT_EQ(term.ModelName(0x03D302, {}, 0x0105, known), "");
  EXPECT_FALSE(known);
}

// ---------------------------------------------------------------------------------------------
// The new image

TEST(TermNewImage, IsTheGoldenOneWithItsHeaderAndOptions)
{
  Term30Rig rig;
  ASSERT_EQ(rig.New(), 0);
  const std::vector<uint8_t> image = rig.Image();
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/30D382-new.hex", TermHexLines(image)));
  ASSERT_GT(image.size(), 64u + 181u);
  // 20 address words: the 19 string groups, then "eeOptions" right after the 64-byte header.
  EXPECT_EQ(TermWord(image, 0), 64 + 181);
  EXPECT_EQ(TermWord(image, 38), 64);
  EXPECT_EQ(image[40], 0x42);
  EXPECT_EQ(image[41], 0xA5);
  EXPECT_EQ(image[42], uint8_t(std::accumulate(image.begin(), image.begin() + 42, 1)));
  for (size_t a = 43; a < 62; ++a) EXPECT_EQ(image[a], 0) << a;
  EXPECT_EQ(size_t(image[62] << 8 | image[63]), image.size());
  // The option bytes: the validity period 169 at 130; the accept pass leaves each analog input's
  // low-middle level at -1 (offsets 99 to 116); everything else 0.
  for (size_t o = 0; o < 181; ++o) {
    const uint8_t expected = o == 66 ? 0xA9 : (o >= 99 && o <= 116 ? 0xFF : 0);
    EXPECT_EQ(image[64 + o], expected) << "option byte " << o;
  }
  // The groups follow in the order of their words, each an empty text (one zero per string).
  EXPECT_EQ(TermWord(image, 2), TermWord(image, 0) + 32);
  EXPECT_EQ(TermWord(image, 18), TermWord(image, 16) + 8);
  EXPECT_TRUE(rig.Term().Settings.AlwaysInternational->GetValue());
}

// The header is the 64 bytes up to and with the used-length word: a write lays all of it out last,
// and a read finds the used length at its end.
TEST(TermNewImage, TheWholeHeaderWaitsForTheWritesLastPass)
{
  Term30Rig rig;
  ASSERT_EQ(rig.New(), 0);
  VConfigByteArray& image = rig.controller->GetImage();
  EXPECT_EQ(image.HeaderLength, 64);
  ASSERT_TRUE(image.LayoutSettings(false, true));
  for (int a = 0; a < 64; ++a) EXPECT_EQ(image.GetShowingByte(a), 0) << "header byte " << a;
  EXPECT_NE(image.GetShowingByte(64 + 66), 0);  // the options are laid out in the first pass
}

TEST(TermNewImage, AVersionTwoDeviceGetsTheSameLayout)
{
  Term30Rig one, two;
  ASSERT_EQ(one.New(1, 0), 0);
  ASSERT_EQ(two.Term().Match(Term::Type, std::string(1, '\0'), 2, 0, true), 1001000);
  EXPECT_EQ(two.Image(), one.Image());
}

// ---------------------------------------------------------------------------------------------
// Scales

TEST(TermScales, WithoutTheFileTheBuiltInScalesHold)
{
  Term30Rig rig;
  ASSERT_EQ(rig.New(), 0);
  const auto& in = rig.Term().AnalogInputs;
  struct Expected {
    const char* unit;
    int decimals, low, high;
  };
  const Expected expected[] = {{" %", 0, 0, 100},  {" %", 0, 0, 100},  {" %", 0, 0, 100},
                               {" V", 0, 0, 32},   {" V", 0, 0, 32},   {" A", 1, 0, 32},
                               {" A", 1, 0, 32},   {" V", 0, 0, 32},   {" \xC2\xB0" "C", 0, 0, 200}};
  for (size_t i = 0; i < in.size(); ++i) {
    EXPECT_EQ(in[i].Scale.UnitUtf8, expected[i].unit) << i;
    EXPECT_EQ(in[i].Scale.Decimals, expected[i].decimals) << i;
    EXPECT_EQ(in[i].Scale.Low, expected[i].low) << i;
    EXPECT_EQ(in[i].Scale.High, expected[i].high) << i;
  }
  // Inputs 6 and 7 show amperes with one decimal: 0.0 to 32.0.
  EXPECT_EQ(in[5].Scale.ShownMax(), 320);
}

TEST(TermScales, AFileLineGivesItsInputUnitDecimalsAndRange)
{
  QTemporaryDir dir;
  {
    QFile file(dir.filePath("Cf30D382.cfg"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[Analog Inputs]\r\n4=\" bar\", 2, -1, 10\r\n");
  }
  Term30Rig rig({dir.path().toStdString()});
  ASSERT_EQ(rig.New(), 0);
  Term& term = rig.Term();
  const TAnalogScale& bar = term.AnalogInputs[4].Scale;
  EXPECT_EQ(bar.UnitUtf8, " bar");
  EXPECT_EQ(bar.Decimals, 2);
  EXPECT_EQ(bar.ShownMin(), -100);
  EXPECT_EQ(bar.ShownMax(), 1000);
  EXPECT_EQ(term.AnalogInputs[3].Scale.UnitUtf8, " V");
  // The levels in the file read on that scale: the raw range's low end is -1.00 bar.
  term.AnalogInputs[4].WordLevelMH->SetValue(0x8000);
  rig.Accept();
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("<Level2>-1.00 bar</Level2>"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Constraints

TEST(TermConstraints, MaskedBitsPhonesAndPin)
{
  Term30Rig rig;
  ASSERT_EQ(rig.New(), 0);
  TOlderSettings& s = rig.Term().Settings;
  s.OptionsA.Byte->LoadValue(0xFF);
  s.OptionsB.Byte->LoadValue(0xFF);
  s.PIN->SetValue("12ab34567890");
  bool error = false;
  s.Phones[2].Number->SetValue(TelNumPduTextToBytes("+420602123456", error));
  ASSERT_FALSE(error);
  s.Accept.Byte->LoadValue(0xFF);
  s.Events.Byte->LoadValue(0xFF);
  rig.Accept();
  EXPECT_EQ(s.OptionsA.Byte->GetValue(), 0xBC);
  EXPECT_EQ(s.OptionsB.Byte->GetValue(), 0x80);
  EXPECT_EQ(s.PIN->GetBytes(), "1234567890");
  // Only T3 has a number: the other phones' bits go.
  EXPECT_EQ(s.Accept.Byte->GetValue(), 0x04);
  EXPECT_EQ(s.Events.Byte->GetValue(), 0x04);
  s.Phones[2].Number->SetValue("");
  rig.Accept();
  EXPECT_EQ(s.Accept.Byte->GetValue(), 0);
  EXPECT_EQ(s.Events.Byte->GetValue(), 0);
}

TEST(TermConstraints, NamesLoseReservedWordsAndOutputWordsStayApart)
{
  Term30Rig rig;
  ASSERT_EQ(rig.New(), 0);
  Term& term = rig.Term();
  term.Inputs[31].Name->SetValue("stavDoor");
  term.Outputs[0].Name->SetValue("PUMP");
  rig.Accept();
  // The name typed stays; the accepted one it begins with moves.
  term.Outputs[1].Name->SetValue("PUMPA");
  term.Outputs[2].StateL->SetValue("ON X");
  term.AnalogInputs[8].Name->SetValue("backTemp 1");
  rig.Accept();
  EXPECT_EQ(term.Inputs[31].Name->GetBytes(), "Door");
  EXPECT_EQ(term.Outputs[1].Name->GetBytes(), "PUMPA");
  EXPECT_NE(term.Outputs[0].Name->GetBytes(), "PUMP");
  EXPECT_EQ(term.Outputs[2].StateL->GetBytes(), "ONX");
  EXPECT_EQ(term.AnalogInputs[8].Name->GetBytes(), "Temp1");
}

// ---------------------------------------------------------------------------------------------
// The configuration file

std::string ChangedTermXml(Term30Rig& rig)
{
  EXPECT_EQ(rig.New(), 0);
  Term& term = rig.Term();
  TOlderSettings& s = term.Settings;
  s.StationName->SetValue("Well 3");
  s.PIN->SetValue("4321");
  s.OptionsA.Byte->LoadValue(0x84);
  s.ValidityPeriod->LoadValue(167);
  bool error = false;
  s.Phones[0].Number->SetValue(TelNumPduTextToBytes("+420602123456", error));
  s.Phones[7].Number->SetValue(TelNumPduTextToBytes("+46701234567", error));
  s.Accept.Byte->LoadValue(0x81);
  s.Events.Byte->LoadValue(0x80);
  term.MsgSwitchOff->SetValue("Off");
  term.Inputs[31].Name->SetValue("Gate");
  term.Inputs[31].MessHL->SetValue("Gate closed");
  term.DinHL.Bytes[3].Byte->LoadValue(0x80);
  term.DinInvert.Bytes[0].Byte->LoadValue(0x01);
  term.Outputs[7].Name->SetValue("Horn");
  term.Outputs[7].PulseLength->LoadValue(25);
  term.DoutNegate.Bytes[0].Byte->LoadValue(0x80);
  term.AnalogInputs[8].Name->SetValue("Temp");
  term.AnalogInputs[8].StateM->SetValue("ok");
  term.AnalogInputs[8].WordLevelLM->SetValue(0);
  term.AnalogInputs[8].WordHystLM->SetValue(328);
  // Levels on the edit's grid of whole degrees (150 and 1 degree of 0..200), which the file keeps.
  term.AnalogInputs[8].WordLevelMH->SetValue(16383);
  term.AinNegate.Bytes[1].Byte->LoadValue(0x01);
  term.AinMH.Bytes[1].Byte->LoadValue(0x01);
  s.AlwaysInternational->LoadValue(false);
  rig.Accept();
  return rig.SaveXml();
}

TEST(TermXml, RoundTripGivesTheSameDocumentAndImage)
{
  Term30Rig first;
  const std::string xml = ChangedTermXml(first);
  const std::vector<uint8_t> image = first.Image();
  Term30Rig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.SaveXml(), xml);
  EXPECT_EQ(second.Image(), image);
  Term& term = second.Term();
  EXPECT_EQ(term.Outputs[7].PulseLength->GetValue(), 25);
  EXPECT_EQ(term.AnalogInputs[8].WordLevelMH->GetValue(), 16383);
  EXPECT_FALSE(term.Settings.AlwaysInternational->GetValue());
}

TEST(TermXml, ElementsNameRowsAsTheUnitDoes)
{
  Term30Rig rig;
  const std::string xml = ChangedTermXml(rig);
  for (const char* part :
       {"<Phone>+420602123456</Phone>", "<User name=\"T7\">", "<DigitalInput name=\"32\">",
        "<DigitalOutput name=\"8\">", "<AnalogInput name=\"9\">", "<ImpulseLength>2.5</ImpulseLength>",
        "<ValidityPeriod>1</ValidityPeriod>", "<MsgOnSwitchOff>Off</MsgOnSwitchOff>",
        "<AllPhonesInternational>False</AllPhonesInternational>", "<SendAlwaysToT0>True</SendAlwaysToT0>",
        "<EnableDataCalls>True</EnableDataCalls>"})
    EXPECT_NE(xml.find(part), std::string::npos) << part;
  EXPECT_EQ(xml.find("<User name=\"T8\">"), std::string::npos);
  // Each element list in the order of the stored files.
  const auto before = [&](const char* a, const char* b) { return xml.find(a) < xml.find(b); };
  EXPECT_TRUE(before("<UseDeviceCode>", "<ValidityPeriod>"));
  EXPECT_TRUE(before("<InitStrings>", "<AllPhonesInternational>"));
  EXPECT_TRUE(before("<AllPhonesInternational>", "<DigitalInputs>"));
  EXPECT_TRUE(before("<DigitalOutputs>", "<AnalogInputs>"));
  EXPECT_TRUE(before("<AnalogInputs>", "<PhoneNumbers>"));
  const size_t analog = xml.find("<AnalogInput name=\"9\">");
  const auto inAnalog = [&](const char* a, const char* b) { return xml.find(a, analog) < xml.find(b, analog); };
  EXPECT_TRUE(inAnalog("<TextOnTransitionHM", "<ValueInState"));
  EXPECT_TRUE(inAnalog("<Hyst2", "<StateH"));
  EXPECT_TRUE(inAnalog("<StateH", "</AnalogInput>"));
  // Phone T1 is the element named "T0".
  EXPECT_TRUE(before("<User name=\"T0\">", "<Phone>+420602123456</Phone>"));
  EXPECT_TRUE(before("<Phone>+420602123456</Phone>", "<User name=\"T1\">"));
}

TEST(TermXml, AValueThatDoesNotReadKeepsTheSettingAndLoadsTheRest)
{
  Term30Rig rig;
  std::string xml = ChangedTermXml(rig);
  const size_t at = xml.find("<ImpulseLength>2.5</ImpulseLength>");
  ASSERT_NE(at, std::string::npos);
  xml.replace(at, 34, "<ImpulseLength>slow</ImpulseLength>");
  Term30Rig second;
  ASSERT_TRUE(second.LoadXml(xml));
  EXPECT_EQ(second.Term().Outputs[7].PulseLength->GetValue(), 0);
  EXPECT_EQ(second.Term().Outputs[7].Name->GetBytes(), "Horn");
}

// An .eep file whose layout does not match its check sum: the settings are taken as the file holds
// them, and the load says so of the file (no box of a device's errors), with what the next save does
// about it.
TEST(TermEep, AFileWithADamagedByteIsToldAsTheFilesAndTaken)
{
  Term30Rig first;
  ChangedTermXml(first);
  std::string eep = first.SaveEep();
  const std::vector<uint8_t> image = first.Image();
  const size_t data = eep.size() - image.size();
  // The layout's words come first, then their check sum: one plus the sum of the bytes before it.
  size_t sum = 0;
  unsigned total = 1;
  for (size_t k = 0; k < 64 && k < image.size(); ++k) {
    if (k > 0 && k % 2 == 0 && image[k] == uint8_t(total)) {
      sum = k;
      break;
    }
    total += image[k];
  }
  ASSERT_NE(sum, 0u);
  eep[data + sum] = char(image[sum] ^ 0x01);
  Term30Rig second;
  ASSERT_TRUE(second.LoadEep(eep));
  EXPECT_EQ(second.Term().Outputs[7].Name->GetBytes(), "Horn");
  // Told of the file, among the load's changes; no box speaks of a device.
  EXPECT_EQ(second.controller->LoadChanges(), std::vector<std::string>{"WarningReadingEepFile"});
  EXPECT_EQ(second.window.appBoxes, std::vector<std::string>{});
  EXPECT_TRUE(second.controller->LoadProblems().empty());
  // Saved again, the file is whole: it loads with nothing to tell.
  const std::string again = second.SaveEep();
  Term30Rig third;
  ASSERT_TRUE(third.LoadEep(again));
  EXPECT_TRUE(third.controller->LoadChanges().empty());
  EXPECT_EQ(third.Image(), image);
}

// ---------------------------------------------------------------------------------------------
// The report

// The report a configuration of the module writes is a real page of the terminal's own settings,
// with its texts escaped and its PIN masked.
TEST(TermReport, ANewConfigurationsDocumentMakesARealReport)
{
  TempSettings settings;
  LanguageState state;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  Term30Rig rig;
  const std::string xml = ChangedTermXml(rig);
  rig.Term().Inputs[0].Name->SetValue("Door");
  rig.Term().Inputs[0].MessLH->SetValue("Door <open>");
  rig.Accept();
  rig.controller->UpdateXml();
  ASSERT_NE(rig.Term().Report, nullptr);
  std::vector<std::string> lines;
  EXPECT_TRUE(rig.Term().Report->Generate(rig.controller->GetXml(), lines, language));
  const std::string page = ReportText(lines);
  EXPECT_TRUE(MatchesGolden(OlderFixturesDir() + "/30D382-new.html", page));
  EXPECT_EQ(page.find("Generator Report"), std::string::npos);
  EXPECT_NE(page.find("<h2>Digital inputs</h2>"), std::string::npos);
  EXPECT_NE(page.find("Door &lt;open&gt;"), std::string::npos);
  EXPECT_EQ(page.find("Door <open>"), std::string::npos);
  EXPECT_EQ(page.find("4321"), std::string::npos);
  // The terminal's own settings: its station name, phones T1..T8, inputs, outputs and analog inputs,
  // and no section of another type of unit.
  for (const char* shown : {"<td class=\"param_value\">Well 3</td>", ">+420602123456<", ">+46701234567<",
                            "rowspan=\"2\">T1<", "rowspan=\"2\">T8<", ">Gate closed<", ">Horn<", ">2.5 s<",
                            ">Temp<", "<h2>Analog inputs</h2>", "<h2>Phone book</h2>", ">Off<"})
    EXPECT_NE(page.find(shown), std::string::npos) << shown;
  for (const char* absent : {"Timed services", "Temperature check", "Credit check", "rowspan=\"2\">T0<"})
    EXPECT_EQ(page.find(absent), std::string::npos) << absent;
}

} // namespace
} // namespace kxtest
