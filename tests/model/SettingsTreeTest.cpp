/*
 * Exercises the settings tree without real controls: bytes hang under a top node, with bindings or
 * a bit view under each byte that needs them. An edit goes up from a binding to its byte through
 * ChildChanged; an accept, revert or refresh then brings values and colours back down. A byte's
 * value, accepted value and image value are told apart, and IsAccepted decides whether a refresh
 * keeps a change or reverts it. The fake bindings and the fake constraint record what the tree
 * does to them.
 */
#include "FakeServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingByte.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// A byte binding with a simulated control: ShowValue copies the held value into the control.
class FakeByteBinding : public VSettingByteDependant {
public:
  using VSettingByteDependant::VSettingByteDependant;
  uint8_t GetValue() override { return held; }
  bool SetValue(uint8_t v) override
  {
    const bool changed = v != held;
    held = v;
    return changed;
  }
  bool ShowValue() override
  {
    const bool changed = control != held;
    control = held;
    return changed;
  }
  // Text that cannot be read counts as a difference even when control and held agree. The Colours
  // test needs this to get red after an Edit, which makes the two equal.
  bool ControlDiffers(bool) override { return !parses || control != held; }
  void ShowColour() override { ++colourShown; }
  // The user types a value and the binding reports the edit.
  void Edit(uint8_t v)
  {
    // The report names the binding and the force flag but not the value, so held must be set
    // before ChildChanged for the byte to pick up the new one.
    control = v;
    held = v;
    ChildChanged(this, false);
  }
  void SetError(bool e) { SetErrorFlag(e); }

  uint8_t held = 0;
  uint8_t control = 0;
  bool parses = true;
  int colourShown = 0;
};

class FakeBitBinding : public VSettingBitDependant {
public:
  using VSettingBitDependant::VSettingBitDependant;
  bool GetValue() override { return held; }
  bool SetValue(bool v) override
  {
    const bool changed = v != held;
    held = v;
    return changed;
  }
  void Check(bool v)
  {
    held = v;
    ChildChanged(this, false);
  }
  bool held = false;
};

// Changes something in every constraint round.
class RestlessConstraint : public VSetting {
public:
  using VSetting::VSetting;
  bool ApplyConstraint() override
  {
    // Returning true claims a change, so the pass's own limit has to end the rounds. The cast
    // holds only for a constraint added directly to a VSettingTop.
    rounds.push_back(static_cast<VSettingTop*>(Parent())->PassRound);
    return true;
  }
  std::vector<int> rounds;
};

class SettingsTreeTest : public ::testing::Test {
protected:
  SettingsTreeTest() { svc.controller.root = &root; }
  VSettingByte& NewByte() { return root.Add(std::make_unique<VSettingByte>()); }

  // Declared before root so that root is destroyed first, while the services still exist.
  kxtest::FakeServices svc;
  VSettingTop root;
};

TEST_F(SettingsTreeTest, RemoveDependantFillsGapWithLast)
{
  VSettingByte& byte = NewByte();
  auto& a = byte.MakeDependant<FakeByteBinding>();
  auto& b = byte.MakeDependant<FakeByteBinding>();
  auto& c = byte.MakeDependant<FakeByteBinding>();
  // The last dependant moves into the freed place, so {a, b, c} becomes {c, b} and the order is
  // not kept. Ownership passes to the caller: taken keeps a alive, so its address is still valid
  // for the second removal, which finds nothing and returns null.
  std::unique_ptr<VSettingByteDependant> taken = byte.RemoveDependant(&a);
  EXPECT_EQ(taken.get(), &a);
  ASSERT_EQ(byte.Dependants().size(), 2u);
  EXPECT_EQ(byte.Dependants()[0].get(), &c);
  EXPECT_EQ(byte.Dependants()[1].get(), &b);
  EXPECT_EQ(byte.RemoveDependant(&a), nullptr);
}

TEST_F(SettingsTreeTest, DependantOfAnotherByteIsRefused)
{
  VSettingByte& one = NewByte();
  VSettingByte& two = NewByte();
  EXPECT_THROW(one.AddDependant(std::make_unique<FakeByteBinding>(two)), std::invalid_argument);
}

TEST_F(SettingsTreeTest, SetValueAndOnChange)
{
  VSettingByte& byte = NewByte();
  int events = 0;
  // The handler gets the new value by reference and may replace it before it is held: here 9
  // becomes 5.
  byte.OnChange.Set(this, [&](VSettingByte&, bool force, uint8_t& v, uint8_t old) {
    ++events;
    EXPECT_FALSE(force);
    EXPECT_EQ(old, 0);
    if (v == 9) v = 5;
  });
  EXPECT_FALSE(byte.SetValue(0));
  EXPECT_EQ(events, 0);
  // Setting the value already held still brings the image value back in line, from 3 to 0,
  // although the call returns false.
  byte.SetImageValue(3);
  EXPECT_FALSE(byte.SetValue(0));
  EXPECT_EQ(byte.GetImageValue(), 0);
  EXPECT_TRUE(byte.SetValue(9));
  EXPECT_EQ(events, 1);
  EXPECT_EQ(byte.GetValue(), 5);  // the handler's choice stands
  EXPECT_TRUE(byte.IsAccepted());
}

