/*
 * Exercises single actions apart from the image: the DTMF and SMS texts they take from a memo or
 * XML, the records they produce, the sound they play and the preview they show. Fakes for the
 * memo, the module and the sound queue record what an action hands over or supply what it asks
 * for. The fixture's list creates each action with a subset in the shared table, and tests reach
 * its members through that table. Typed text, stored text and record bytes are checked separately,
 * because limits and conversions apply at different steps.
 */
#include "model/ModelServices.h"
#include "ListsFixture.h"
#include "support/MessageBoxResponder.h"

#include "foundation/XmlUtils.h"
#include "lists/DtmfWave.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>

using ::testing::ElementsAre;

namespace {

class FakeMemo : public IActionMemo {
public:
  std::string GetText() override { return text; }
  void SetText(const std::string& t) override { text = t; }
  void SetFontColour(TColor c) override { colour = c; }
  std::string text;
  TColor colour = clBlack;
};

class FakeModule : public ISmsMacroSource {
public:
  std::optional<std::string> StationName() override { return station; }
  std::optional<std::string> DigitalInputText(int index, bool second) override { return Find(inputs, index, second); }
  std::optional<std::string> DigitalOutputText(int index, bool second) override
  {
    return Find(outputs, index, second);
  }
  using Channels = std::map<int, std::pair<std::string, std::string>>;
  // Separates a channel that does not exist (nullopt) from one whose text is empty, because the
  // preview shows them differently: "[!]" for the first, the macro's own name in parentheses for
  // the second. Indices start at 0, so din1 is inputs[0].
  static std::optional<std::string> Find(const Channels& c, int index, bool second)
  {
    auto it = c.find(index);
    if (it == c.end()) return std::nullopt;
    return second ? it->second.second : it->second.first;
  }
  std::optional<std::string> station;
  Channels inputs, outputs;
};

class FakeSoundQueue : public ISoundQueue {
public:
  void LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave) override { sounds[name] = std::move(wave); }
  void PlaySoundByName(const std::string& name) override { played.push_back(name); }
  std::map<std::string, std::vector<uint8_t>> sounds;
  std::vector<std::string> played;
};

class ActionTest : public kxtest::ImageFixture {
protected:
  ActionTest()
      : table(root.Add(std::make_unique<VMostGlobalUserList>(2, nullptr))),
        list(root.Add(std::make_unique<VActionList>(nullptr, 1, table, "Event", 1, "Událost %1")))
  {
  }
  template <class T> T& Add(const std::string& text = {})
  {
    auto* a = static_cast<T*>(list.InsertAction(int(list.Actions().size()), std::make_unique<T>(list, table)));
    a->SetText(text);
    return *a;
  }
  void AddUser(const std::string& prefix)
  {
    table.Users().push_back({});
    table.Users().back().Prefix = prefix;
  }
  // An action stores only the index of its subset. The members live in the table and are
  // themselves indices into Users(), so {1} means the second user.
  std::vector<int32_t>& Members(const VActionWithUsers& a) { return table.Subsets()[size_t(a.SubsetIndex())].Members; }

  VMostGlobalUserList& table;
  VActionList& list;
};

// A frame is four bytes: two channels of 16 bits, low byte first. Channel 1 of the very first
// frame therefore starts two bytes after the header. The cast to int16_t restores the sign.
int Sample(const std::vector<uint8_t>& wave, int block, int frame, int channel = 0)
{
  const size_t at = size_t(kWaveHeaderSize) + (size_t(block) * kDtmfBlockFrames + size_t(frame)) * 4 + size_t(channel) * 2;
  return int16_t(uint16_t(wave[at] | wave[at + 1] << 8));
}

// Reads a little-endian number. The top byte is widened before the shift, since a value of 0x80 or
// more shifted by 24 would not fit a signed int.
uint32_t U32(const std::vector<uint8_t>& w, size_t at) { return w[at] | w[at + 1] << 8 | w[at + 2] << 16 | uint32_t(w[at + 3]) << 24; }

