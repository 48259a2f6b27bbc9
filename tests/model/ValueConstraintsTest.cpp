/*
 * Checks the constraints that keep settings consistent with each other. A test puts settings into
 * a tree, hangs constraints on them as dependants, edits a value and calls RequestAccept, which
 * runs the constraints until the tree can be accepted. The expected values show which setting
 * keeps the edit and which ones give way. Cases that must not influence each other build their own
 * tree.
 */
#include "FakeServices.h"
#include "model/ValueConstraints.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>

namespace {

// Supplies the faked services and one shared tree; the controller has to point at that tree before
// settings are used.
class ValueConstraintsTest : public ::testing::Test {
protected:
  ValueConstraintsTest() { svc.controller.root = &root; }
  // The tree owns the new setting, so the reference is good as long as root lives.
  VSettingByte& NewByte(uint8_t value)
  {
    auto& b = root.Add(std::make_unique<VSettingByte>());
    b.LoadValue(value);
    return b;
  }
  kxtest::FakeServices svc;
  VSettingTop root;
};

TEST_F(ValueConstraintsTest, ByteThresholds)
{
  // The medium/high level has to be at least the low/medium level plus both hystereses plus 1.
  // With the low/medium hysteresis at 20 that is 100 + 20 + 5 + 1 = 126. With the low/medium level
  // at 250 there is no room up to 255, so the hystereses shrink: 250 + 4 + 0 + 1 = 255.
  const struct {
    int edited;  // 0 LevelLM, 1 HystLM
    uint8_t value;
    bool reversed;  // constraints created in the other order
    int expect[4];
  } cases[] = {{1, 20, false, {100, 20, 126, 5}},
               {0, 250, false, {250, 4, 255, 0}},
               {0, 250, true, {250, 4, 255, 0}}};
  for (const auto& c : cases) {
    VSettingTop top;
    VSettingByte* b[4];
    const uint8_t start[4] = {100, 10, 105, 5};
    for (int i = 0; i < 4; ++i) {
      b[i] = &top.Add(std::make_unique<VSettingByte>());
      b[i]->LoadValue(start[i]);
    }
    // Accepts the start values before constraints exist, so the later edit is the one change they
    // have to settle.
    top.RequestAccept();
    const ByteThresholds t{b[0], b[1], b[2], b[3]};
    const ThresholdPart parts[4] = {ThresholdPart::LevelLM, ThresholdPart::HystLM, ThresholdPart::LevelMH,
                                    ThresholdPart::HystMH};
    for (int k = 0; k < 4; ++k) {
      // Creating the constraints backwards must give the same result, as their order of work must
      // not depend on their order of creation.
      const int i = c.reversed ? 3 - k : k;
      b[i]->MakeDependant<VSB_ConstraintAnaInput>(parts[i], t);
    }
    b[c.edited]->LoadValue(c.value);
    top.RequestAccept();
    for (int i = 0; i < 4; ++i) EXPECT_EQ(b[i]->GetValue(), c.expect[i]) << "case " << c.edited << " part " << i;
  }
}

TEST_F(ValueConstraintsTest, HysteresisFromDeviceIsClampedInFirstRound)
{
  VSettingByte& levelLM = NewByte(100);
  VSettingByte& hystLM = NewByte(200);
  VSettingByte& levelMH = NewByte(200);
  VSettingByte& hystMH = NewByte(5);
  AddThresholdConstraints(ByteThresholds{&levelLM, &hystLM, &levelMH, &hystMH});
  // A single constraint pass, without the repeats of an accept, already has to bring 200 down to
  // 127.
  root.DoPass(spConstraint);
  EXPECT_EQ(hystLM.GetValue(), 127);
}

TEST_F(ValueConstraintsTest, MismatchedThresholdPartIsRefused)
{
  VSettingByte& a = NewByte(0);
  VSettingByte& b = NewByte(0);
  // The part says low/medium hysteresis, but that place in the set holds b, not a. The constructor
  // compares the two and throws, so a constraint cannot hang on the wrong setting.
  EXPECT_THROW(a.MakeDependant<VSB_ConstraintAnaInput>(ThresholdPart::HystLM, ByteThresholds{&a, &b, &b, &b}),
               std::invalid_argument);
}

TEST_F(ValueConstraintsTest, WordThresholdsSigned)
{
  VSettingTop top;
  VSettingWord* w[4];
  const int start[4] = {-100, 10, 100, 10};
  for (int i = 0; i < 4; ++i) {
    w[i] = &top.Add(std::make_unique<VSettingWord>());
    // The setting stores an unsigned word; negative thresholds go in as two's complement and are
    // cast back to int16_t for comparison.
    w[i]->SetValue(uint16_t(start[i] & 0xFFFF));
  }
  top.RequestAccept();
  AddThresholdConstraints(WordThresholds{w[0], w[1], w[2], w[3]}, WordRange{-1000, 1000});
  w[0]->SetValue(uint16_t(95));  // the low threshold edited up into the high band
  top.RequestAccept();
  EXPECT_EQ(w[0]->GetValue(), 95);
  EXPECT_EQ(int16_t(w[2]->GetValue()), 116);  // 95 + 10 + 10 + 1
  // The low band reaches down by its hysteresis, so -995 leaves room for 5 above the lower limit
  // of -1000.
  w[0]->SetValue(uint16_t(-995 & 0xFFFF));
  top.RequestAccept();
  EXPECT_EQ(int16_t(w[0]->GetValue()), -995);
  EXPECT_EQ(w[1]->GetValue(), 5);  // the band stays inside the range
}

// A new configuration's thresholds are all 0. The settings may sit in the tree in any order; the
// rules still run low/medium level, its hysteresis, medium/high level, its hysteresis: words give
// the low/medium level -1, bytes (which cannot go below 0) the medium/high level 1.
TEST_F(ValueConstraintsTest, ThresholdsFromZeroWhateverTheTreeOrder)
{
  // next_permutation visits all 24 orders only when it starts from the sorted one.
  std::array<int, 4> order{0, 1, 2, 3};
  do {
    VSettingTop top;
    std::array<VSettingByte*, 4> b{};
    std::array<VSettingWord*, 4> w{};
    // The position in the tree follows the permutation, while the index in b and w keeps naming
    // the same threshold.
    for (int i : order) b[size_t(i)] = &top.Add(std::make_unique<VSettingByte>());
    for (int i : order) w[size_t(i)] = &top.Add(std::make_unique<VSettingWord>());
    AddThresholdConstraints(ByteThresholds{b[0], b[1], b[2], b[3]});
    AddThresholdConstraints(WordThresholds{w[0], w[1], w[2], w[3]}, WordRange{-32768, 32767});
    top.RequestAccept();
    const std::string where = ::testing::PrintToString(order);
    EXPECT_EQ((std::array<int, 4>{b[0]->GetValue(), b[1]->GetValue(), b[2]->GetValue(), b[3]->GetValue()}),
              (std::array<int, 4>{0, 0, 1, 0}))
        << where;
    // 0xFFFF is -1, and -1 + 0 + 0 + 1 = 0 leaves the other three words untouched.
    EXPECT_EQ((std::array<int, 4>{w[0]->GetValue(), w[1]->GetValue(), w[2]->GetValue(), w[3]->GetValue()}),
              (std::array<int, 4>{0xFFFF, 0, 0, 0}))
        << where;
  } while (std::next_permutation(order.begin(), order.end()));
}

TEST_F(ValueConstraintsTest, ByteMaskKeepsFixedBits)
{
  VSettingByte& b = NewByte(0xFF);
  // The first number picks the fixed bits and the second gives their value, so bit 7 is held at 0
  // and the rest stays free.
  b.MakeDependant<VSettingByteMask>(ByteBits{0x80, 0x00});
  root.RequestAccept();
  EXPECT_EQ(b.GetValue(), 0x7F);
}

TEST_F(ValueConstraintsTest, EmptyStringsSetBits)
{
  // Counts how often the constraint asks a string to show itself as editable or read-only, and
  // returns false each time.
  struct LookProbe : VSettingVarByteArray {
    bool ShowReadOnly() override { return ++readOnly, false; }
    bool ShowEditable() override { return ++editable, false; }
    int readOnly = 0, editable = 0;
  } s1, s2;
  // A lone zero byte counts as empty, just like s2, which was not given a value.
  s1.SetValue(std::string(1, '\0'));
  VSettingByte& b = NewByte(0x00);
  b.MakeDependant<VSB_ConstraintNStr2Bit>(ByteBits{0x01, 0x01}, std::vector<VSettingVarByteArray*>{&s1, &s2}, true);
  root.RequestAccept();
  EXPECT_EQ(b.GetValue(), 0x01);
  EXPECT_GT(s1.editable, 0);
  s2.SetValue("x");
  // Clears the bit left from the first half; with text in s2 the constraint must not set it again.
  b.LoadValue(0);
  root.RequestAccept();
  EXPECT_EQ(b.GetValue(), 0x00);
  EXPECT_GT(s2.readOnly, 0);
}

TEST_F(ValueConstraintsTest, DifferentValuesCycle)
{
  VSettingByte& a = NewByte(0);
  VSettingByte& b = NewByte(31);
  a.MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{&a, &b}, 0, 31);
  b.MakeDependant<VSB_ConstraintDifVals>(std::vector<VSettingByte*>{&a, &b}, 0, 31);
  // Settles both values first, so that the edit of a is the newer one and b has to move. From 31,
  // the top of the range, b wraps round to 0.
  root.RequestAccept();
  a.LoadValue(31);  // the user sets a to b's value
  root.RequestAccept();
  EXPECT_EQ(a.GetValue(), 31);
  EXPECT_EQ(b.GetValue(), 0);
}

TEST_F(ValueConstraintsTest, LessOrGreaterEqual)
{
  // The other value may not exceed the own one and is lowered to it, 9 to 5, while a smaller one
  // stays. The first two rows differ in the second option alone: without it, 0xFF in the other
  // setting is left as it is.
  const struct {
    uint8_t own, other;
    LEGEOptions options;
    uint8_t otherAfter;
  } cases[] = {{0x05, 0xFF, {true, true}, 0x05},
               {0x05, 0xFF, {true, false}, 0xFF},
               {0x05, 0x09, {false, false}, 0x05},
               {0x05, 0x01, {false, false}, 0x01}};
  for (const auto& c : cases) {
    VSettingTop top;
    auto& own = top.Add(std::make_unique<VSettingByte>());
    auto& other = top.Add(std::make_unique<VSettingByte>());
    own.MakeDependant<VSB_ConstraintLEGE>(other, c.options);
    // Accepted before own is edited, so own holds the later change and the other value is the one
    // to give way.
    other.LoadValue(c.other);
    top.RequestAccept();
    own.LoadValue(c.own);
    top.RequestAccept();
    EXPECT_EQ(other.GetValue(), c.otherAfter) << int(c.own) << " " << int(c.other);
  }
}

} // namespace
