/*
 * Builds small trees of layout nodes and checks the bytes, addresses and messages they produce on
 * a byte image. Write puts a node's bytes at a position and moves that position on, Measure finds
 * the stored length and flags missing bytes, and Read uses that length and returns true on a
 * mismatch. Groups pass the work to children they do not own, and some add a check value or start
 * at their own address. Change marks travel the other way, from a node up through its parents.
 */
#include "FakeServices.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

class EepLayoutTest : public ::testing::Test {
protected:
  // Writes a node from position `at` in one real pass; the position after it.
  int WriteAt(VEepSetting& node, int at)
  {
    int position = at;
    EXPECT_TRUE(node.Write(image, position, false));
    return position;
  }
  std::vector<int> Showing(int from, int count)
  {
    std::vector<int> out;
    for (int a = from; a < from + count; ++a) out.push_back(image.GetShowingByte(a));
    return out;
  }

  kxtest::FakeServices svc;
  VConfigByteArray image;
};

TEST_F(EepLayoutTest, EmptyAndDisabledGroups)
{
  VEepSettingGroup empty("e");
  bool missing = false;
  EXPECT_EQ(WriteAt(empty, 5), 5);
  EXPECT_EQ(empty.Measure(image, 0, eeSourceShowing, missing), 0);
  int position = 0;
  EXPECT_FALSE(empty.Read(image, position, 0));

  VEepSettingGroup disabled("d");
  VESFixedByte b(7);
  disabled.addSubSetting(&b);
  disabled.Enabled = false;
  EXPECT_EQ(WriteAt(disabled, 0), 0);
  EXPECT_EQ(image.GetUsedLength(), 0);
  missing = false;
  // Disabling stops Write but not Measure, which still counts the child's byte and finds it
  // missing.
  EXPECT_EQ(disabled.Measure(image, 0, eeSourceShowing, missing), 1);
  EXPECT_TRUE(missing);
}

TEST_F(EepLayoutTest, FixedByteReadsAndCompares)
{
  VESFixedByte b(0x5A);
  const struct {
    int stored;  // -1: no showing byte
    bool error;
  } cases[] = {{0x5A, false}, {0x5B, true}, {-1, true}};
  for (const auto& c : cases) {
    VConfigByteArray img;
    if (c.stored >= 0) img.setShowingByte(0, uint8_t(c.stored));
    int position = 0;
    EXPECT_EQ(b.Read(img, position, 1), c.error) << c.stored;
    // The position moves on even after a mismatch, so nodes that follow still read at their own
    // places.
    EXPECT_EQ(position, 1);
  }
  // A missing showing byte reads as 255, so Read cannot tell it from a stored 0xFF.
  VESFixedByte ff(0xFF);
  int position = 0;
  EXPECT_FALSE(ff.Read(image, position, 1));
}

TEST_F(EepLayoutTest, FixedByteWAAlwaysNeedsWriting)
{
  image.SetMemorySize(16);
  image.SetMirrorByte(0, 0x42, mkConfirmed);
  image.SetUsedLength(1);
  // The mirror already holds a confirmed 0x42, equal to what is written, so the need to write
  // comes from the node's kind and not from a difference.
  VESFixedByteWA b(0x42);
  WriteAt(b, 0);
  EXPECT_TRUE(image.GetByteStatus(0) & eeStNeedsWrite);
  image.ClearShowingTags();
  int position = 0;
  EXPECT_FALSE(b.Read(image, position, 1));
}

TEST_F(EepLayoutTest, ReservedWritesZerosAndMeasuresWithoutImage)
{
  VESReserved r(4);
  bool missing = false;
  EXPECT_EQ(r.Measure(image, 0, eeSourceShowing, missing), 4);
  EXPECT_FALSE(missing);
  EXPECT_EQ(WriteAt(r, 2), 6);
  EXPECT_EQ(Showing(2, 4), (std::vector<int>{0, 0, 0, 0}));
}