TEST_F(SettingsTreeTest, LoadValueLeavesAcceptedOnlyWhenSomethingDiffers)
{
  VSettingByte& byte = NewByte();
  // Clears any outstanding refresh request, so that a later one can be put down to the calls
  // below.
  root.Refresh();
  ASSERT_FALSE(byte.RefreshNeeded());
  byte.LoadValue(0);  // equal to value and image value
  EXPECT_TRUE(byte.IsAccepted());
  EXPECT_FALSE(byte.RefreshNeeded());
  // The value is still 0 but the image value is now 7, and that difference makes the same load
  // leave the byte pending.
  byte.SetImageValue(7);
  byte.LoadValue(0);
  EXPECT_FALSE(byte.IsAccepted());
  EXPECT_TRUE(byte.RefreshNeeded());
  EXPECT_TRUE(root.RefreshNeeded());
}

TEST_F(SettingsTreeTest, ForcedChildChangeRaisesOnChange)
{
  VSettingByte& byte = NewByte();
  auto& binding = byte.MakeDependant<FakeByteBinding>();
  bool forced = false;
  byte.OnChange.Set(this, [&](VSettingByte&, bool force, uint8_t&, uint8_t) { forced = force; });
  // Binding and byte both hold 0, so the force flag alone causes the event.
  byte.ChildChanged(&binding, true);
  EXPECT_TRUE(forced);
  EXPECT_FALSE(byte.IsAccepted());
  EXPECT_EQ(svc.window.saved, std::vector<bool>{false});
}

TEST_F(SettingsTreeTest, EditTravelsUpAndAcceptCommits)
{
  VSettingByte& byte = NewByte();
  auto& binding = byte.MakeDependant<FakeByteBinding>();
  root.Refresh();
  binding.Edit(42);
  EXPECT_EQ(byte.GetValue(), 42);
  EXPECT_FALSE(binding.IsAccepted());
  binding.RequestAccept();
  EXPECT_TRUE(byte.IsAccepted());
  EXPECT_TRUE(binding.IsAccepted());
  EXPECT_FALSE(byte.DiffersFromAccepted());
  EXPECT_EQ(binding.CurrentColour(), clBlack);
}

TEST_F(SettingsTreeTest, RevertRestoresAcceptedValue)
{
  VSettingByte& byte = NewByte();
  auto& binding = byte.MakeDependant<FakeByteBinding>();
  byte.LoadValue(10);
  root.RequestAccept();
  binding.Edit(11);
  binding.RequestRevert();
  EXPECT_EQ(byte.GetValue(), 10);
  EXPECT_EQ(binding.held, 10);
  EXPECT_FALSE(byte.IsAccepted());  // pending until an accept
  root.RequestAccept();
  EXPECT_TRUE(byte.IsAccepted());
}

TEST_F(SettingsTreeTest, PendingEditKeptAcceptedStrayChangeReverted)
{
  VSettingByte& byte = NewByte();
  byte.LoadValue(10);
  root.RequestAccept();
  // SetValue leaves the byte accepted, so the refresh puts 10 back; LoadValue makes it pending, so
  // 30 survives. The explicit mark is there because a refresh that nothing asked for does no work.
  byte.SetValue(20);  // a plain change on an accepted setting
  byte.MarkForRefresh();
  root.Refresh();
  EXPECT_EQ(byte.GetValue(), 10);  // pass 0 reverted it
  byte.LoadValue(30);
  root.Refresh();
  EXPECT_EQ(byte.GetValue(), 30);
}

TEST_F(SettingsTreeTest, Colours)
{
  VSettingByte& byte = NewByte();
  auto& binding = byte.MakeDependant<FakeByteBinding>();
  root.RequestAccept();
  // Accepted binding whose value differs from its accepted one: blue.
  binding.held = 7;
  binding.Refresh();
  EXPECT_EQ(binding.CurrentColour(), clBlack);  // the fake binding has no accepted value of its own
  byte.SetValue(7);
  byte.Refresh();
  EXPECT_EQ(byte.CurrentColour(), clBlue);
  // Pending binding whose text cannot be read: red.
  binding.parses = false;
  binding.Edit(8);
  binding.Refresh();
  EXPECT_EQ(binding.CurrentColour(), clRed);
  const int shown = binding.colourShown;
  binding.Refresh();
  EXPECT_EQ(binding.colourShown, shown);  // unchanged colour is not shown again
  binding.SetError(true);
  // Accepting clears the error flag and the red, even though parses is still false.
  binding.RequestAccept();
  EXPECT_EQ(binding.CurrentColour(), clBlack);
  EXPECT_FALSE(binding.ErrorFlag());
}

TEST_F(SettingsTreeTest, MarkForRefreshClimbsOnce)
{
  struct CountingParent : VSetting {
    void MarkForRefresh() override
    {
      ++marks;
      VSetting::MarkForRefresh();
    }
    int marks = 0;
  } parent;
  VSetting child(&parent);
  // Leaves child unmarked, so the first mark climbs to the parent; the second finds child already
  // marked and stops there.
  child.Refresh();
  child.MarkForRefresh();
  EXPECT_EQ(parent.marks, 1);
  child.MarkForRefresh();
  EXPECT_EQ(parent.marks, 1);
}

