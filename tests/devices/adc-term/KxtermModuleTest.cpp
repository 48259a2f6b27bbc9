// The terminals 31/32/33-D3-82 without a frame: scores, what the type and the major choose, the
// event tables, new images, the constraints of the settings, XML round trips.
#include "Term31Rig.h"

#include "controller/TReport.h"
#include "devices/adc-term/TReport_31D382_02_00.h"
#include "foundation/HexText.h"
#include "foundation/XmlUtils.h"
#include "model/VSVBA_TelNum.h"
#include "foundation/ZelLanguage.h"
#include "support/GoldenFile.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "support/TestPaths.h"

#include <numeric>

namespace kxtest {
namespace {

using Kxterm = VPluggedMemoryMap31__D3__82;

// Cuts the image into rows of 32 bytes, the form the golden files are compared in. A size that is
// no multiple of 32 ends in a shorter row: 143 bytes give four full rows and one of 15.
std::string KxtermHexLines(const std::vector<uint8_t>& bytes)
{
  std::string text;
  for (size_t a = 0; a < bytes.size(); a += 32)
    text += BufferToHex(bytes.data() + a, std::min<size_t>(32, bytes.size() - a)) + "\n";
  return text;
}

// Reads an address word low byte first: 40 00 gives 64, 8F 00 gives 143. Nothing checks the range,
// so the caller keeps at + 1 inside the image. The used length in bytes 62-63 stands high byte
// first and must not be read with this.
int KxtermWord(const std::vector<uint8_t>& b, size_t at) { return b[at] | b[at + 1] << 8; }

// ---------------------------------------------------------------------------------------------
// Identity and scores

struct KxtermScoreCase {
  uint32_t type;
  int major, minor;
  // 0 means the module refuses the type; then nothing may be built.
  int score;
};

class KxtermScore : public ::testing::TestWithParam<KxtermScoreCase> {};

// Calls Match twice on one module: with false as the last argument it may only score, with true it
// also builds. Both calls must give the same score, and Teardown must undo what the second one
// built.
TEST_P(KxtermScore, ScoresByMajorAndBuildsEveryListedType)
{
  const KxtermScoreCase c = GetParam();
  Term31Rig rig;
  Kxterm& m = rig.Module();
  EXPECT_EQ(m.Match(c.type, {}, uint8_t(c.major), uint8_t(c.minor), false), c.score);
  // Scoring alone leaves the module empty; a built type here would mean that asking for a score
  // has side effects.
  EXPECT_EQ(m.BuiltType, 0u);
  EXPECT_EQ(m.Match(c.type, {}, uint8_t(c.major), uint8_t(c.minor), true), c.score);
  // A refused type stays unbuilt even when building was asked for, so there is nothing to tear
  // down and the case ends here.
  if (c.score == 0) {
    EXPECT_EQ(m.BuiltType, 0u);
    EXPECT_EQ(m.Settings.StationName, nullptr);
    return;
  }
  EXPECT_EQ(m.BuiltType, c.type);
  EXPECT_EQ(m.BuiltMajor, c.major);
  EXPECT_NE(m.Settings.StationName, nullptr);
  m.Teardown();
  // The setting pointers go back to null and the event list is emptied, the state a refused type
  // leaves as well.
  EXPECT_EQ(m.Settings.StationName, nullptr);
  EXPECT_TRUE(m.Events.empty());
}

// A listed major scores 4000000 whatever the minor, as 1.10 and 3.5 show. The other scores fit
// 1000000 plus or minus the listed version nearest to the one asked for, taken as major * 1000 +
// minor: added for a newer device, subtracted for an older one. So 31-D3-82 4.0 gives 1000000 +
// 3000, 0.90 gives 1000000 - 1007, and 33-D3-82 2.0 gives 1000000 - 3000.
INSTANTIATE_TEST_SUITE_P(Table, KxtermScore,
                         ::testing::Values(KxtermScoreCase{Kxterm::Type31, 1, 7, 4000000},
                                           KxtermScoreCase{Kxterm::Type31, 1, 10, 4000000},
                                           KxtermScoreCase{Kxterm::Type31, 2, 0, 4000000},
                                           KxtermScoreCase{Kxterm::Type31, 3, 5, 4000000},
                                           KxtermScoreCase{Kxterm::Type31, 4, 0, 1003000},
                                           // Older than any listed version: it builds all the same.
                                           KxtermScoreCase{Kxterm::Type31, 0, 90, 998993},
                                           KxtermScoreCase{Kxterm::Type32, 2, 0, 4000000},
                                           KxtermScoreCase{Kxterm::Type32, 1, 0, 998000},
                                           KxtermScoreCase{Kxterm::Type32, 3, 0, 1002000},
                                           KxtermScoreCase{Kxterm::Type33, 3, 0, 4000000},
                                           KxtermScoreCase{Kxterm::Type33, 2, 0, 997000},
                                           KxtermScoreCase{0x30D382, 1, 5, 0},
                                           KxtermScoreCase{0x34D382, 3, 0, 0}));

// The lists are walked by index until an end mark comes back; an index below zero or past the end,
// or a type the module does not know, must give that mark. Versions are packed with the major in
// the high byte: 0x0107 is 1.7.
TEST(KxtermIdentity, TypesVersionsAndModelNames)
{
  Term31Rig rig;
  Kxterm& m = rig.Module();
  EXPECT_EQ(m.DeviceType(0), Kxterm::Type31);
  EXPECT_EQ(m.DeviceType(1), Kxterm::Type32);
  EXPECT_EQ(m.DeviceType(2), Kxterm::Type33);
  EXPECT_EQ(m.DeviceType(3), kNoMoreTypes);
  EXPECT_EQ(m.DeviceType(-1), kNoMoreTypes);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type31, 0), 0x0107);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type31, 2), 0x0300);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type31, 3), kNoMoreVersions);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type32, 0), 0x0200);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type32, 1), kNoMoreVersions);
  EXPECT_EQ(m.DeviceVersion(Kxterm::Type33, 0), 0x0300);
  EXPECT_EQ(m.DeviceVersion(0x30D382, 0), kNoMoreVersions);
  bool known = false;
  // Version 9.0 is not listed, yet the name is found: the type decides it.
  EXPECT_EQ(m.ModelName(Kxterm::Type31, "x", 0x0900, known), "KXTERM Simple");
  EXPECT_TRUE(known);
  EXPECT_EQ(m.ModelName(Kxterm::Type32, {}, 0, known), "KXTERM QIL");
  EXPECT_EQ(m.ModelName(Kxterm::Type33, {}, 0, known), "KXTERM WUJ");
  EXPECT_TRUE(known);
  EXPECT_EQ(m.ModelName(0x30D382, {}, 0x0105, known), "");
  // The flag was true from the calls before, so this shows that an unknown type clears it and does
  // not just leave it alone.
  EXPECT_FALSE(known);
}

