/*
 * Drives the phone list dialog against two real lists in a settings tree. One shared dialog serves
 * both lists: opening it on another list releases the first, and a callback tells each opener when
 * its list is taken up or let go. The tests act through the widgets, then compare the rows shown
 * with the entries stored, since edits are written to the list at once. They cover moving,
 * pasting, copying, typing, removing and refreshing after a read.
 */
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "model/FakeServices.h"

#include "lists/VPhoneList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormPhoneList.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

class PhoneListWindowTest : public ::testing::Test {
protected:
  PhoneListWindowTest()
  {
    svc.controller.root = &root;
    for (int i = 0; i < 2; ++i)
      lists[i] = &root.Add(std::make_unique<VPhoneList>(&root, "FormPhoneList", "Caption", "Seznam pro vstup %1", i));
  }
  // Writes from index 0 upwards, so it overwrites what is there; a shorter second fill would leave
  // the old tail in place.
  void Fill(VPhoneList& list, std::initializer_list<const char*> numbers)
  {
    int i = 0;
    for (const char* n : numbers) list.SetItem(i++, n);
  }
  TFormPhoneList& Form() { return *dialogs.PhoneList; }
  void Open(int list)
  {
    // Records "0+" when list 0 is taken up and "0-" when it is let go, so one vector shows the
    // order across both lists.
    Form().Open(lists[list], [this, list](bool open) { calls.push_back(std::to_string(list) + (open ? "+" : "-")); });
  }
  std::vector<std::string> Shown()
  {
    std::vector<std::string> t;
    for (const PhoneLine& l : Form().Items()) t.push_back(l.Phone);
    return t;
  }
  // Passes the entries through ItemText, because an entry is not compared in its raw stored form
  // but as the number it stands for.
  static std::vector<std::string> Stored(const VPhoneList& list)
  {
    std::vector<std::string> t;
    for (const std::string& e : list.Entries()) t.push_back(VPhoneList::ItemText(e));
    return t;
  }
  std::vector<int> SelectedRows()
  {
    std::vector<int> rows;
    for (platform::VirtualNode* n : Form().ListView1->GetSelected()) rows.push_back(int(n->Index));
    return rows;
  }
  void Select(std::initializer_list<int> rows)
  {
    Form().ListView1->ClearSelection();
    // Rows are added to the selection one by one after a clear, so the form may see states in
    // between; only the last one matters to the tests.
    for (int r : rows) Form().ListView1->SetSelected(Form().ListView1->Child(nullptr, uint32_t(r)), true);
  }

  kxtest::TempSettings settings;
  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  VSettingTop root;
  VPhoneList* lists[2] = {};
  ListWindows lent;
  ListDialogs dialogs;
  std::vector<std::string> calls;
};

TEST_F(PhoneListWindowTest, OpensOnTheListAndTellsTheOpenerWhenItLetsGo)
{
  Fill(*lists[0], {"+420123", "555"});
  Open(0);
  ASSERT_TRUE(Form().isVisible());
  dialogs.Lend(lent);
  EXPECT_EQ(lent.phones, &Form());
  EXPECT_TRUE(Form().Shows(lists[0]));
  // The list was made with index 0 and the title counts from 1, so "%1" becomes "1".
  EXPECT_EQ(Form().windowTitle().toStdString(), "Seznam pro vstup 1");
  EXPECT_THAT(Shown(), ElementsAre("+420123", "555"));
  EXPECT_FALSE(Form().EditPhone->isEnabled());
  EXPECT_FALSE(Form().BtnCopy->isEnabled());
  // Nothing chosen: nothing to remove; the list holds numbers to clear.
  EXPECT_FALSE(Form().BtnRem->isEnabled());
  EXPECT_TRUE(Form().BtnRemAll->isEnabled());
  EXPECT_TRUE(Form().windowFlags() & Qt::WindowStaysOnTopHint);
  if (const char* dir = std::getenv("KX_SCREENSHOT_DIR"))
    Form().grab().toImage().save(QString::fromUtf8(dir) + "/phone-list.png");

  // Opening on list 1 without closing first must release list 0, which is why "0-" comes before
  // "1+" in the calls.
  Open(1);
  EXPECT_FALSE(Form().Shows(lists[0]));
  EXPECT_TRUE(Shown().empty());
  EXPECT_FALSE(Form().BtnRemAll->isEnabled());
  QTest::keyClick(&Form(), Qt::Key_Escape);
  EXPECT_FALSE(Form().isVisible());
  EXPECT_FALSE(Form().Shows(lists[1]));
  EXPECT_THAT(calls, ElementsAre("0+", "0-", "1+", "1-"));
}