TEST_F(ActionTest, ToneWaveOfOneCommaTwo)
{
  FakeSoundQueue queue;
  Add<VActionDTMF>("1,2").Play(queue);
  ASSERT_THAT(queue.played, ElementsAre("AudioLoop1"));
  const std::vector<uint8_t>& w = queue.sounds["AudioLoop1"];
  // Three characters and three closing blocks make six. A block of 42336 bytes is 10584 frames of
  // four bytes, or 0.24 seconds at 44100 frames per second.
  ASSERT_EQ(w.size(), 44u + 6u * 42336u);
  EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
  EXPECT_EQ(U32(w, 4), w.size() - 8);
  EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
  EXPECT_EQ(U32(w, 16), 16u);
  EXPECT_EQ(U32(w, 20), 1u | 2u << 16);  // PCM, two channels
  EXPECT_EQ(U32(w, 24), 44100u);
  // Bytes per second: 44100 frames of 4 bytes. The next word holds two 16-bit fields, 4 bytes per
  // frame and 16 bits per sample.
  EXPECT_EQ(U32(w, 28), 176400u);
  EXPECT_EQ(U32(w, 32), 4u | 16u << 16);
  EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
  EXPECT_EQ(U32(w, 40), w.size() - 44);

  // Tone 1: silent start, a 200-frame rise, full tone, silence from frame 8821 on; both channels equal.
  EXPECT_EQ(Sample(w, 0, 0), 0);
  // Peaks over 50 frames are compared instead of single samples, because a tone passes through
  // zero even at full strength.
  int peakEarly = 0, peakLate = 0;
  for (int i = 0; i < 50; ++i) peakEarly = std::max(peakEarly, std::abs(Sample(w, 0, i)));
  for (int i = 150; i < 200; ++i) peakLate = std::max(peakLate, std::abs(Sample(w, 0, i)));
  EXPECT_LT(peakEarly * 2, peakLate);
  int peakFull = 0;
  for (int i = 1000; i < 2000; ++i) {
    peakFull = std::max(peakFull, std::abs(Sample(w, 0, i)));
    ASSERT_EQ(Sample(w, 0, i, 0), Sample(w, 0, i, 1));
  }
  EXPECT_GT(peakFull, 30000);
  // The tone fills 8820 frames, 0.2 seconds, and the remaining 0.04 seconds separate it from the
  // next one.
  for (int i = 8821; i < kDtmfBlockFrames; ++i) ASSERT_EQ(Sample(w, 0, i), 0) << i;
  // The pause and the three closing blocks are silent; tone 2 is not.
  for (int b : {1, 3, 4, 5})
    for (int i = 0; i < kDtmfBlockFrames; i += 97) ASSERT_EQ(Sample(w, b, i), 0);
  EXPECT_NE(Sample(w, 2, 1000), 0);
}

TEST(DtmfFrequencies, FollowTheKeypad)
{
  double low = 0, high = 0;
  DtmfFrequencies('1', low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(697.0, 1209.0));
  DtmfFrequencies('d', low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(941.0, 1633.0));
  DtmfFrequencies('#', low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(941.0, 1477.0));
  // The variables still hold the values for '#', so this also shows that a pause writes zeros and
  // does not leave them untouched.
  DtmfFrequencies(',', low, high);
  EXPECT_EQ(std::pair(low, high), std::pair(0.0, 0.0));
}

