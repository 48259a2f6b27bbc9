/*
 * Checks how inputs' tables are packed into the device image and read back. Layout gives the
 * tables their addresses, letting inputs with equal contents share one copy, and Bytes returns the
 * image. A 13-byte record per input holds its number and table addresses, and LoadBytes finds
 * records by that number. Writing takes a measuring pass and then a real one from the same
 * position. The last tests cover what the dialogs are told and the order of destruction.
 */
#include "analog/AnalogDialogs.h"
#include "analog/AnalogRig.h"

#include "model/FakeServices.h"
#include "support/DebugNoteCounter.h"

#include <gtest/gtest.h>

#include <algorithm>

using kxtest::AinRig;

namespace {

// Sets one input's tables the way the dialog or a file leaves them.
void SetTables(VOneAnaInput7& in, std::vector<std::string> names, std::vector<TAinLevel> levels,
               std::vector<TAinLinearPoint> points)
{
  // LevelCount is not set here. Tests that write the pool without calling Accept must set it to
  // match the tables.
  in.States.Items = std::move(names);
  in.Levels.Items = std::move(levels);
  in.Linear.Items = std::move(points);
}

TAinLevel PoolBoundary(uint16_t level, uint16_t hyst, uint16_t up = 16, uint16_t down = 16)
{
  TAinLevel l;
  l.Level = level;
  l.Hyst = hyst;
  l.DelayUp = up;
  l.DelayDown = down;
  return l;
}

// Low byte first: F4 01 gives 0x01F4, which is 500. Both a and a + 1 must lie inside bytes.
uint16_t WordAt(const std::vector<uint8_t>& bytes, size_t a) { return uint16_t(bytes[a] | bytes[a + 1] << 8); }

class AinPoolTest : public ::testing::Test {
protected:
  kxtest::FakeServices services;
};

TEST_F(AinPoolTest, ThreeEqualInputsShareOneCopyOfEachTable)
{
  AinRig rig({0, 1, 2});
  services.controller.root = &rig.Root;
  for (size_t i = 0; i < 3; ++i) {
    rig.Inputs[i].Kind->LoadValue(0);
    SetTables(rig.Input(i), {"Lo", "Hi"}, {PoolBoundary(500, 10)}, {{0, 0}, {3392, 1000}});
  }
  rig.Accept();
  ASSERT_TRUE(rig.Layout());
  const std::vector<uint8_t> b = rig.Bytes();
  const size_t records = WordAt(b, 0);
  ASSERT_EQ(records, 2u);
  // Records start at 2, so the tables start at 2 + 39 + 3 = 44: levels at 44, names 8 bytes later
  // at 52, and points after two 3-byte names at 58.
  const size_t block = records + 3 * 13 + 3;
  for (size_t i = 0; i < 3; ++i) {
    const size_t r = records + 13 * i;
    // A record has the input number at offset 0, the strings address at 1, the levels, names and
    // points addresses at 3, 5 and 7, and the boundary count at 9.
    EXPECT_EQ(b[r], i);
    EXPECT_EQ(WordAt(b, r + 3), block) << "levels of input " << i;
    EXPECT_EQ(WordAt(b, r + 5), block + 8) << "names of input " << i;
    EXPECT_EQ(WordAt(b, r + 7), block + 8 + 3 + 3) << "points of input " << i;
    EXPECT_EQ(b[r + 9], 1);  // one boundary
  }
  // One copy of each: 8 bytes of levels, two names, the count byte and two points.
  const std::vector<uint8_t> expected = {0xF4, 0x01, 0x0A, 0x00, 0x10, 0x00, 0x10, 0x00,  // 500, 10, 0.1 s, 0.1 s
                                         2,    'L',  'o',  2,    'H',  'i',               // names
                                         2,    0,    0,    0,    0,    0x40, 0x0D, 0xE8, 0x03};
  EXPECT_TRUE(std::equal(expected.begin(), expected.end(), b.begin() + long(block)));
  // The strings groups follow the block directly.
  EXPECT_EQ(WordAt(b, records + 1), block + expected.size());
}

TEST_F(AinPoolTest, NamesDifferingInCaseAreWrittenTwice)
{
  AinRig rig({0, 1});
  services.controller.root = &rig.Root;
  SetTables(rig.Input(0), {"low"}, {}, {{0, 0}, {3392, 1000}});
  SetTables(rig.Input(1), {"LOW"}, {}, {{0, 0}, {3392, 1000}});
  rig.Accept();
  ASSERT_TRUE(rig.Layout());
  EXPECT_NE(rig.Input(0).States.Address, rig.Input(1).States.Address);
  // Each name takes a length byte and three letters, so the second starts 4 bytes later. The point
  // tables are equal and stay shared.
  EXPECT_EQ(rig.Input(1).States.Address, rig.Input(0).States.Address + 4);
  EXPECT_EQ(rig.Input(0).Linear.Address, rig.Input(1).Linear.Address);
  // No boundaries: an empty levels table where it would start, shared by both.
  EXPECT_EQ(rig.Input(0).Levels.Address, rig.Input(1).Levels.Address);
  EXPECT_EQ(rig.Input(0).Levels.Address, rig.Input(0).States.Address);
}

TEST_F(AinPoolTest, LongNameIsCutTo254BytesAndEmptyLinearTableTakesOneByte)
{
  AinRig rig({0});
  VConfigByteArray& image = rig.Image;
  VOneAnaInput7& in = rig.Input(0);
  SetTables(in, {std::string(300, 'x')}, {}, {});
  // Accept is not called here, so the count is set by hand to suit one name and no boundary.
  rig.Inputs[0].LevelCount->SetValue(0);
  int position = 100;
  ASSERT_TRUE(rig.Pool->GetEepSetting()->Write(image, position, true));
  // The first call moved the position. It is put back because the real pass must start where the
  // measuring pass did.
  position = 100;
  ASSERT_TRUE(rig.Pool->GetEepSetting()->Write(image, position, false));
  // One length byte, 254 letters and the count byte of the empty point table fill 100 to 355, so
  // the position ends at 356.
  EXPECT_EQ(position, 100 + 1 + 254 + 1);
  EXPECT_EQ(image.GetShowingByte(100), 254);
  EXPECT_EQ(image.GetShowingByte(355), 0);  // count byte of no points
  bool missing = false;
  EXPECT_EQ(rig.Pool->GetEepSetting()->Measure(image, 100, eeSourceShowing, missing), 256);
  EXPECT_FALSE(missing);
}

TEST_F(AinPoolTest, LevelCountFiveMeasuresFortyBytesWithANotice)
{
  AinRig rig({0});
  VConfigByteArray& image = rig.Image;
  // The size follows this setting, not the table in memory, which was never filled: 5 boundaries
  // of 8 bytes make 40.
  rig.Inputs[0].LevelCount->SetValue(5);
  rig.Input(0).Levels.Address = 10;
  kxtest::DebugNoteCounter notes;
  bool missing = false;
  EXPECT_EQ(rig.Input(0).Levels.Measure(image, 10, eeSourceShowing, missing), 40);
  EXPECT_EQ(notes.notes, std::vector<std::string>{"to je mozna trochu neporadek"});
}

TEST_F(AinPoolTest, WriteFailsWhenCountsDisagreeOrATableMoved)
{
  AinRig rig({0});
  VConfigByteArray& image = rig.Image;
  SetTables(rig.Input(0), {"a", "b"}, {PoolBoundary(1, 1)}, {{0, 0}, {1, 1}});
  rig.Inputs[0].LevelCount->SetValue(2);  // disagrees with one boundary and two names
  kxtest::DebugNoteCounter notes;
  int position = 0;
  EXPECT_FALSE(rig.Pool->GetEepSetting()->Write(image, position, true));
  // A count of 2 calls for two boundaries and three names. Neither table fits, so each leaves its
  // note.
  EXPECT_EQ(std::count(notes.notes.begin(), notes.notes.end(), "tak to's posral..."), 2);
  rig.Inputs[0].LevelCount->SetValue(1);
  position = 0;
  EXPECT_TRUE(rig.Pool->GetEepSetting()->Write(image, position, true));
  position = 1;  // the real write starts elsewhere than the measured one
  EXPECT_FALSE(rig.Pool->GetEepSetting()->Write(image, position, false));
}

TEST_F(AinPoolTest, RecordsFoundByNumberLeaveTheOthersWithoutRecord)
{
  std::vector<uint8_t> bytes;
  {
    // The source rig lives only in this block, so its bytes are copied out and the controller's
    // root is pointed at the new rig afterwards.
    AinRig source({0, 2, 5});
    services.controller.root = &source.Root;
    for (size_t i = 0; i < 3; ++i) {
      source.Inputs[i].Name->SetValue("in" + std::to_string(i));
      SetTables(source.Input(i), {"z" + std::to_string(i), "h"}, {PoolBoundary(uint16_t(100 + i), 5)},
                {{0, 0}, {3392, uint16_t(1000 + i)}});
    }
    source.Accept();
    ASSERT_TRUE(source.Layout());
    bytes = source.Bytes();
  }
  AinRig rig({0, 1, 2, 3, 4, 5});
  services.controller.root = &rig.Root;
  for (size_t i = 0; i < 6; ++i) {
    rig.Inputs[i].Name->SetValue("old");
    // Old contents go into every input, so a table that the read neither replaces nor empties
    // shows up below.
    SetTables(rig.Input(i), {"old", "old"}, {PoolBoundary(7, 7)}, {{1, 1}, {2, 2}, {3, 3}});
  }
  ASSERT_EQ(rig.LoadBytes(bytes), int(bytes.size()));
  const std::vector<size_t> found = {0, 2, 5};
  // i is the input's number and k the position of its record. Input 5 is the third record, so it
  // expects "in2", level 102 and last value 1002.
  for (size_t i = 0, k = 0; i < 6; ++i) {
    VOneAnaInput7& in = rig.Input(i);
    if (std::find(found.begin(), found.end(), i) != found.end()) {
      EXPECT_EQ(rig.Inputs[i].Name->GetBytes(), "in" + std::to_string(k)) << i;
      ASSERT_EQ(in.States.Items.size(), 2u) << i;
      EXPECT_EQ(in.States.Items[0], "z" + std::to_string(k));
      EXPECT_EQ(in.Levels.Items.at(0).Level, 100 + k);
      EXPECT_EQ(in.Linear.Items.at(1).Fixed, 1000 + k);
      ++k;
    } else {
      // Emptied by the read, then rebuilt by the kind rules of the accept that follows it.
      EXPECT_EQ(rig.Inputs[i].Name->GetBytes(), "") << i;
      EXPECT_FALSE(in.Levels.IsPlaced());
      EXPECT_TRUE(in.Levels.Items.empty()) << i;
      EXPECT_EQ(in.States.Items, std::vector<std::string>{""}) << i;
      EXPECT_EQ(in.Linear.Items, (std::vector<TAinLinearPoint>{{0, 0}, {3392, 1000}})) << i;
    }
  }
}

// The rig has no input 9, so input 10 must step over that record. From address 2 it measures both,
// 2 * 13 = 26 bytes.
TEST_F(AinPoolTest, ARecordOfAMissingNumberIsSkipped)
{
  std::vector<uint8_t> bytes;
  {
    AinRig source({9, 10});
    services.controller.root = &source.Root;
    source.Accept();
    ASSERT_TRUE(source.Layout());
    bytes = source.Bytes();
  }
  AinRig rig({10});
  services.controller.root = &rig.Root;
  ASSERT_EQ(rig.LoadBytes(bytes), int(bytes.size()));
  bool missing = false;
  EXPECT_EQ(rig.Input(0).Measure(rig.Image, 2, eeSourceShowing, missing), 26);
  EXPECT_FALSE(missing);
}

TEST_F(AinPoolTest, AbsentBytesSetMissing)
{
  AinRig rig({0});
  bool missing = false;
  EXPECT_EQ(rig.Input(0).Measure(rig.Image, 0, eeSourceShowing, missing), 3);
  EXPECT_TRUE(missing);
  // Cleared by hand so that the second Measure has to set it by itself.
  missing = false;
  rig.Input(0).Linear.Address = 5;
  EXPECT_EQ(rig.Input(0).Linear.Measure(rig.Image, 5, eeSourceShowing, missing), 0);
  EXPECT_TRUE(missing);
}

} // namespace

