/*
 * Drives the shared action-list window by mouse and key and checks that the list, the tree rows,
 * the controllers and the page buttons stay in step. A case usually adds actions, accepts them and
 * clicks a page button before it edits. Edits change the list at once: OK or opening the other
 * list commits them, while Cancel and Escape go back to the accepted state. Both controllers use
 * the same window, so opening one list closes the other.
 */
#include "ActionListWindowFixture.h"

#include "support/DebugNoteCounter.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class ActionListWindowTest : public kxtest::ActionListWindowFixture {};

TEST_F(ActionListWindowTest, OpensOnTheListWithARowPerActionAndPressedButtons)
{
  Add<VActionSMS>(*listA, "Alarm");
  Add<VActionDTMF>(*listA, "12#");
  Add<VActionDomino>(*listA, "*9");
  root.RequestAccept();
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_NORMAL");
  EXPECT_FALSE(controllerA->IsListEmpty());
  EXPECT_TRUE(controllerB->IsListEmpty());

  QTest::mouseClick(buttonA, Qt::LeftButton);
  ASSERT_TRUE(Window().isVisible());
  EXPECT_TRUE(controllerA->IsOpen());
  // The 1 given to the list replaces %1 in its caption, and the window adds a space on either
  // side.
  EXPECT_EQ(Window().LabelMain->text().toStdString(), " Akce A 1 ");
  EXPECT_EQ(Tree().RootNodeCount(), 3u);
  EXPECT_EQ(Tree().Text(Row(0), 0), "SMS pro 0 u\x9eivatel\xf9: Alarm");
  // Opening focuses and selects the first row by itself. That enables the details button, and with
  // two rows below it only the way down is open.
  EXPECT_EQ(Tree().FocusedNode(), Row(0));
  EXPECT_THAT(SelectedRows(), ElementsAre(0));
  EXPECT_TRUE(Window().BBtnDetails->isEnabled());
  EXPECT_FALSE(Window().BBtnMoveUp->isEnabled());
  EXPECT_TRUE(Window().BBtnMoveDown->isEnabled());
  EXPECT_TRUE(Window().CheckEnabled->isChecked());
  EXPECT_TRUE(buttonA->isChecked());
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_PRESSED");
  Shot(Window(), "action-list.png");

  QTest::mouseClick(Window().BtnOk, Qt::LeftButton);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_FALSE(controllerA->IsOpen());
  EXPECT_FALSE(buttonA->isChecked());
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_NORMAL");
}

TEST_F(ActionListWindowTest, OpeningAnotherListCommitsTheFirst)
{
  Add<VActionSMS>(*listA, "one");
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Select({0});
  QTest::mouseClick(Window().BtnRem, Qt::LeftButton);
  EXPECT_EQ(Tree().RootNodeCount(), 0u);

  // The window is still open on A with a deletion pending, so this click has to finish A before it
  // shows B.
  QTest::mouseClick(buttonB, Qt::LeftButton);
  EXPECT_FALSE(controllerA->IsOpen());
  EXPECT_TRUE(controllerB->IsOpen());
  EXPECT_FALSE(buttonA->isChecked());
  EXPECT_TRUE(buttonB->isChecked());
  EXPECT_EQ(Window().List(), listB);
  // A's deletion was committed: a revert brings nothing back.
  root.RequestRevert();
  EXPECT_TRUE(Texts(*listA).empty());
  EXPECT_TRUE(controllerA->IsListEmpty());
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_EMPTY");
  // Each state shows a picture of its own ("..." for an empty list), greyed on a disabled button.
  const QImage empty = buttonA->icon().pixmap(16, 16).toImage();
  // List B has no action either. Its picture differs because its window is open and the button is
  // pressed.
  const QImage full = buttonB->icon().pixmap(16, 16).toImage();
  EXPECT_FALSE(empty.isNull());
  EXPECT_FALSE(full.isNull());
  EXPECT_NE(empty, full);
  EXPECT_NE(buttonA->icon().pixmap(16, 16, QIcon::Disabled).toImage(), empty);
}