TEST_F(EepLayoutTest, AddressWordNeverSetWrites7011)
{
  VESAddrWordLH w;
  EXPECT_EQ(WriteAt(w, 0), 2);
  // NotSet is 70000 = 0x11170; its low 16 bits are 0x1170, stored low byte first.
  EXPECT_EQ(Showing(0, 2), (std::vector<int>{0x70, 0x11}));
  EXPECT_FALSE(w.IsChanged());
}

TEST_F(EepLayoutTest, SetClientAddressCases)
{
  // The result is not simply "changed": an unforced new address is refused with a box yet returns
  // true, and a forced 0 is taken but returns false.
  const struct {
    int held, newAddress;
    bool force;
    int after;
    bool result;
    bool box;
  } cases[] = {
      {VESAddr::NotSet, 100, false, VESAddr::NotSet, true, true},
      {VESAddr::NotSet, 100, true, 100, true, false},
      {100, 100, false, 100, false, false},
      {VESAddr::NotSet, 0, true, 0, false, false},
  };
  for (const auto& c : cases) {
    svc.window.boxes.clear();
    VESAddrWordLH w;
    if (c.held != VESAddr::NotSet) w.setClientAddress(c.held, true);
    EXPECT_EQ(w.setClientAddress(c.newAddress, c.force), c.result);
    EXPECT_EQ(w.GetAddress(), c.after);
    EXPECT_EQ(!svc.window.boxes.empty(), c.box);
  }
  VESAddrWordLH w;
  w.setClientAddress(100, false);
  EXPECT_EQ(svc.window.boxes.back().text, "VSettingAddr.setClientAddress: adresa se v druhem pruchodu lisi, 70000<-100");
}

TEST_F(EepLayoutTest, UsedLengthWordsByteOrder)
{
  image.setShowingByte(0x0122, 0);  // used length 0x0123
  VESUsedLength2 hl;
  VESUsedLength2LH lh;
  WriteAt(hl, 0);
  WriteAt(lh, 2);
  EXPECT_EQ(Showing(0, 4), (std::vector<int>{0x01, 0x23, 0x23, 0x01}));
}

TEST_F(EepLayoutTest, MarkChangedClimbs)
{
  VEepSettingGroup root("root"), group("g");
  VESFixedByte leaf(1);
  root.addSubSetting(&group);
  group.addSubSetting(&leaf);
  int position = 0;
  root.Write(image, position, true);  // clears the groups' LayoutChanged
  // Both levels must be consumed: a flag left on in the group would stop the first climb below
  // before it reached root.
  root.ConsumeSizeChanged();
  group.ConsumeSizeChanged();
  ASSERT_FALSE(root.IsChanged());

  leaf.MarkChanged(false);  // climbs through groups told of nothing yet
  EXPECT_TRUE(root.SizeChanged());
  EXPECT_FALSE(root.IsChanged());
  root.ConsumeSizeChanged();
  leaf.MarkChanged(false);  // the group already knows: stops there
  EXPECT_FALSE(root.SizeChanged());
  leaf.MarkChanged(true);
  EXPECT_TRUE(root.IsChanged());
}

TEST_F(EepLayoutTest, DestroyedNodeLeavesItsGroup)
{
  VEepSettingGroup group("g");
  {
    VESFixedByte b(1);
    group.addSubSetting(&b);
    EXPECT_EQ(group.Children().size(), 1u);
  }
  EXPECT_TRUE(group.Children().empty());
  VEepSettingGroup other("o");
  VESFixedByte b(2);
  group.addSubSetting(&b);
  other.addSubSetting(&b);
  EXPECT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_TRUE(group.Children().empty());
  EXPECT_EQ(b.Parent(), &other);
}

// ---- checksummed and addressed groups ----