// Tones in either case are taken; a character that is no tone refuses the text whole ("1x5" is
// never "15"): the memo stays red and the text in force holds.
TEST_F(ActionTest, TypedToneCharactersAreTonesOrTheTextIsRefused)
{
  VActionDTMF& a = Add<VActionDTMF>();
  FakeMemo memo;
  a.SetMemo(&memo);
  // The text is taken after every character, as happens while someone types, so each intermediate
  // text passes through the check too.
  for (char c : std::string("12ab")) {
    memo.text += c;
    a.TakeFromDialog();
  }
  EXPECT_EQ(a.Text(), "12AB");
  EXPECT_FALSE(a.IsAccepted());
  for (char c : std::string(" x")) {
    memo.text += c;
    a.TakeFromDialog();
  }
  EXPECT_EQ(a.Text(), "");
  EXPECT_EQ(memo.colour, clRed);

  memo.text = "12AB";
  a.TakeFromDialog();
  EXPECT_EQ(memo.colour, clBlue) << "valid, but not committed";
  // Showing the action's own text resets the colour to normal, although the text is still not
  // committed.
  a.ShowInDialog();
  EXPECT_EQ(memo.text, "12AB");
  EXPECT_EQ(memo.colour, clWindowText);

  // An overlong text is cut to the limit, and the memo turns red to show that it was not taken
  // whole.
  memo.text = std::string(300, '5');
  a.TakeFromDialog();
  EXPECT_EQ(a.Text(), std::string(VActionDTMF::MaxTones, '5'));
  EXPECT_EQ(memo.colour, clRed);
}

// The device keeps an SMS text as given and sends it through its own alphabet: the window takes it
// as a file gives it, never another letter for the alphabet's sake ("ß" was once taken as "ž").
TEST_F(ActionTest, SmsMemoKeepsLineEndsAsLfAndTheTextAsGiven)
{
  VActionSMS& a = Add<VActionSMS>();
  FakeMemo memo;
  a.SetMemo(&memo);
  // The memo works with CR LF and the action with LF alone, so line ends are converted on the way
  // in here and on the way out in the last check.
  memo.text = "Alarm [DIN1 NAME]\r\nok";
  a.TakeFromDialog();
  EXPECT_EQ(a.Text(), "Alarm [DIN1 NAME]\nok");
  EXPECT_EQ(memo.colour, clBlue);
  // The literals are split after the hex escapes because an escape runs on through all following
  // hex digits: "\xDF" directly followed by "e" would be read as one longer escape.
  for (const char* given : {"a{b}", "Stra\xDF" "e Dve\xF8" "e A\x80" "B", "20\xB0" "C"}) {
    memo.text = given;
    a.TakeFromDialog();
    EXPECT_EQ(a.Text(), given);
    EXPECT_EQ(memo.colour, clBlue) << given;
  }
  a.SetText("x\ny");
  a.ShowValue();
  EXPECT_EQ(memo.text, "x\r\ny");
}

TEST_F(ActionTest, SmsRecordCarriesAtMost251Characters)
{
  VActionSMS& a = Add<VActionSMS>(std::string(300, 'z'));
  table.Subsets()[size_t(a.SubsetIndex())].ImageAddress = 0x0210;
  const std::string bytes = a.ToBytes();
  // Four bytes precede the text: the type, the subset address low byte first, and the text length.
  // With 251 characters the record reaches 255, the largest length one byte can state.
  ASSERT_EQ(bytes.size(), 255u);
  EXPECT_EQ(uint8_t(bytes[0]), 1);
  EXPECT_EQ(uint8_t(bytes[1]), 0x10);
  EXPECT_EQ(uint8_t(bytes[2]), 0x02);
  EXPECT_EQ(uint8_t(bytes[3]), 251);
  EXPECT_EQ(bytes.substr(4), std::string(251, 'z'));
  EXPECT_EQ(a.Text().size(), 300u) << "the action keeps the whole text";
}

struct PreviewCase {
  const char* text;
  bool module;
  const char* expected;
};

class SmsPreviewTest : public ActionTest, public ::testing::WithParamInterface<PreviewCase> {};

TEST_P(SmsPreviewTest, FillsMacros)
{
  FakeModule m;
  m.inputs[0] = {"Brana", ""};
  m.outputs[1] = {"Siréna", "ZAP"};
  // Without a module the expansion gets a null source and answers "[?]", the same mark as for a
  // station that has no name.
  EXPECT_EQ(ExpandSmsMacros(GetParam().text, GetParam().module ? &m : nullptr), GetParam().expected);
}