// ---------------------------------------------------------------------------------------------
// What the type and the major choose

struct KxtermShapeCase {
  uint32_t type;
  int major, minor;
  int words;  // address words in "pointers"
  uint8_t second;  // second signature byte
  const char* report;
  bool gprs;
  int shown;  // shown events; 0 without the table
  const char* golden;  // new image; none for versions no device lists
};

class KxtermShape : public ::testing::TestWithParam<KxtermShapeCase> {};

// Checks one built version from the bytes up: the header and option bytes of the image, then the
// report object, the GPRS field and the events, and last the XML tree, which must have the same
// optional parts as the module.
TEST_P(KxtermShape, TheHeaderIs64BytesAndTheMajorChoosesTheParts)
{
  const KxtermShapeCase c = GetParam();
  Term31Rig rig;
  // The program offers only the listed versions as new configurations and refuses older devices;
  // the module builds the others when asked.
  if (c.golden) ASSERT_EQ(rig.New(c.type, c.major, c.minor), 0);
  else ASSERT_GT(rig.Module().Match(c.type, {}, uint8_t(c.major), uint8_t(c.minor), true), 0);
  Kxterm& m = rig.Module();
  const std::vector<uint8_t> image = rig.Image();
  if (c.golden) {
    EXPECT_TRUE(MatchesGolden(TerminalFixturesDir() + "/" + c.golden, KxtermHexLines(image)));
  }

  // pointers: the words, 17 and the version's byte, the check byte; the reserved run up to the
  // used length in bytes 62-63 (high byte first); eeOptions from 64.
  const size_t w = size_t(c.words) * 2;
  // The order of the address words is not the order of the data: the last word points to 64, the
  // first block after the header, while the first word points behind that block.
  EXPECT_EQ(KxtermWord(image, w - 2), 64) << "eeOptions comes last";
  EXPECT_EQ(image[w], 0x17);
  EXPECT_EQ(image[w + 1], c.second);
  // The check byte is 1 plus the sum of the bytes before it, cut to eight bits. The sum takes in
  // the address words and both signature bytes, so moving a block or changing the version changes
  // it too.
  EXPECT_EQ(image[w + 2], uint8_t(std::accumulate(image.begin(), image.begin() + long(w + 2), 1)));
  // One address word less is made up by two more reserved bytes: 14 + 3 + 45 + 2 and 16 + 3 + 43 +
  // 2 both give 64. That keeps eeOptions at the same place in each major.
  EXPECT_EQ(w + 3 + (c.major == 1 ? 45 : 43) + 2, 64u);
  for (size_t a = w + 3; a < 62; ++a) EXPECT_EQ(image[a], 0) << a;
  EXPECT_EQ(image[62] << 8 | image[63], int(image.size()));
  // 64 reserved bytes, then the option bytes: only the validity period (3 days) is set.
  for (size_t a = 64; a < 64 + 79; ++a) EXPECT_EQ(image[a], a == 64 + 66 ? 169 : 0) << "eeOptions byte " << a - 64;
  // 64 + 79 = 143 is the first address behind the option bytes.
  EXPECT_EQ(KxtermWord(image, 0), 64 + 79) << "the output names follow eeOptions";

  ASSERT_NE(m.Report, nullptr);
  EXPECT_EQ(m.Report->ClassName(), c.report);
  // One report class serves several majors, so its name does not tell whether it was made for the
  // right one; the major it holds does. For a report of another class the cast gives null and the
  // check is skipped.
  if (auto* v2 = dynamic_cast<TReport_31D382_02_00*>(m.Report)) {
    EXPECT_EQ(v2->Major(), c.major);
  }
  // GprsApn is null in a version without GPRS, so code that works on several versions has to test
  // it before use.
  EXPECT_EQ(m.GprsApn != nullptr, c.gprs);
  EXPECT_EQ(int(m.ShownEvents().size()), c.shown);

  VZelXmlNode& xml = rig.controller->GetXml();
  EXPECT_EQ(xml.FindPath("configuration/General/GprsEnable", false) != nullptr, c.gprs);
  EXPECT_EQ(xml.FindPath("configuration/General/InitStrings/GprsApn", false) != nullptr, c.gprs);
  // In major 1 the choice of events sits with each phone; the versions with an event table have
  // the SendEvents list instead, checked next.
  EXPECT_EQ(xml.FindPath("configuration/PhoneNumbers/User/SendEventsTo", false) != nullptr, c.major == 1);
  VZelXmlNode* events = xml.FindPath("configuration/SendEvents", false);
  ASSERT_EQ(events != nullptr, c.shown > 0);
  if (events) {
    // The list holds codes 0x00 to 0x84, hidden ones included: 0x84 is 132, so 133 children, and a
    // child's index is its code.
    ASSERT_EQ(events->GetChildCount(), 133);
    // The event bytes end the image, one per code.
    EXPECT_EQ(KxtermWord(image, w - 4), int(image.size()) - 133);
  }
}