TEST_F(ActionListWindowTest, DeleteThenCancelRestoresAtTheSamePlace)
{
  for (const char* t : {"a", "b", "c"}) Add<VActionSMS>(*listA, t);
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Select({1});
  QTest::mouseClick(Window().BtnRem, Qt::LeftButton);
  EXPECT_THAT(Texts(*listA), ElementsAre("a", "c"));
  // "b" comes back between its neighbours, not at the end, because its place was kept while the
  // deletion was pending.
  QTest::mouseClick(Window().BtnCancel, Qt::LeftButton);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_THAT(Texts(*listA), ElementsAre("a", "b", "c"));
}

// Delete is there only for a selected row: an empty list offers none.
TEST_F(ActionListWindowTest, DeleteIsEnabledOnlyWithASelectedRow)
{
  QTest::mouseClick(buttonA, Qt::LeftButton);
  EXPECT_FALSE(Window().BtnRem->isEnabled());
  // Closes the window first, so that the next click on the page button opens it afresh with the
  // new action.
  QTest::mouseClick(Window().BtnCancel, Qt::LeftButton);
  Add<VActionSMS>(*listA, "a");
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  EXPECT_TRUE(Window().BtnRem->isEnabled());
  // No Select is needed, as opening has already selected row 0. Once that row is gone nothing is
  // selected and the button goes off.
  QTest::mouseClick(Window().BtnRem, Qt::LeftButton);
  EXPECT_TRUE(Texts(*listA).empty());
  EXPECT_FALSE(Window().BtnRem->isEnabled());
}

TEST_F(ActionListWindowTest, EscapeCancelsAndAnUncommittedActionIsFreedAtOnce)
{
  Add<VActionSMS>(*listA, "kept");
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  // Added after the accept, so there is no accepted state to return to and deleting frees the
  // action instead of keeping it for Cancel. The subset index is read now because the action
  // cannot be asked later.
  const size_t subset = size_t(Add<VActionSMS>(*listA, "new").SubsetIndex());
  // The action was added directly to the list while the window was open, so the tree needs a
  // refill before row 1 can be selected.
  controllerA->Refill();
  Select({1});
  QTest::mouseClick(Window().BtnRem, Qt::LeftButton);
  EXPECT_EQ(table->Subsets()[subset].Owner, nullptr); // the action is gone
  EXPECT_THAT(Texts(*listA), ElementsAre("kept"));
  QTest::keyClick(&Window(), Qt::Key_Escape);
  EXPECT_FALSE(Window().isVisible());
  EXPECT_THAT(Texts(*listA), ElementsAre("kept"));
}

TEST_F(ActionListWindowTest, AddGoesAfterTheLastShownActionAndOpensItsEditor)
{
  for (const char* t : {"a", "b", "c"}) Add<VActionSMS>(*listA, t);
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Select({1});
  QTest::mouseClick(Window().BtnRem, Qt::LeftButton);
  // Queued before the click, because the click returns only after the chooser has closed. Row 1 is
  // the DTMF kind.
  AnswerKind(1);
  QTest::mouseClick(Window().BtnAdd, Qt::LeftButton);
  EXPECT_EQ(offered, 2u); // no device module: no domino call
  // The slots are "a", an empty one left by "b", "c" and the new action. It is therefore
  // Actions()[3] but shown in row 2.
  ASSERT_EQ(listA->Actions().size(), 4u);
  EXPECT_TRUE(dynamic_cast<VActionDTMF*>(listA->Actions()[3]));
  EXPECT_EQ(Tree().RootNodeCount(), 3u);
  EXPECT_EQ(Tree().FocusedNode(), Row(2));
  EXPECT_THAT(SelectedRows(), ElementsAre(2));
  ASSERT_TRUE(SharedPickerWindow());
  EXPECT_TRUE(SharedPickerWindow()->isVisible());
  EXPECT_TRUE(SharedPickerWindow()->IsFormClass("TFormKX6actDTMF"));
  // Cancel in the new action's editor takes the adding back.
  SharedPickerWindow()->BtnCancel->click();
  // Lets pending events run before the rows are counted.
  QApplication::processEvents();
  EXPECT_EQ(Tree().RootNodeCount(), 2u);
  // OK commits the deletion of "b". The cancelled new action leaves no trace.
  QTest::mouseClick(Window().BtnOk, Qt::LeftButton);
  EXPECT_EQ(Texts(*listA), (std::vector<std::string>{"a", "c"}));
}