TEST_F(SettingsTreeTest, ConstraintRoundsAreBounded)
{
  for (int nodes : {0, 4}) {
    VSettingTop top;
    for (int i = 0; i < nodes; ++i) top.Add(std::make_unique<VSettingByte>());
    auto& restless = top.Add(std::make_unique<RestlessConstraint>());
    top.RequestAccept();
    // The limit grows with the tree: one round for each node under the top, the constraint
    // included, plus 10. With 4 bytes that is 4 + 1 + 10 = 15 rounds, numbered 0 to 14; with none
    // it is 11, numbered 0 to 10.
    EXPECT_EQ(int(restless.rounds.size()), nodes + 1 + 10);
    EXPECT_EQ(restless.rounds.front(), 0);
    EXPECT_EQ(restless.rounds.back(), nodes + 10);
    EXPECT_EQ(top.PassRound, -1);
  }
}

TEST_F(SettingsTreeTest, QuietTreeStopsAfterFirstRound)
{
  NewByte();
  root.RequestAccept();
  EXPECT_EQ(root.PassRound, -1);
  root.Refresh();  // nothing asked: no work
  EXPECT_EQ(root.PassRound, -1);
}

TEST_F(SettingsTreeTest, BaseReportText)
{
  VSettingByte& byte = NewByte();
  EXPECT_EQ(byte.getAsText("x", 0), "VSettingByte.getAsText(x) not implemented");
}

// ---- bits ----

TEST_F(SettingsTreeTest, BitsMakeTheByteAndFollowIt)
{
  VSettingByte& byte = NewByte();
  auto& bits = byte.MakeDependant<VSettingBitByte>();
  EXPECT_EQ(bits.GetBit(8), nullptr);
  EXPECT_EQ(bits.GetBit(-1), nullptr);
  auto& check7 = bits.GetBit(7)->MakeDependant<FakeBitBinding>();
  // Bit 0 adds 0x01 by a load and bit 7 adds 0x80 by its binding; both ways reach the byte, giving
  // 0x81.
  bits.GetBit(0)->LoadValue(true);
  check7.Check(true);
  EXPECT_EQ(bits.GetValue(), 0x81);
  EXPECT_EQ(byte.GetValue(), 0x81);
  root.RequestAccept();

  // Now the other direction: 0x06 is bits 1 and 2, so bit 7 goes off and its binding, checked
  // before, must follow.
  byte.LoadValue(0x06);
  root.Refresh();
  for (int i = 0; i < 8; ++i) EXPECT_EQ(bits.GetBit(i)->GetValue(), i == 1 || i == 2) << i;
  EXPECT_FALSE(check7.held);
}

TEST_F(SettingsTreeTest, BitLoadOfOwnValueLeavesByte)
{
  VSettingByte& byte = NewByte();
  auto& bits = byte.MakeDependant<VSettingBitByte>();
  root.RequestAccept();
  int events = 0;
  byte.OnChange.Set(this, [&](VSettingByte&, bool, uint8_t&, uint8_t) { ++events; });
  // An equal load leaves the bit itself pending, unlike an equal load on a byte, but the byte's
  // value stays the same and the byte is not disturbed.
  bits.GetBit(3)->LoadValue(false);
  EXPECT_EQ(events, 0);
  EXPECT_TRUE(byte.IsAccepted());
  EXPECT_FALSE(bits.GetBit(3)->IsAccepted());
}

// ---- layout node of a byte ----

TEST_F(SettingsTreeTest, ByteLayoutNode)
{
  VConfigByteArray image;
  VSettingByte& byte = NewByte();
  byte.SetImageValue(9);
  bool missing = false;
  // Measure returns the size, one byte. With nothing in the image it reports the byte missing and
  // leaves the image value at 9.
  EXPECT_EQ(byte.GetEep()->Measure(image, 0, eeSourceShowing, missing), 1);
  EXPECT_TRUE(missing);
  EXPECT_EQ(byte.GetImageValue(), 9);

  image.SetMirrorByte(0, 0x33, mkConfirmed);
  missing = false;
  byte.GetEep()->Measure(image, 0, eeSourceMirror, missing);
  EXPECT_FALSE(missing);
  EXPECT_EQ(byte.GetImageValue(), 0x33);

  byte.SetValue(0x44);
  int position = 0;
  EXPECT_TRUE(byte.GetEep()->Write(image, position, false));
  EXPECT_EQ(image.GetShowingByte(0), 0x44);
  root.RequestAccept();
  image.ClearShowingTags();
  // Read takes the byte at position, moves position on by one and, like a load of a new value,
  // leaves the setting pending.
  image.setShowingByte(0, 0x55);
  position = 0;
  EXPECT_FALSE(byte.GetEep()->Read(image, position, 1));
  EXPECT_EQ(position, 1);
  EXPECT_EQ(byte.GetValue(), 0x55);
  EXPECT_FALSE(byte.IsAccepted());
}

} // namespace