namespace {

// One event list serves both dialog roles, so the order between input and output calls can be
// checked too.
class FakeAnalogDialogs : public IAnaInputDialog, public IAnaOutputDialog {
public:
  void InputDestroyed(VOneAnaInput7& input) override { events.push_back("input gone " + std::to_string(input.Number)); }
  void SetCaption(VOneAnaInput7& input, const std::string& name) override
  {
    events.push_back("input " + std::to_string(input.Number) + " " + name);
  }
  void OutputDestroyed(VOneAnaOutput7& output) override { events.push_back("output gone " + std::to_string(output.Number)); }
  void SetCaption(VOneAnaOutput7& output, const std::string& name) override
  {
    events.push_back("output " + std::to_string(output.Number) + " " + name);
  }
  std::vector<std::string> events;
};

TEST_F(AinPoolTest, TheDialogsHearOfNamesAndDestruction)
{
  // Declared before the rig so that it outlives it, because the input and output still call their
  // dialog while being destroyed.
  FakeAnalogDialogs dialogs;
  {
    AinRig rig({4}, false, {}, 1);
    rig.Input(0).Dialog = &dialogs;
    rig.Output(0).Dialog = &dialogs;
    rig.Inputs[0].Name->SetValue("Tank");
    rig.Outputs[0].Name->SetValue("Pump");
  }
  EXPECT_EQ(dialogs.events, (std::vector<std::string>{"input 4 Tank", "output 0 Pump", "input gone 4", "output gone 0"}));
}

TEST_F(AinPoolTest, InputsMayOutliveTheirPool)
{
  // A module frees its settings before its layout nodes.
  auto rig = std::make_unique<AinRig>(std::vector<int>{0, 1}, false, std::vector<int>{}, 1);
  // Moving the vectors out keeps the inputs and outputs alive when reset destroys the rig with its
  // pool.
  std::vector<kxtest::AinRigInput> inputs = std::move(rig->Inputs);
  std::vector<kxtest::AoutRigOutput> outputs = std::move(rig->Outputs);
  rig.reset();
  // The pool has to clear these pointers as it goes, or the inputs would be left pointing at freed
  // memory.
  EXPECT_EQ(inputs[0].Input->Pool, nullptr);
  EXPECT_EQ(outputs[0].Output->Pool, nullptr);
}

} // namespace