TEST_F(EepLayoutTest, DakCrcCheckByte)
{
  // The check equals the byte sum plus one: 0x10 + 0x20 + 1 = 0x31, and 0x01 with no bytes. The
  // spoiled case stores 0xB0 in its place.
  const struct {
    std::vector<uint8_t> bytes;
    bool spoil;
    int check;
  } cases[] = {{{0x10, 0x20}, false, 0x31}, {{0x10, 0x20}, true, 0xB0}, {{}, false, 0x01}};
  for (const auto& c : cases) {
    svc.options.spoilVisible = c.spoil;
    svc.options.spoilChecked = c.spoil;
    VConfigByteArray img;
    VESGDakCRC g("crc");
    // Declared after g, so the nodes are destroyed first and leave a group that still exists.
    // Holding them by pointer keeps their addresses fixed while the vector grows, which the group
    // relies on.
    std::vector<std::unique_ptr<VESFixedByte>> nodes;
    for (uint8_t b : c.bytes) {
      nodes.push_back(std::make_unique<VESFixedByte>(b));
      g.addSubSetting(nodes.back().get());
    }
    int position = 0;
    EXPECT_TRUE(g.Write(img, position, false));
    EXPECT_EQ(position, int(c.bytes.size()) + 1);
    EXPECT_EQ(img.GetShowingByte(position - 1), c.check);
  }
}

TEST_F(EepLayoutTest, DakCrcVisibleButUncheckedIsNormal)
{
  svc.options.spoilVisible = true;
  VESGDakCRC g("crc");
  EXPECT_EQ(WriteAt(g, 0), 1);
  EXPECT_EQ(image.GetShowingByte(0), 0x01);
}

TEST_F(EepLayoutTest, DakCrcWrongCheckIsOnlyAWarning)
{
  VESGDakCRC g("crc");
  VESFixedByte a(0x10), b(0x20);
  g.addSubSetting(&a);
  g.addSubSetting(&b);
  image.setShowingByte(0, 0x10);
  image.setShowingByte(1, 0x20);
  // One more than the right check, 0x31. Read still reports no error and passes the check byte;
  // the mismatch shows in ChecksumWarning.
  image.setShowingByte(2, 0x32);
  bool missing = false;
  const int length = g.Measure(image, 0, eeSourceShowing, missing);
  EXPECT_EQ(length, 3);
  EXPECT_FALSE(missing);
  int position = 0;
  EXPECT_FALSE(g.Read(image, position, length));
  EXPECT_EQ(position, 3);
  EXPECT_TRUE(image.ChecksumWarning);
}

TEST_F(EepLayoutTest, NewCrc2Words)
{
  const struct {
    std::vector<uint8_t> bytes;
    int lo, hi;
  } cases[] = {{{0x10, 0x20}, 0x0D, 0xA8}, {{0x00}, 0xBF, 0x40}, {{}, 0xFF, 0xFF}};
  for (const auto& c : cases) {
    VConfigByteArray img;
    VESGNewCRC2 g("crc2");
    std::vector<std::unique_ptr<VESFixedByte>> nodes;
    for (uint8_t b : c.bytes) {
      nodes.push_back(std::make_unique<VESFixedByte>(b));
      g.addSubSetting(nodes.back().get());
    }
    int position = 0;
    EXPECT_TRUE(g.Write(img, position, false));
    // The check word stands ahead of the children, low byte first: 0x40BF is stored as BF 40. An
    // empty group leaves 0xFFFF.
    EXPECT_EQ(img.GetShowingByte(0), c.lo);
    EXPECT_EQ(img.GetShowingByte(1), c.hi);
    bool missing = false;
    const int length = g.Measure(img, 0, eeSourceShowing, missing);
    position = 0;
    EXPECT_FALSE(g.Read(img, position, length));
    EXPECT_FALSE(img.ChecksumWarning);
  }
}

