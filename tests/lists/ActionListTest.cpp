/*
 * Checks how an action list passes between its three forms: bytes in the device image, XML nodes,
 * and the editing state that accept and revert act on. The fixture places a marker, the list's
 * reference and the list's body in one image, while the user table holding the actions' subsets
 * stays outside it. Tests add actions, commit them through the root, then lay out, interpret, edit
 * or revert. A committed action that is removed leaves an empty slot until the next accept or
 * revert, so slot positions and row numbers can differ in between.
 */
#include "model/ModelServices.h"
#include "ListsFixture.h"
#include "support/DebugNoteCounter.h"

#include "foundation/XmlUtils.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/SelectionMoves.h"
#include "lists/VMostGlobalUserList.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

using kxtest::Bytes;
using ::testing::ElementsAre;

namespace {

// Keeps the pointers of removed actions so that tests can compare them by address; they must not
// be dereferenced, because the list is letting go of those actions.
class RecordingDependant : public VActionListDependant {
public:
  using VActionListDependant::VActionListDependant;
  void ActionRemoved(VAction* action) override { removed.push_back(action); }
  bool Accept() override
  {
    ++accepts;
    return false;
  }
  std::vector<VAction*> removed;
  int accepts = 0;
};

class FakePicker : public IUserPickerWindowState {
public:
  bool PickerShown() override { return shown; }
  bool shown = true;
};

// One action list after a marker byte: its reference record, then its body.
class ActionListTest : public kxtest::ImageFixture {
protected:
  ActionListTest()
      : table(root.Add(std::make_unique<VMostGlobalUserList>(2, nullptr))),
        list(root.Add(std::make_unique<VActionList>(nullptr, 0x0102, table, "Event", 3, "Událost %1")))
  {
    // The marker occupies address 0, which puts the six-byte reference at 1 and the body at 7. A
    // body address of 7 in the expected bytes comes from this order.
    image.Root().addSubSetting(&marker);
    image.Root().addSubSetting(list.GetRef());
    image.Root().addSubSetting(list.GetBody());
  }
  // Appends at the end and reports the change, as the tests also do by hand after editing the list
  // directly. The list must have room, since InsertAction returns null once it holds 255 actions.
  template <class T> T& Add(const std::string& text)
  {
    auto* a = static_cast<T*>(list.InsertAction(int(list.Actions().size()), std::make_unique<T>(list, table)));
    a->SetText(text);
    list.ChildChanged(nullptr, false);
    return *a;
  }