// One press of a move button: the rows selected before, the direction, and the order and selection
// expected after it.
struct MoveCase {
  std::vector<int> selected;
  bool up;
  std::vector<std::string> order;
  std::vector<int> selectedAfter;
};

class PhoneListMoveTest : public PhoneListWindowTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(PhoneListMoveTest, MovesRunsOfSelectedItemsAndStoresTheOrder)
{
  const MoveCase& c = GetParam();
  Fill(*lists[0], {"1", "2", "3", "4", "5"});
  Open(0);
  Form().ListView1->ClearSelection();
  for (int r : c.selected) Form().ListView1->SetSelected(Form().ListView1->Child(nullptr, uint32_t(r)), true);
  QTest::mouseClick(c.up ? Form().SpeedButton1 : Form().SpeedButton2, Qt::LeftButton);
  EXPECT_THAT(Shown(), ElementsAreArray(c.order));
  EXPECT_THAT(Stored(*lists[0]), ElementsAreArray(c.order));
  // The selection follows the items, so pressing the button again would move the same ones
  // further.
  EXPECT_THAT(SelectedRows(), ElementsAreArray(c.selectedAfter));
}

// Rows 1 and 2 moved up pass item "1", which drops below them: 2, 3, 1, 4, 5. A run already at the
// edge stays put, as rows 3 and 4 do when moved down. Rows 0 and 2 moved down are two runs, and
// each passes one neighbour: 2, 1, 4, 3, 5.
INSTANTIATE_TEST_SUITE_P(Moves, PhoneListMoveTest,
                         ::testing::Values(MoveCase{{1, 2}, true, {"2", "3", "1", "4", "5"}, {0, 1}},
                                           MoveCase{{0}, true, {"1", "2", "3", "4", "5"}, {0}},
                                           MoveCase{{0}, false, {"2", "1", "3", "4", "5"}, {1}},
                                           MoveCase{{3, 4}, false, {"1", "2", "3", "4", "5"}, {3, 4}},
                                           MoveCase{{0, 2}, false, {"2", "1", "4", "3", "5"}, {1, 3}}));

TEST_F(PhoneListWindowTest, PasteAddsEachLineWithAPhoneSelectedAndCopyGivesItBack)
{
  Fill(*lists[0], {"111"});
  Open(0);
  // Fields are split by tabs, with the phone first. The second line starts with a tab, so its
  // phone is empty and it is dropped; the third has a phone and empty extras, and is kept.
  QApplication::clipboard()->setText("222\tJan\tBrana\r\n\tno\tphone\r\n333\t\t\r\n");
  QTest::mouseClick(Form().BtnPaste, Qt::LeftButton);
  EXPECT_THAT(Shown(), ElementsAre("111", "222", "333"));
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("111", "222", "333"));
  EXPECT_THAT(SelectedRows(), ElementsAre(1, 2));
  EXPECT_EQ(Form().Items()[1].Extra1, "Jan");
  EXPECT_EQ(Form().Items()[1].Extra2, "Brana");
  EXPECT_TRUE(Form().BtnCopy->isEnabled());

  QApplication::clipboard()->clear();
  QTest::mouseClick(Form().BtnCopy, Qt::LeftButton);
  // The pasted rows are still selected, so "111" is not copied. Empty extras keep their tabs, so
  // the text can be pasted back as it is.
  EXPECT_EQ(QApplication::clipboard()->text(), "222\tJan\tBrana\r\n333\t\t\r\n");
}

TEST_F(PhoneListWindowTest, PasteRightAfterAddGoesAfterTheListsOwnEntries)
{
  Fill(*lists[0], {"111"});
  Open(0);
  QTest::mouseClick(Form().BtnAdd, Qt::LeftButton);
  EXPECT_EQ(Form().Items().size(), 2u);
  // Add opens an empty entry at row 1, not yet a number in the list.
  EXPECT_EQ(Form().EditPosition(), 1);
  QApplication::clipboard()->setText("444\r\n");
  QTest::mouseClick(Form().BtnPaste, Qt::LeftButton);
  // The empty entry begun by Add leaves no gap: "444" comes directly after "111", both on screen
  // and in the list.
  EXPECT_THAT(Shown(), ElementsAre("111", "444"));
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("111", "444"));
}