TEST_F(EepLayoutTest, DakGroupUnplacedMeasuresNothing)
{
  VESGDakGroup g("g");
  VESFixedByte b(1);
  g.addSubSetting(&b);
  image.setShowingByte(0, 0xFF);
  image.setShowingByte(1, 0xFF);
  bool missing = false;
  VESAddrWordLH* word = g.GetAddressSetting();
  // Measuring the word loads its address from the image, so it must come before g.Measure; 0xFFFF
  // there means the group is not placed and takes no bytes.
  EXPECT_EQ(word->Measure(image, 0, eeSourceShowing, missing), 2);
  EXPECT_EQ(word->GetAddress(), 0xFFFF);
  EXPECT_EQ(g.Measure(image, 2, eeSourceShowing, missing), 0);
  int position = 2;
  EXPECT_FALSE(g.Read(image, position, 0));
  EXPECT_EQ(position, 2);
}

TEST_F(EepLayoutTest, DakGroupCountsTheGap)
{
  VESGDakGroup g("g");
  VESFixedByte b(1);
  g.addSubSetting(&b);
  g.SetAddress(300);
  image.setShowingByte(300, 1);
  bool missing = false;
  // The group starts at 300, so from 200 it counts 100 bytes of gap and 1 of content.
  EXPECT_EQ(g.Measure(image, 200, eeSourceShowing, missing), 101);
  EXPECT_FALSE(missing);
  int position = 200;
  EXPECT_FALSE(g.Read(image, position, 101));
  EXPECT_EQ(position, 301);
}

TEST_F(EepLayoutTest, G8GroupAtHundredWithTrailingZeros)
{
  VESG8Group g("dinArray", 8, 3);
  std::vector<std::unique_ptr<VESFixedByte>> nodes;
  for (int i = 0; i < 10; ++i) {
    nodes.push_back(std::make_unique<VESFixedByte>(uint8_t(0xA0 + i)));
    g.addSubSetting(nodes.back().get());
  }
  int position = 100;
  EXPECT_TRUE(g.Write(image, position, true));
  // The second pass must start at the same position: the first has recorded the addresses, and a
  // different one now would be refused with a box.
  position = 100;
  EXPECT_TRUE(g.Write(image, position, false));
  // Ten children end at 110, the end address; the 3 zeros behind them lie outside that address but
  // count in the position, giving 113.
  EXPECT_EQ(position, 113);
  EXPECT_EQ(g.GetStartAddressSetting()->GetAddress(), 100);
  EXPECT_EQ(g.GetEndAddressSetting()->GetAddress(), 110);
  EXPECT_EQ(Showing(108, 5), (std::vector<int>{0xA8, 0xA9, 0, 0, 0}));
  // The address words, placed elsewhere, store 100 and 110 low byte first.
  EXPECT_EQ(WriteAt(*g.GetStartAddressSetting(), 0), 2);
  WriteAt(*g.GetEndAddressSetting(), 2);
  EXPECT_EQ(Showing(0, 4), (std::vector<int>{100, 0, 110, 0}));
  bool missing = false;
  // Measured from 50 the gap is not counted, unlike in VESGDakGroup: 10 children + 3 zeros = 13.
  // Read goes to the group's own start and ends at 113.
  EXPECT_EQ(g.Measure(image, 50, eeSourceShowing, missing), 13);
  EXPECT_FALSE(missing);
  position = 50;
  EXPECT_FALSE(g.Read(image, position, 13));
  EXPECT_EQ(position, 113);
}

TEST_F(EepLayoutTest, G8GroupUnplacedReportsMissing)
{
  VESG8Group g("evtArray", 6, 4);
  VESFixedByte b(1);
  g.addSubSetting(&b);
  bool missing = false;
  // One child and 4 zeros. Without an address the length is still given but flagged missing, and
  // measuring does not grow the image.
  EXPECT_EQ(g.Measure(image, 0, eeSourceShowing, missing), 5);
  EXPECT_TRUE(missing);
  EXPECT_EQ(image.GetImageLength(), 0);
}

} // namespace