// Major 1 outranks the type: a 32-D3-82 1.0 gets the short header, the 31-D3-82 report and no
// events. Signature byte and GPRS are separate choices: 0.90 shares 0xE6 with majors 3 and 4 but
// has no GPRS. The number of shown events follows the type: 27, 19 or 21.
INSTANTIATE_TEST_SUITE_P(
    Table, KxtermShape,
    ::testing::Values(KxtermShapeCase{Kxterm::Type31, 1, 7, 7, 0x05, "TReport_31D382_01_10", false, 0, "31D382-0107.hex"},
                      KxtermShapeCase{Kxterm::Type31, 2, 0, 8, 0x25, "TReport_31D382_02_00", false, 27, "31D382-0200.hex"},
                      KxtermShapeCase{Kxterm::Type31, 3, 0, 8, 0xE6, "TReport_31D382_02_00", true, 27, "31D382-0300.hex"},
                      KxtermShapeCase{Kxterm::Type32, 2, 0, 8, 0x25, "TReport_32D382_02_00", false, 19, "32D382-0200.hex"},
                      KxtermShapeCase{Kxterm::Type33, 3, 0, 8, 0xE6, "TReport_31D382_02_00", true, 21, "33D382-0300.hex"},
                      KxtermShapeCase{Kxterm::Type32, 1, 0, 7, 0x05, "TReport_31D382_01_10", false, 0, nullptr},
                      KxtermShapeCase{Kxterm::Type33, 2, 0, 8, 0x25, "TReport_31D382_02_00", false, 21, nullptr},
                      KxtermShapeCase{Kxterm::Type31, 0, 90, 8, 0xE6, "TReport_31D382_02_00", false, 27, nullptr},
                      KxtermShapeCase{Kxterm::Type31, 4, 0, 8, 0xE6, "TReport_31D382_02_00", true, 27, nullptr}));