// Macro names match in either case. din2 and din0 have no channel behind them and give "[!]", like
// an unknown macro, and a bracket that is never closed stays plain text.
INSTANTIATE_TEST_SUITE_P(
    Macros, SmsPreviewTest,
    ::testing::Values(PreviewCase{"Open [din1 name] now", true, "Open Brana now"},
                      PreviewCase{"[DIN1 VALUE]", true, "(din1 value)"}, PreviewCase{"[dout2 value]", true, "ZAP"},
                      PreviewCase{"[din2 name]", true, "[!]"}, PreviewCase{"[din0 name]", true, "[!]"},
                      PreviewCase{"[signal] [station]", true, "81% [?]"}, PreviewCase{"[din1 name]", false, "[?]"},
                      PreviewCase{"[what]", true, "[!]"}, PreviewCase{"a [din1 name", true, "a [din1 name"}));

TEST_F(ActionTest, PreviewPutsThePrefixAndStationInFront)
{
  AddUser("P0:");
  AddUser("P1:");
  VActionSMS& a = Add<VActionSMS>("Vstup [din1 name] aktivni");
  Members(a) = {1};
  FakeModule m;
  m.inputs[0] = {"Brana", "zap"};
  m.station = "Chata";
  // With -1 no member is focused, and the prefix is that of the first user in the table even
  // though the subset holds only user 1. Focus 0 looks up Members[0], which is 1, and so gives
  // "P1:".
  EXPECT_EQ(a.PreviewText(&m, -1), "P0:Chata: Vstup Brana aktivni");
  EXPECT_EQ(a.PreviewText(&m, 0), "P1:Chata: Vstup Brana aktivni") << "the prefix of the focused member's own user";
  m.station = std::nullopt;
  EXPECT_EQ(a.PreviewText(nullptr, -1), "P0:Vstup [?] aktivni");

  kxtest::MessageBoxResponder boxes;
  // The answer has to be lined up before Preview, which opens the box. The station was cleared
  // above, so only the prefix precedes the text.
  boxes.Expect("P0:Vstup Brana aktivni", 1);
  a.Preview(&m, -1);
  EXPECT_EQ(boxes.shown.back().caption, modelsvc::UiDefaultLossy("Náhled"));
}

TEST_F(ActionTest, CancellingThePickerRestoresMembersAndText)
{
  AddUser("");
  AddUser("");
  VActionSMS& a = Add<VActionSMS>("before");
  Members(a) = {0};
  // The saved state has to cover the members in the shared table as well as the action's own text,
  // since the picker changes both.
  a.SaveState();
  Members(a) = {0, 1};
  a.SetText("after");
  EXPECT_TRUE(a.RestoreState());
  EXPECT_THAT(Members(a), ElementsAre(0));
  EXPECT_EQ(a.Text(), "before");
}

TEST_F(ActionTest, SummaryCountsMembers)
{
  VActionDomino& a = Add<VActionDomino>("12");
  // The summary counts entries, not different users: the same user three times gives 3.
  Members(a) = {0, 0, 0};
  EXPECT_EQ(a.GetSummary(), modelsvc::UiDefaultLossy("DTMF volání 3 uživatelům: 12"));
  EXPECT_EQ(a.GetHint(), modelsvc::UiDefaultLossy("Volat uživatelům"));
  EXPECT_STREQ(a.GetFormClass(), "TFormKX6actDomino");
}

TEST_F(ActionTest, TonesFromXmlAreNormalisedAndCut)
{
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  VZelXmlNode* e = doc->AddChild("DTMF");
  // Unlike typed text, tones from a file are not refused: the "x" is dropped and the rest is cut.
  // "12" takes two places, leaving MaxTones - 2 for the threes, and one box reports it all.
  e->AddChild("Tones")->SetText("1x2" + std::string(300, '3'));
  VActionDTMF& a = Add<VActionDTMF>();
  EXPECT_TRUE(a.LoadFromXml(*e));
  EXPECT_EQ(a.Text(), "12" + std::string(VActionDTMF::MaxTones - 2, '3'));
  EXPECT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(a.ToBytes().size(), 255u);
}

} // namespace