  VESFixedByte marker{0xAA};
  // Must stay declared before list: members are initialised in declaration order, and the list is
  // constructed with this table.
  VMostGlobalUserList& table;
  VActionList& list;
};

// A list at its defaults, enabled and without actions, needs neither reference nor body, so only
// the marker is left.
TEST_F(ActionListTest, NewListWritesNothing)
{
  EXPECT_THAT(LayOut(), ElementsAre(0xAA));
  EXPECT_TRUE(list.isEmpty());
}

// Clearing the flags departs from the default, so the list must be stored even though it is empty.
// After the marker come the event code 0x0102 low byte first, the body address 7, and a body of
// flags 0 and count 0.
TEST_F(ActionListTest, DisabledEmptyListWritesTwoByteBodyAndItsReference)
{
  list.Flags = 0;
  EXPECT_THAT(LayOut(), ElementsAre(0xAA, 0x02, 0x01, 7, 0, 0, 0, 0, 0));
  EXPECT_TRUE(list.isEmpty());
}

TEST_F(ActionListTest, SmsEntryBytes)
{
  VActionSMS& sms = Add<VActionSMS>("AB");
  // The table is not registered in this image, so nothing places its subsets; the address is set
  // by hand and must come out low byte first, as 0x23 0x01.
  table.Subsets()[size_t(sms.SubsetIndex())].ImageAddress = 0x0123;
  int pos = 0x40;
  ASSERT_TRUE(list.GetBody()->Write(image, pos, true));
  // Write advances pos, so it is set back to let the second pass cover the same bytes as the
  // first.
  pos = 0x40;
  ASSERT_TRUE(list.GetBody()->Write(image, pos, false));
  Bytes body;
  for (int a = 0x40; a < pos; ++a) body.push_back(image.GetShowingByte(a));
  // Flags 1, count 1, record length 6, then the record: type 1, subset address, text length 2 and
  // the two letters.
  EXPECT_THAT(body, ElementsAre(0x01, 0x01, 0x06, 0x01, 0x23, 0x01, 0x02, 0x41, 0x42));
  // Writing the body is what tells the reference where the body lies.
  EXPECT_EQ(list.GetRef()->GetAddress(), 0x40);
}

TEST_F(ActionListTest, ReadsBackWhatItWrote)
{
  Add<VActionSMS>("Hello");
  Add<VActionDomino>("1,2");
  Add<VActionDTMF>("#9");
  list.Flags = 0;
  root.RequestAccept();
  const Bytes written = LayOut();

  // The copy needs the same event code 0x0102, otherwise it would ignore the reference written by
  // the first list.
  VActionList copy(&root, 0x0102, table, "Event", 3, "Událost %1");
  VConfigByteArray other;
  other.SetMemorySize(2048);
  VESFixedByte otherMarker{0xAA};
  other.Root().addSubSetting(&otherMarker);
  other.Root().addSubSetting(copy.GetRef());
  other.Root().addSubSetting(copy.GetBody());
  Show(other, written);
  ASSERT_EQ(other.Interpret(), int(written.size()));
  ASSERT_EQ(copy.Actions().size(), 3u);
  EXPECT_NE(dynamic_cast<VActionSMS*>(copy.Actions()[0]), nullptr);
  EXPECT_EQ(dynamic_cast<VActionDomino*>(copy.Actions()[1])->Text(), "1,2");
  EXPECT_EQ(dynamic_cast<VActionDTMF*>(copy.Actions()[2])->TypeByte(), 2);
  EXPECT_EQ(copy.Flags, 0);
}

TEST_F(ActionListTest, ReferenceOfAnotherEventIsIgnored)
{
  Add<VActionSMS>("x");
  list.Flags = 0;
  // The code here is 0x0909 instead of 0x0102. Interpreting still succeeds, but the list falls
  // back to its defaults: flags 1, and the action added before is gone.
  Show(image, {0xAA, 0x09, 0x09, 7, 0, 0, 0, 5, 0});
  ASSERT_GE(image.Interpret(), 0);
  EXPECT_EQ(list.Flags, 1);
  EXPECT_TRUE(list.Actions().empty());
  EXPECT_TRUE(list.isEmpty());
}

struct BadBody {
  const char* what;
  Bytes bytes;
};

class BadBodyTest : public ActionListTest, public ::testing::WithParamInterface<BadBody> {};

TEST_P(BadBodyTest, ReadFails)
{
  kxtest::DebugNoteCounter notes;
  Show(image, GetParam().bytes);
  int pos = 0;
  bool missing = false;
  EXPECT_EQ(list.GetRef()->Measure(image, 0, eeSourceShowing, missing), 6);
  // The bad body makes the reference's Read fail, while the body's own Read with length 0
  // succeeds.
  EXPECT_FALSE(list.GetRef()->Read(image, pos, 6));
  EXPECT_TRUE(list.GetBody()->Read(image, pos, 0)) << GetParam().what;
}

// These images have no marker, so the reference starts at 0 and names 6 as the body address. Each
// body holds flags 1 and count 1, then one record: length 4 with type 7, length 1 with type 0, or
// length 2 with type 1, which ends before the text length.
INSTANTIATE_TEST_SUITE_P(Bodies, BadBodyTest,
                         ::testing::Values(BadBody{"unknown type", {2, 1, 6, 0, 0, 0, 1, 1, 4, 7, 0, 0, 0}},
                                           BadBody{"type 0 on an empty slot", {2, 1, 6, 0, 0, 0, 1, 1, 1, 0}},
                                           BadBody{"record too short", {2, 1, 6, 0, 0, 0, 1, 1, 2, 1, 5}}));

TEST_F(ActionListTest, XmlEnabledAndKnownChildrenInOrder)
{
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  VZelXmlNode* e = doc->AddChild("Event3 Enabled=\"0\"");
  // Child names match in either case, so "sms" loads, while the unknown "Note" is passed over and
  // is gone after saving.
  e->AddChild("DTMF")->AddChild("Tones")->SetText("12");
  e->AddChild("Note");
  e->AddChild("sms")->AddChild("Text")->SetText("Hi");
  list.SetXmlNode(e);
  root.DoPass(spLoadFromXml);
  EXPECT_EQ(list.Flags & 1, 0);
  ASSERT_EQ(list.Actions().size(), 2u);
  EXPECT_EQ(dynamic_cast<VActionWithUsers*>(list.Actions()[0])->TypeByte(), 2);
  EXPECT_EQ(dynamic_cast<VActionWithUsers*>(list.Actions()[1])->Text(), "Hi");
  EXPECT_FALSE(list.IsAccepted());

  root.RequestAccept();
  EXPECT_EQ(list.AcceptedActions(), list.Actions());
  root.DoPass(spSaveToXml);
  EXPECT_EQ(e->GetAttribute("Enabled"), "0");
  ASSERT_EQ(e->GetChildCount(), 2);
  EXPECT_EQ(e->GetChild(0)->GetName(), "DTMF");
  EXPECT_EQ(e->GetChild(1)->FindChild("Text")->GetText(), "Hi");
}

TEST_F(ActionListTest, TooManyActionsAreRefused)
{
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  VZelXmlNode* e = doc->AddChild("Event3");
  for (int i = 0; i < 260; ++i) e->AddChild("SMS");
  list.SetXmlNode(e);
  root.DoPass(spLoadFromXml);
  EXPECT_EQ(list.ActionCount(), 255);
  // Five of the 260 children do not fit, yet loading reports them in a single box. The refused
  // insertion below adds a second one.
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(list.InsertAction(0, std::make_unique<VActionSMS>(list, table)), nullptr);
  EXPECT_EQ(svc.window.boxes.size(), 2u);
  EXPECT_EQ(list.ActionCount(), 255);
}

TEST_F(ActionListTest, CancelBringsDeletedActionBackAndFreesAddedOne)
{
  auto owned = std::make_unique<RecordingDependant>(&list);
  // Ownership moves to the list on the next line, so the reference has to be taken first.
  RecordingDependant& dependant = *owned;
  list.AddDependant(std::move(owned));
  VActionSMS& first = Add<VActionSMS>("one");
  VActionDTMF& second = Add<VActionDTMF>("2");
  root.RequestAccept();
  EXPECT_GE(dependant.accepts, 1);
  const size_t subsets = table.Subsets().size();

  list.RemoveAction(&first);
  // The removed action left an empty slot at 0, so index 2 is still the end. The slots now hold
  // nothing, second and added, which is why row 0 maps to slot 1.
  VAction* added = list.InsertAction(2, std::make_unique<VActionDomino>(list, table));
  EXPECT_EQ(list.ActionCount(), 2);
  EXPECT_EQ(list.ActionIndex(0), 1);
  list.ChildChanged(nullptr, false);
  root.RequestRevert();
  ASSERT_EQ(list.Actions().size(), 2u);
  EXPECT_EQ(list.Actions()[0], &first);
  EXPECT_EQ(list.Actions()[1], &second);
  EXPECT_THAT(dependant.removed, ElementsAre(added));

  // Deleting a never committed action frees it at once; committed ones go at the next accept.
  VAction* fresh = list.InsertAction(0, std::make_unique<VActionSMS>(list, table));
  list.RemoveAction(fresh);
  EXPECT_EQ(dependant.removed.back(), fresh);
  list.RemoveAction(&second);
  list.ChildChanged(nullptr, false);
  root.RequestAccept();
  EXPECT_EQ(dependant.removed.back(), &second);
  EXPECT_EQ(list.Actions().size(), 1u);
  table.CompactSubsets();  // as the table's next write does
  // The count was taken with two committed actions. The added and fresh ones have come and gone
  // since, so only the subset of second is missing.
  EXPECT_EQ(table.Subsets().size(), subsets - 1);
}

TEST_F(ActionListTest, RowsMoveAroundEmptySlotsAndRevertRestoresOrder)
{
  VAction* a[5];
  for (int i = 0; i < 5; ++i) a[i] = &Add<VActionSMS>(std::string(1, char('1' + i)));
  root.RequestAccept();
  list.RemoveAction(a[1]);  // an empty slot among the rows; rows are now 1, 3, 4, 5

  // Rows 2 and 3 of four moved up: 3, 4, 1, 5, still selected; Up then has nothing to move.
  std::vector<bool> selected{false, true, true, false};
  list.ReorderRows(MoveSelectedUp(selected));
  // The new row order 3, 4, 1, 5 is dealt into the occupied slots, while the empty slot keeps
  // position 1.
  EXPECT_THAT(list.Actions(), ElementsAre(a[2], nullptr, a[3], a[0], a[4]));
  EXPECT_EQ(selected, (std::vector<bool>{true, true, false, false}));
  EXPECT_FALSE(CanMoveSelectedUp(selected));
  EXPECT_TRUE(CanMoveSelectedDown(selected));
  // A reordering must name all four rows; three indices are refused.
  EXPECT_THROW(list.ReorderRows({0, 1, 2}), std::logic_error);

  list.ChildChanged(nullptr, false);
  root.RequestRevert();
  EXPECT_THAT(list.Actions(), ElementsAre(a[0], a[1], a[2], a[3], a[4]));
}

TEST_F(ActionListTest, ShowPassesWaitWhileThePickerIsOpen)
{
  FakePicker picker;
  IUserPickerWindowState* previous = SetUserPickerWindowState(&picker);
  EXPECT_FALSE(list.TakesPartInPass(spAcceptAndShow));
  EXPECT_FALSE(list.TakesPartInPass(spRevertAndShow));
  EXPECT_TRUE(list.TakesPartInPass(spRefresh));
  picker.shown = false;
  EXPECT_TRUE(list.TakesPartInPass(spAcceptAndShow));
  // The picker is a local, so the earlier state must be put back before it goes out of scope. The
  // checks above use EXPECT, which lets the test reach this line even when one fails.
  SetUserPickerWindowState(previous);
}

TEST_F(ActionListTest, CaptionUsesTheNumberOrTheCaptionText)
{
  EXPECT_EQ(list.GetCaption(), modelsvc::UiDefaultLossy("Událost 3"));
  list.CaptionText = "Vstup A";
  EXPECT_EQ(list.GetCaption(), modelsvc::UiDefaultLossy("Událost Vstup A"));
  // The reference's name keeps the number even after a caption text is set.
  EXPECT_EQ(list.GetRef()->Name, "actionList-ref: Událost 3");
}

} // namespace