// ---------------------------------------------------------------------------------------------
// Event tables

std::vector<std::string> ShownTexts(const Kxterm& m)
{
  // Gives each shown event as its code in two hex digits, a blank and its name, in the order of
  // ShownEvents, so that one comparison covers code, text and position.
  std::vector<std::string> texts;
  for (int i : m.ShownEvents()) {
    const uint8_t code = m.Events[size_t(i)].code;
    texts.push_back(BufferToHex(&code, 1) + " " + m.Events[size_t(i)].text);
  }
  return texts;
}

TEST(KxtermEvents, The32D382NamesItsOwnEventsAndSharesThePowerOnes)
{
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type32, 2, 0), 0);
  const Kxterm& m = rig.Module();
  ASSERT_EQ(m.Events.size(), 133u);
  const std::vector<std::string> texts = ShownTexts(m);
  // 14 events of its own, 0x20 to 0x2D, and the five from 0x80 to 0x84 make 19; this is why index
  // 13 is 2D and index 14 already 80.
  ASSERT_EQ(texts.size(), 19u);
  EXPECT_EQ(texts.front(), "20 Evt20");
  EXPECT_EQ(texts[13], "2D Evt2D");
  EXPECT_EQ(texts[14], "80 Main power OK");
  EXPECT_EQ(texts.back(), "84 Low credit on SIM card has been detected!");
  EXPECT_EQ(m.Events[0x20].visibility, 3);
  EXPECT_EQ(m.Events[0x21].visibility, 1);
  // Visibility 0 hides an event. 0x2E is the first code past the type's own events, yet it keeps
  // its place in the table.
  EXPECT_EQ(m.Events[0x2E].visibility, 0);
  EXPECT_EQ(m.Events[0x81].visibility, 2);
}

TEST(KxtermEvents, TheTypeAloneChoosesTheTable)
{
  // The table can be had without a module, from the type alone; no version is passed.
  const std::vector<TTerminalEvent> t31 = Kxterm::EventTable(Kxterm::Type31);
  EXPECT_EQ(t31[0x27].text, "End of long \"no block\" state");
  EXPECT_EQ(t31[0x34].visibility, 2);
  // 0x35 is the last of the 22 own events from 0x20 on; with the five from 0x80 they make the 27
  // shown for this type.
  EXPECT_EQ(t31[0x36].visibility, 0);
  // A 33-D3-82 built with major 2 keeps its own column.
  Term31Rig rig;
  // 2.0 is not listed for this type, so the module is built through Match and not through New.
  ASSERT_EQ(rig.Module().Match(Kxterm::Type33, {}, 2, 0, true), 997000);
  const std::vector<std::string> texts = ShownTexts(rig.Module());
  // 21 is the type's own count, 0x20 to 0x2F and 0x80 to 0x84; the 31-D3-82 of the same major
  // shows 27.
  ASSERT_EQ(texts.size(), 21u);
  EXPECT_EQ(texts[15], "2F Evt2F");
  // The child is taken by its code, 0x2E. The XML holds visibility as a word, and hidden events
  // such as code 0 stand there as "none".
  VZelXmlNode* first = rig.controller->GetXml().FindPath("configuration/SendEvents", false)->GetChild(0x2E);
  EXPECT_EQ(first->GetAttributeW("code", u""), u"2E");
  EXPECT_EQ(first->GetAttributeW("visible", u""), u"error");
  EXPECT_EQ(rig.controller->GetXml().FindPath("configuration/SendEvents", false)->GetChild(0)->GetAttributeW("visible", u""),
            u"none");
}