TEST_F(ActionListWindowTest, AddCancelledOrBeyondTheLimitAddsNothing)
{
  kxtest::FakeActionModule module;
  // Set after the controllers were created, yet the next click offers three kinds, so the module
  // is looked up when needed.
  actions.module = &module;
  QTest::mouseClick(buttonA, Qt::LeftButton);
  AnswerKind(-1);
  QTest::mouseClick(Window().BtnAdd, Qt::LeftButton);
  EXPECT_EQ(offered, 3u);
  EXPECT_TRUE(listA->Actions().empty());

  for (int i = 0; i < VActionList::MaxActions; ++i) Add<VActionSMS>(*listA, "x");
  // The actions were added behind the window, so the tree is brought up to date before the click.
  controllerA->Refill();
  AnswerKind(0);
  QTest::mouseClick(Window().BtnAdd, Qt::LeftButton);
  EXPECT_EQ(listA->ActionCount(), VActionList::MaxActions);
  // At the limit a single message box appears, the count stays as it was and no editor opens.
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_FALSE(SharedPickerWindow() && SharedPickerWindow()->isVisible());
}

TEST_F(ActionListWindowTest, MovesCarrySelectionAndFocusAndCancelRestoresTheOrder)
{
  for (const char* t : {"1", "2", "3", "4"}) Add<VActionSMS>(*listA, t);
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Tree().SetFocusedNode(Row(2));
  // Comes after the focus is set, since Select clears the selection and builds it again from the
  // given rows.
  Select({1, 2});
  EXPECT_TRUE(Window().BBtnMoveUp->isEnabled());
  QTest::mouseClick(Window().BBtnMoveUp, Qt::LeftButton);
  EXPECT_THAT(Texts(*listA), ElementsAre("2", "3", "1", "4"));
  EXPECT_THAT(SelectedRows(), ElementsAre(0, 1));
  // Focus follows its action: "3" was in row 2 and is now in row 1. Nothing has been deleted, so
  // rows and slots match in the next check.
  EXPECT_EQ(Tree().FocusedNode(), Row(1));
  EXPECT_EQ(controllerA->DetailAction(), listA->Actions()[1]);
  EXPECT_FALSE(Window().BBtnMoveUp->isEnabled());
  EXPECT_TRUE(Window().BBtnMoveDown->isEnabled());
  QTest::mouseClick(Window().BBtnMoveDown, Qt::LeftButton);
  EXPECT_THAT(Texts(*listA), ElementsAre("1", "2", "3", "4"));
  // The block "2", "3" passes "4", which takes its place in row 1. The selection has moved along
  // with each step, so no new Select is needed.
  QTest::mouseClick(Window().BBtnMoveDown, Qt::LeftButton);
  EXPECT_THAT(Texts(*listA), ElementsAre("1", "4", "2", "3"));
  QTest::mouseClick(Window().BtnCancel, Qt::LeftButton);
  EXPECT_THAT(Texts(*listA), ElementsAre("1", "2", "3", "4"));
}

