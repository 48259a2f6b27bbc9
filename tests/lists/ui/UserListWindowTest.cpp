/*
 * Drives the dialog that picks members for a user list out of a global user table. The left tree
 * shows the table and the right one the members of the list the dialog is open on; members are
 * indexes into the table, so renaming or deleting a user shows on both sides. One dialog serves
 * two lists in turn and tells the openers when it changes over. The tests check the model after
 * acting on the widgets, and cover the clipboard, code pages, the table's limit and calls made
 * with no list open.
 */
#include "support/DebugNoteCounter.h"
#include "support/MessageBoxResponder.h"
#include "support/TempSettings.h"
#include "model/FakeServices.h"

#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormUserList.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QClipboard>
#include <QPushButton>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

using ::testing::ElementsAre;
using ::testing::HasSubstr;

namespace {

// A global table of four users and the two lists of one input's events.
class UserListWindowTest : public ::testing::Test {
protected:
  // The table comes first because both lists are built on a pointer to it. The accept at the end
  // makes the four users the starting state, so a later IsAccepted() speaks of the test's own
  // changes.
  UserListWindowTest()
  {
    svc.controller.root = &root;
    table = &root.Add(std::make_unique<VGlobalUserList>(&root));
    lists[0] = &root.Add(std::make_unique<VUserList>(&root, table, "EEPROM", "HintDigInLHevent", "Uživatelé L->H %1", 0));
    lists[1] = &root.Add(std::make_unique<VUserList>(&root, table, "EEPROM", "HintDigInHLevent", "Uživatelé H->L %1", 0));
    const char* names[] = {"Ann", "Bob", "Cid", "Dan"};
    for (int i = 0; i < 4; ++i) {
      table->AddUser();
      table->SetUserText(i, guName, names[i]);
    }
    root.RequestAccept();
  }
  TFormUserList& Form() { return *dialogs.UserList; }
  void Open(int list)
  {
    Form().Open(lists[list], [this, list](bool open) { calls.push_back(std::to_string(list) + (open ? "+" : "-")); });
  }
  // Gives table indexes in the order they were added, with repeats: 0 is Ann and 3 is Dan.
  std::vector<int> Members(int list) const
  {
    return std::vector<int>(lists[list]->GetMembers().begin(), lists[list]->GetMembers().end());
  }
  static void Select(platform::VirtualStringTree* tree, std::initializer_list<int> rows)
  {
    tree->ClearSelection();
    for (int r : rows) tree->SetSelected(tree->Child(nullptr, uint32_t(r)), true);
  }