TEST(KxtermEvents, ScrollPositionPShowsShownEventsPToPPlus7)
{
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type31, 2, 0), 0);
  const Kxterm& m = rig.Module();
  const std::vector<int> shown = m.ShownEvents();
  ASSERT_EQ(shown.size(), 27u);
  // 19 is the last position that fills all eight rows: 19 + 7 = 26 is the last index of 27 shown
  // events.
  for (int p : {0, 5, 19}) {
    const auto rows = m.EventsInRows(p);
    for (int r = 0; r < 8; ++r) EXPECT_EQ(rows[size_t(r)], shown[size_t(p + r)]) << p << " " << r;
  }
  EXPECT_EQ(m.EventsInRows(0)[0], 0x20);
  EXPECT_EQ(m.EventsInRows(19)[7], 0x84);
  // From position 22 five events are left, in rows 0 to 4; the rows behind them hold -1, which
  // must not be used as an index into Events.
  EXPECT_EQ(m.EventsInRows(22)[5], -1);
}

// ---------------------------------------------------------------------------------------------
// Constraints

TEST(KxtermConstraints, WhatTheDeviceCannotTakeIsCorrected)
{
  // Loads values that break the rules, accepts, and reads back what is left. The corrections are
  // made on the settings themselves, so the image and the XML get the corrected values.
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type31, 1, 7), 0);
  Kxterm& m = rig.Module();
  TOlderSettings& s = m.Settings;
  bool error = false;
  // Index 2 is T3, whose bit in the phone masks is 1 << 2 = 0x04.
  s.Phones[2].Number->SetValue(TelNumOpenTextToBytes("+420602123456", error));
  s.Accept.Byte->LoadValue(0xFF);
  s.Events.Byte->LoadValue(0xFF);
  s.OptionsA.Byte->LoadValue(0xFF);
  s.OptionsB.Byte->LoadValue(0xFF);
  s.PIN->SetValue("12ab34");
  s.StationName->SetValue("Pump\x01 {7}");
  s.Outputs[0].Name->SetValue("STAVPUMP");
  s.Outputs[1].StateL->SetValue("Zap-nuto");
  rig.Accept();
  // Only T3 has a number: every other phone loses its bits.
  EXPECT_EQ(s.Accept.Byte->GetValue(), 0x04);
  EXPECT_EQ(s.Events.Byte->GetValue(), 0x04);
  // Bits 2 and 7 are left of 0xFF, which makes 0x84; bit 0, the GPRS mode, is cleared because
  // major 1 has none.
  EXPECT_EQ(s.OptionsA.Byte->GetValue(), 0x84);
  EXPECT_EQ(s.OptionsB.Byte->GetValue(), 0x80);
  // Characters that do not fit are dropped and the rest closes up; the value is not refused as a
  // whole. The PIN keeps its digits, the station name loses the control character and the braces,
  // and an output name loses a leading STAV.
  EXPECT_EQ(s.PIN->GetBytes(), "1234");
  EXPECT_EQ(s.Outputs[1].StateL->GetBytes(), "Zapnuto");
  EXPECT_EQ(s.StationName->GetBytes(), "Pump 7");
  EXPECT_EQ(s.Outputs[0].Name->GetBytes(), "PUMP");
}

TEST(KxtermConstraints, FromMajor3TheGprsBitIsFreeAndTheApnPlain)
{
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type33, 3, 0), 0);
  Kxterm& m = rig.Module();
  m.Settings.OptionsA.Byte->LoadValue(0xFF);
  // The length must be given: a plain literal would end at the zero byte and set "inter". With 9
  // the zero byte reaches the field, and accepting has to take it out.
  m.GprsApn->SetValue(std::string("inter\0net", 9));
  rig.Accept();
  // 0x84 as in major 1, plus bit 0.
  EXPECT_EQ(m.Settings.OptionsA.Byte->GetValue(), 0x85);
  EXPECT_EQ(m.GprsApn->GetBytes(), "internet");
}