TEST_F(PhoneListWindowTest, TypingFiltersTheCharactersAndEnterStartsTheNextEntry)
{
  Open(0);
  QTest::mouseClick(Form().BtnAdd, Qt::LeftButton);
  ASSERT_TRUE(Form().EditPhone->isEnabled());
  QTest::keyClicks(Form().EditPhone, "12xAeb3");
  // The letters x, A, e and b are refused one by one while the digits around them are kept.
  EXPECT_EQ(Form().EditPhone->text(), "123");
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("123"));
  QTest::keyClick(Form().EditPhone, Qt::Key_Return);
  EXPECT_EQ(Form().EditPhone->text(), "");
  // Enter finished row 0 and started an empty row 1, so the next digit typed becomes a second
  // number.
  EXPECT_EQ(Form().EditPosition(), 1);
  QTest::keyClicks(Form().EditPhone, "9");
  EXPECT_THAT(Shown(), ElementsAre("123", "9"));
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("123", "9"));
}

TEST_F(PhoneListWindowTest, ChoosingOneItemEditsItAndSeveralLockTheEdit)
{
  Fill(*lists[0], {"111", "222"});
  Open(0);
  Select({1});
  EXPECT_TRUE(Form().EditPhone->isEnabled());
  EXPECT_EQ(Form().EditPhone->text(), "222");
  // No Enter is needed: the change of text alone stores the number.
  Form().EditPhone->setText("223");
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("111", "223"));
  Select({0, 1});
  EXPECT_FALSE(Form().EditPhone->isEnabled());
  // With two rows chosen there is no single entry to write to, so the position is -1 and the field
  // is emptied; otherwise typing could hit the wrong row.
  EXPECT_EQ(Form().EditPosition(), -1);
  EXPECT_EQ(Form().EditPhone->text(), "");
}

TEST_F(PhoneListWindowTest, RemoveTakesTheSelectionAndRemoveAllTheRest)
{
  Fill(*lists[0], {"1", "2", "3", "4"});
  Open(0);
  // Rows 1 and 3 hold "2" and "4". They are not neighbours, so removing one must not shift the
  // other out from under its index.
  Select({1, 3});
  EXPECT_TRUE(Form().BtnRem->isEnabled());
  QTest::mouseClick(Form().BtnRem, Qt::LeftButton);
  EXPECT_FALSE(Form().BtnRem->isEnabled());
  EXPECT_THAT(Shown(), ElementsAre("1", "3"));
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("1", "3"));
  QTest::mouseClick(Form().BtnRemAll, Qt::LeftButton);
  EXPECT_TRUE(Shown().empty());
  EXPECT_TRUE(lists[0]->Entries().empty());
  EXPECT_FALSE(Form().BtnRemAll->isEnabled());
}

TEST_F(PhoneListWindowTest, KeysInTheListView)
{
  Fill(*lists[0], {"1", "2"});
  Open(0);
  Select({0});
  Form().ListView1->setFocus();
  QTest::keyClick(Form().ListView1, Qt::Key_Delete);
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("2"));
  // A digit typed in the list view starts a new entry with that digit already in it, so "7" is
  // appended after "2".
  QTest::keyClick(Form().ListView1, Qt::Key_7);
  EXPECT_THAT(Shown(), ElementsAre("2", "7"));
  EXPECT_THAT(Stored(*lists[0]), ElementsAre("2", "7"));
  Select({0});
  // The digit started an edit, so the focus is put back on the list view before its copy key is
  // tried.
  Form().ListView1->setFocus();
  QTest::keyClick(Form().ListView1, Qt::Key_C, Qt::ControlModifier);
  EXPECT_EQ(QApplication::clipboard()->text(), "2\t\t\r\n");
  QTest::keyClick(Form().ListView1, Qt::Key_Escape);
  EXPECT_FALSE(Form().isVisible());
}

TEST_F(PhoneListWindowTest, AReadRefreshesOnlyTheShownList)
{
  Fill(*lists[0], {"1"});
  Fill(*lists[1], {"2"});
  Open(1);
  // A null callback is allowed here; this opening leaves no trace in the calls.
  Form().Open(lists[0], nullptr);  // the first list gets its binding too
  Open(1);
  lists[0]->SetItem(0, "9");
  lists[0]->TakeAccepted();
  // List 0 changed and took its accepted state while hidden, and the window must go on showing
  // list 1.
  EXPECT_THAT(Shown(), ElementsAre("2"));
  lists[1]->SetItem(1, "3");
  lists[1]->TakeAccepted();  // back to what was accepted: the read's result
  EXPECT_THAT(Shown(), ElementsAre("2", "3"));
}

} // namespace