  kxtest::TempSettings settings;
  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  VSettingTop root;
  VGlobalUserList* table = nullptr;
  VUserList* lists[2] = {};
  ListWindows lent;
  ListDialogs dialogs;
  std::vector<std::string> calls;
};

TEST_F(UserListWindowTest, ShowsTheTableAndTheMembersOfOneListAtATime)
{
  lists[0]->AddMember(2);
  Open(0);
  ASSERT_TRUE(Form().isVisible());
  dialogs.Lend(lent);
  EXPECT_EQ(lent.users, &Form());
  // The caption is compared as UTF-8 bytes, and the list's index 0 is shown as 1.
  EXPECT_EQ(Form().windowTitle().toStdString(), "U\xc5\xbeivatel\xc3\xa9 L->H 1");
  EXPECT_EQ(Form().VST->RootNodeCount(), 4u);
  EXPECT_EQ(Form().VST->Text(Form().VST->GetFirst(), 0), "Ann");
  ASSERT_EQ(Form().VST2->RootNodeCount(), 1u);
  EXPECT_EQ(Form().VST2->Text(Form().VST2->GetFirst(), 0), "Cid");
  // Member 2 is the third user, and the second column holds the user's own number, which starts
  // from 1.
  EXPECT_EQ(Form().VST2->Text(Form().VST2->GetFirst(), 1), "3");
  if (const char* dir = std::getenv("KX_SCREENSHOT_DIR"))
    Form().grab().toImage().save(QString::fromUtf8(dir) + "/user-list.png");

  Open(1);
  EXPECT_TRUE(Form().Shows(lists[1]));
  EXPECT_EQ(Form().VST2->RootNodeCount(), 0u);
  QTest::mouseClick(Form().BtnOk, Qt::LeftButton);
  EXPECT_FALSE(Form().isVisible());
  EXPECT_FALSE(Form().Shows(lists[1]));
  EXPECT_THAT(calls, ElementsAre("0+", "0-", "1+", "1-"));
}

TEST_F(UserListWindowTest, ArrowButtonsMoveUsersInAndOut)
{
  Open(0);
  QTest::mouseClick(Form().BtnAddAll, Qt::LeftButton);
  EXPECT_THAT(Members(0), ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(Form().VST2->RootNodeCount(), 4u);
  // Row 1 of the members is user 1 here only because all four were just added in table order.
  Select(Form().VST2, {1});
  QTest::mouseClick(Form().BtnRemSel, Qt::LeftButton);
  EXPECT_THAT(Members(0), ElementsAre(0, 2, 3));
  Select(Form().VST, {1, 3});
  QTest::mouseClick(Form().BtnAddSel, Qt::LeftButton);
  // New members go to the end and are not checked against those present, so user 3 is now in the
  // list twice.
  EXPECT_THAT(Members(0), ElementsAre(0, 2, 3, 1, 3));
  QTest::mouseClick(Form().BtnAddAll, Qt::LeftButton);  // all again, each a second time
  // Five members plus all four users again make nine.
  EXPECT_EQ(Members(0).size(), 9u);
  QTest::mouseClick(Form().BtnRemAll, Qt::LeftButton);
  EXPECT_TRUE(Members(0).empty());
  EXPECT_EQ(Form().VST2->RootNodeCount(), 0u);
  EXPECT_TRUE(lists[0]->GetAcceptedMembers().empty());  // every change is accepted at once
}

// The moves are offered only where there is something to move: "->" for a chosen user of the table,
// "<-" for a chosen member, ">>" and "<<" for any at all.
TEST_F(UserListWindowTest, MovesAreOfferedOnlyWithSomethingToMove)
{
  // One digit for each button in the order ">>", "->", "<-", "<<", so "1101" means that only
  // removing a chosen member is unavailable.
  const auto offered = [this] {
    std::string out;
    for (QPushButton* b : {Form().BtnAddAll, Form().BtnAddSel, Form().BtnRemSel, Form().BtnRemAll})
      out += b->isEnabled() ? "1" : "0";
    return out;
  };
  EXPECT_EQ(offered(), "0000");  // no list yet
  Open(0);
  EXPECT_EQ(offered(), "1000");
  Select(Form().VST, {1});
  EXPECT_EQ(offered(), "1100");
  QTest::mouseClick(Form().BtnAddSel, Qt::LeftButton);
  // The table's row is still chosen, so "->" stays on. There is now a member to clear, but none is
  // chosen, so "<-" stays off.
  EXPECT_EQ(offered(), "1101");
  Select(Form().VST2, {0});
  EXPECT_EQ(offered(), "1111");
  QTest::mouseClick(Form().BtnRemAll, Qt::LeftButton);
  Form().VST->ClearSelection();
  EXPECT_EQ(offered(), "1000");
  // Deletes from the end, so the indexes still to come stay valid.
  for (int i = 3; i >= 0; --i) table->DeleteUser(i);
  Open(1);
  EXPECT_EQ(offered(), "0000");  // both lists empty
}

TEST_F(UserListWindowTest, CopiedMembersPasteIntoAnotherList)
{
  lists[0]->AddMember(1);
  lists[0]->AddMember(3);
  lists[0]->AddMember(0);
  Open(0);
  // Rows 0 and 1 of the members are users 1 and 3, so Bob and Dan are copied and Ann, in row 2, is
  // not.
  Select(Form().VST2, {0, 1});
  EXPECT_TRUE(Form().BtnCopy->isEnabled());
  QTest::mouseClick(Form().BtnCopy, Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), "Bob\t2\t\t7358\r\nDan\t4\t\t7358\r\n");

  Open(1);
  // Eve is not in the table, so her line adds no member and creates no user.
  QApplication::clipboard()->setText(QApplication::clipboard()->text() + "Eve\t9\t\t1\r\n");
  QTest::mouseClick(Form().BtnPaste, Qt::LeftButton);
  EXPECT_THAT(Members(1), ElementsAre(1, 3));
}

// The clipboard carries the names as the table shows them, in every interface language, and a name
// spelt right pasted back finds its user.
TEST_F(UserListWindowTest, CopyAndPasteKeepEveryLetterUnderEveryLanguage)
{
  const int oldPage = platform::UiCodePage();
  table->SetUserText(1, guName, "Dvo\xF8\xE1k"); // "Dvořák" as the device holds it
  // Both passes expect this same Unicode text: the device's bytes \xF8 and \xE1 must be read by
  // the device's page, whichever page the interface uses.
  const QString line = QString::fromUtf8("Dvo\xC5\x99\xC3\xA1k\t2\t\t7358\r\n");
  lists[0]->AddMember(1);
  for (const int page : {1250, 1252}) {
    platform::SetUiCodePage(page);
    while (!lists[1]->GetMembers().empty()) lists[1]->RemoveMember(0);
    // Opened again in each pass, after the page was switched, so the trees and the copied text are
    // made under the new page.
    Open(0);
    Select(Form().VST2, {0});
    QTest::mouseClick(Form().BtnCopy, Qt::LeftButton);
    EXPECT_EQ(QApplication::clipboard()->text(), line) << page;
    Open(1);
    ASSERT_TRUE(Members(1).empty());
    QApplication::clipboard()->setText(line);
    QTest::mouseClick(Form().BtnPaste, Qt::LeftButton);
    EXPECT_THAT(Members(1), ElementsAre(1)) << page;
  }
  platform::SetUiCodePage(oldPage);
}

TEST_F(UserListWindowTest, AddRemoveAndEditWorkOnTheTable)
{
  lists[0]->AddMember(3);
  Open(0);
  QTest::mouseClick(Form().BtnAdd, Qt::LeftButton);
  EXPECT_EQ(table->UserCount(), 5);
  // The buttons work through the list the dialog shows: it hears of the change, the other list does not.
  EXPECT_FALSE(lists[0]->IsAccepted());
  EXPECT_TRUE(lists[1]->IsAccepted());
  EXPECT_EQ(Form().VST->RootNodeCount(), 5u);
  // Add leaves the new row in edit; that is ended before another row's text is set.
  Form().VST->CancelEditNode();
  // Renames user 3 through the left tree. The right tree holds the index and not the name, so it
  // shows "Dora" as well.
  Form().VST->SetText(Form().VST->Child(nullptr, 3), 0, "Dora");
  EXPECT_EQ(Form().VST2->Text(Form().VST2->GetFirst(), 0), "Dora");
  // BtnRem acts on the focused row, here Bob at index 1. The users after him move up, so member 3
  // has to become 2 to go on meaning Dora.
  Form().VST->SetFocusedNode(Form().VST->Child(nullptr, 1));
  QTest::mouseClick(Form().BtnRem, Qt::LeftButton);
  EXPECT_EQ(table->UserCount(), 4);
  EXPECT_THAT(Members(0), ElementsAre(2));  // Dora moved up one place
}

TEST_F(UserListWindowTest, TheTableLimitDisablesAdd)
{
  // Filled before the dialog opens, so the button's state comes from opening on a full table and
  // not from a click.
  for (int i = table->UserCount(); i < VGlobalUserList::MaxUsers; ++i) table->AddUser();
  Open(0);
  EXPECT_FALSE(Form().BtnAdd->isEnabled());
}

TEST_F(UserListWindowTest, HandlersWithoutAListOnlyNoteIt)
{
  kxtest::DebugNoteCounter notes;
  QTest::mouseClick(Form().BtnPaste, Qt::LeftButton);
  // The move is not offered without a list; its handler, reached all the same, only notes it.
  EXPECT_FALSE(Form().BtnAddAll->isEnabled());
  // Qt sends no click from a disabled button, so it is enabled by hand to reach the handler.
  Form().BtnAddAll->setEnabled(true);
  QTest::mouseClick(Form().BtnAddAll, Qt::LeftButton);
  // Two notes, one from each click: neither handler goes on without a list.
  EXPECT_THAT(notes.notes, ElementsAre(HasSubstr("model=nil"), HasSubstr("model=nil")));
}

TEST_F(UserListWindowTest, PageButtonHandlerOpensTheSharedDialog)
{
  auto binding = std::make_unique<VUserList2VTV>(*lists[1], dialogs.UserList.get());
  // The reference is taken before ownership moves to the list. Moving the pointer leaves the
  // object where it is, so b stays valid while the list keeps the view.
  VUserList2VTV& b = *binding;
  lists[1]->AddView(std::move(binding));
  Open(0);
  b.OpenClick();
  EXPECT_TRUE(Form().Shows(lists[1]));
  EXPECT_TRUE(b.Attached());
  // The binding opened list 1 itself, not through Open(), so the log holds only list 0 being let
  // go.
  EXPECT_THAT(calls, ElementsAre("0+", "0-"));
  QTest::keyClick(&Form(), Qt::Key_Escape);
  // Closing the dialog detaches the binding too, so it does not go on counting itself as shown.
  EXPECT_FALSE(b.Attached());
  EXPECT_FALSE(Form().isVisible());
}

} // namespace