// ---------------------------------------------------------------------------------------------
// XML

struct KxtermXmlCase {
  uint32_t type;
  int major, minor;
};

class KxtermXml : public ::testing::TestWithParam<KxtermXmlCase> {};

// Sets values away from their defaults, saves, loads the text into a fresh rig and compares image
// and text. A setting that is missing from the XML, or read into the wrong field, shows as a
// differing byte.
TEST_P(KxtermXml, ASavedConfigurationLoadsBackToTheSameImage)
{
  const KxtermXmlCase c = GetParam();
  std::string saved;
  std::vector<uint8_t> image;
  {
    // This rig ends with the block, so the second one has nothing but the saved text to go by.
    Term31Rig rig;
    ASSERT_EQ(rig.New(c.type, c.major, c.minor), 0);
    Kxterm& m = rig.Module();
    TOlderSettings& s = m.Settings;
    bool error = false;
    s.StationName->SetValue("Tram <depot> & \"yard\"");
    s.PIN->SetValue("2468");
    m.Language->SetValue("enu");
    if (m.GprsApn) m.GprsApn->SetValue("internet.t-mobile");
    s.OptionsA.Byte->LoadValue(0x85);
    s.OptionsB.Byte->LoadValue(0x80);
    s.ValidityPeriod->LoadValue(173);
    // All eight phones get a number, as accepting clears the mask bits of phones without one and
    // 0x5A would shrink. Each text carries its index, so exchanged phones or outputs show.
    for (int i = 0; i < 8; ++i) {
      s.Phones[size_t(i)].Number->SetValue(TelNumOpenTextToBytes("+42060200000" + std::to_string(i), error));
      s.Outputs[size_t(i)].Name->SetValue("OUT" + std::to_string(i));
      s.Outputs[size_t(i)].StateL->SetValue("OFF");
      s.Outputs[size_t(i)].StateH->SetValue("ON");
      s.Outputs[size_t(i)].Pulse->SetValue("PULSE" + std::to_string(i));
      m.Settings.Outputs[size_t(i)].PulseLength->LoadValue(uint8_t(5 + i));
    }
    s.Accept.Byte->LoadValue(0x5A);
    // From major 2 on the events go by the event table; the old byte lives in the image only.
    if (c.major == 1) s.Events.Byte->LoadValue(0xA5);
    // The two masks are each other's complement, so mixing them up changes the image.
    s.DoutMention.Byte->LoadValue(0x0F);
    s.DoutNegate.Byte->LoadValue(0xF0);
    // The product is cut to a byte: code 0x84 gives 132 * 7 = 924, stored as 0x9C. As 7 is odd, no
    // two of the 133 codes share a value, and a list shifted by one entry shows.
    for (TTerminalEvent& e : m.Events) e.sendTo.Byte->LoadValue(uint8_t(e.code * 7));
    // Accept comes before the image and the text are taken, so both hold corrected values;
    // otherwise a correction made in between could pass for a loss in the XML.
    rig.Accept();
    image = rig.Image();
    saved = rig.SaveXml();
  }
  Term31Rig back;
  // No New before this: type and version have to come out of the text.
  ASSERT_TRUE(back.LoadXml(saved));
  EXPECT_EQ(back.Module().BuiltType, c.type);
  const std::vector<uint8_t> again = back.Image();
  // Stops on a different size, as the loop below would read past the end of the shorter image.
  ASSERT_EQ(again.size(), image.size());
  for (size_t a = 0; a < image.size(); ++a) EXPECT_EQ(again[a], image[a]) << "byte " << a;
  // Saving again must give the same text, which also covers what the image does not hold.
  EXPECT_EQ(back.SaveXml(), saved);
}

INSTANTIATE_TEST_SUITE_P(Majors, KxtermXml,
                         ::testing::Values(KxtermXmlCase{Kxterm::Type31, 1, 7}, KxtermXmlCase{Kxterm::Type31, 2, 0},
                                           KxtermXmlCase{Kxterm::Type32, 2, 0}, KxtermXmlCase{Kxterm::Type33, 3, 0}));