TEST_F(ActionListWindowTest, DisabledListShowsTheEmptyGlyphAndCancelEnablesItAgain)
{
  Add<VActionSMS>(*listA, "x");
  root.RequestAccept();
  QTest::mouseClick(buttonA, Qt::LeftButton);
  Window().CheckEnabled->click();
  // The box works on the edited flags at once; AcceptedFlags follows only with OK.
  EXPECT_EQ(listA->Flags & VActionList::FlagEnabled, 0);
  QTest::mouseClick(Window().BtnOk, Qt::LeftButton);
  // The list still holds an action, so the empty picture stands for a disabled list too.
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_EMPTY");
  EXPECT_EQ(listA->AcceptedFlags, 0);

  QTest::mouseClick(buttonA, Qt::LeftButton);
  EXPECT_FALSE(Window().CheckEnabled->isChecked());
  Window().CheckEnabled->click();
  QTest::mouseClick(Window().BtnCancel, Qt::LeftButton);
  // Ticking the box and then cancelling returns to the flags accepted last, which are 0, so the
  // list stays disabled.
  EXPECT_EQ(listA->Flags, 0);
  EXPECT_EQ(buttonA->property("glyph").toString(), "GLYPH_KLIC_EMPTY");
}

TEST_F(ActionListWindowTest, HandlersOfAClosedControllerDoNothing)
{
  Add<VActionSMS>(*listA, "x");
  // Has to exist before the handlers are called in order to catch their notes.
  kxtest::DebugNoteCounter notes;
  // The window was never opened, so the handlers are called directly. Each call leaves one note
  // and the list keeps its action.
  controllerA->RemoveClick();
  controllerA->MoveUp();
  EXPECT_EQ(listA->ActionCount(), 1);
  EXPECT_THAT(notes.notes, ElementsAre(::testing::HasSubstr("to nekdo neuridil"), ::testing::HasSubstr("to nekdo neuridil")));
}

TEST_F(ActionListWindowTest, SecondButtonFollowsTheFirstAndRebindingReleasesTheOld)
{
  // These buttons are local and also children of page. They are destroyed first, and a QObject
  // leaves its parent when it is destroyed, so page does not delete them again.
  QToolButton second(&page), other(&page);
  controllerA->AttachSecondButton(&second);
  QTest::mouseClick(&second, Qt::LeftButton);
  EXPECT_TRUE(buttonA->isChecked());
  EXPECT_TRUE(second.isChecked());
  // The window is open, so the new button has to take over the pressed state and the old one has
  // to lose it.
  controllerA->AttachButton(&other);
  EXPECT_FALSE(buttonA->isChecked());
  EXPECT_TRUE(other.isChecked());
  QTest::mouseClick(buttonA, Qt::LeftButton); // no longer the controller's
  EXPECT_EQ(Window().List(), listA);
  // Closing the window directly, without OK or Cancel, also releases both bound buttons.
  Window().close();
  EXPECT_FALSE(other.isChecked());
  EXPECT_FALSE(second.isChecked());
  EXPECT_EQ(second.toolTip(), "Akce A 1");
  // The enabled state belongs to the controller. It reaches both buttons now and is also applied
  // to a button attached later, as with third below.
  controllerA->SetEnabled(false);
  EXPECT_FALSE(other.isEnabled());
  EXPECT_FALSE(second.isEnabled());
  QToolButton third(&page);
  controllerA->AttachButton(&third);
  EXPECT_FALSE(third.isEnabled());
  EXPECT_EQ(third.property("glyph").toString(), "GLYPH_KLIC_EMPTY");
}

// Rows rebind the buttons in view on every scroll, often to the same button.
TEST_F(ActionListWindowTest, RebindingTheSameButtonKeepsItWorking)
{
  // Create has already bound this button, so these calls repeat an existing binding. A single
  // click must still open the window and leave it open.
  controllerA->AttachButton(buttonA);
  controllerA->AttachButton(buttonA);
  QTest::mouseClick(buttonA, Qt::LeftButton);
  EXPECT_EQ(Window().List(), listA);
  EXPECT_TRUE(buttonA->isChecked());
  // Taken over by another controller meanwhile, the same button is hooked again.
  controllerB->AttachButton(buttonA);
  // A was bound to this very button before B took it, so being the same button is not reason
  // enough to skip hooking it. The click must open list A, not B.
  controllerA->AttachButton(buttonA);
  QTest::mouseClick(buttonA, Qt::LeftButton);
  EXPECT_EQ(Window().List(), listA);
  Window().close();
  EXPECT_FALSE(buttonA->isChecked());
}

} // namespace