TEST(KxtermXmlForm, TheElementsStandInBuildOrderWithTheirKeys)
{
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type33, 3, 0), 0);
  VZelXmlNode& xml = rig.controller->GetXml();
  VZelXmlNode* general = xml.FindPath("configuration/General", false);
  ASSERT_NE(general, nullptr);
  std::vector<std::string> names;
  for (int i = 0; i < general->GetChildCount(); ++i) names.push_back(general->GetChild(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"GprsEnable", "SendStateToT0", "DataCallsEnable", "AuthenticationByPIN",
                                             "ValidityPeriod", "InitStrings", "AllPhonesInternational"}));
  // Children count from 0, names from 1: child 7 is output "8". Phones have a T before the number.
  VZelXmlNode* out = xml.FindPath("configuration/DigitalOutputs", false)->GetChild(7);
  EXPECT_EQ(out->GetAttributeW("name", u""), u"8");
  names.clear();
  for (int i = 0; i < out->GetChildCount(); ++i) names.push_back(out->GetChild(i)->GetName());
  EXPECT_EQ(names, (std::vector<std::string>{"Name", "StateL", "StateH", "Impulse", "InStateMessage", "PulseLength",
                                             "Negate"}));
  EXPECT_EQ(xml.FindPath("configuration/PhoneNumbers", false)->GetChild(0)->GetAttributeW("name", u""), u"T1");
  // The elements stand as soon as the configuration is built; their texts are brought up to date
  // here, before they are read.
  rig.controller->UpdateXml();
  EXPECT_EQ(general->FindChild("AllPhonesInternational")->GetText(), "True");
  EXPECT_EQ(general->FindChild("DataCallsEnable")->GetText(), "False");
}

TEST(KxtermXmlForm, AGprsModeThatDoesNotReadKeepsTheBitAndIsReported)
{
  Term31Rig rig;
  ASSERT_EQ(rig.New(Kxterm::Type31, 3, 0), 0);
  std::string xml = rig.SaveXml();
  // The element holds the combo item's text; "True" and "False" read as well.
  const size_t at = xml.find("<GprsEnable>");
  ASSERT_NE(at, std::string::npos);
  // Takes the whole element with both tags; 13 is the length of the closing tag. The cases below
  // put their own element in its place, each in a copy, so the saved text stays as it was.
  const std::string from = xml.substr(at, xml.find("</GprsEnable>") + 13 - at);
  Term31Rig on;
  ASSERT_TRUE(on.LoadXml(std::string(xml).replace(xml.find(from), from.size(), "<GprsEnable>True</GprsEnable>")));
  EXPECT_TRUE(on.Module().Settings.OptionsA.Bit(0)->GetValue());
  Term31Rig bad;
  // A mode that cannot be read does not make the load fail: the rest is loaded, the bit stays at
  // its default and the problem is listed.
  ASSERT_TRUE(bad.LoadXml(std::string(xml).replace(xml.find(from), from.size(), "<GprsEnable>maybe</GprsEnable>")));
  EXPECT_FALSE(bad.Module().Settings.OptionsA.Bit(0)->GetValue());
  EXPECT_FALSE(bad.controller->LoadProblems().empty());

  // A file saved in English or Swedish reads while the program speaks Czech.
  TempSettings settings;
  LanguageState state;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("Čeština");
  for (const auto& [text, mode] : {std::pair{"GPRS (permanent connection)", true}, {"Datasamtal (CSD)", false},
                                   {"GPRS (trvalé připojení)", true}}) {
    Term31Rig other;
    other.Module();
    ASSERT_TRUE(other.LoadXml(std::string(xml).replace(xml.find(from), from.size(),
                                                       std::string("<GprsEnable>") + text + "</GprsEnable>")));
    EXPECT_EQ(other.Module().Settings.OptionsA.Bit(0)->GetValue(), mode) << text;
    // For the CSD text this is the check that counts: the bit is off by default, so a text that
    // was not understood would leave the same value but also an entry here.
    EXPECT_TRUE(other.controller->LoadProblems().empty()) << text;
  }
}

} // namespace
} // namespace kxtest
