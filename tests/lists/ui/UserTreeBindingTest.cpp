/*
 * Types and clicks in the user tree, its buttons and the rights tree, and checks how the binding
 * carries that into the table. A test adds users, calls AcceptAll so that there is an accepted
 * state to fall back on, and then Bind to connect the widgets. Typing changes a user's current
 * values key by key, Return makes them accepted, and Escape goes back to the accepted ones. Input
 * the table cannot hold is shown in red, told in one box when the edit ends and, for phone
 * numbers, listed by RefusedEdits.
 */
#include "UserTreeFixture.h"

#include "lists/UserTreeRules.h"
#include "model/ValueCodings.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/RefusedEdits.h"
#include "platform/UiText.h"

#include <gmock/gmock.h>

using ::testing::ElementsAre;

namespace {

class UserTreeBindingTest : public kxtest::UserTreeFixture {
protected:
  // Current names in table order, so one comparison shows removals as well as moves.
  std::vector<std::string> Names() const
  {
    std::vector<std::string> n;
    for (const TMostGlobalUser& u : table.Users()) n.push_back(u.Name);
    return n;
  }
};

TEST_F(UserTreeBindingTest, PhoneIsStoredInRoundTripFormWhileTheEditorTurnsBlueOrRed)
{
  AddUser("Eva", "1111", "1");
  AcceptAll();
  Bind();
  StartEdit(0, ucPhone);
  textEdit->clear();
  // Beyond 20 digits nothing of the number is taken: the accepted one holds, the editor is red.
  QTest::keyClicks(textEdit, "123456789012345678901");
  // The typed text has 21 digits. Even the 20 that would fit are not kept; the value goes back to
  // the accepted "1".
  EXPECT_EQ(table.Users()[0].Phone, "1");
  EXPECT_EQ(EditColour(), kxtest::kRed);
  textEdit->clear();
  // Blanks are dropped: the stored form differs from the typed one.
  QTest::keyClicks(textEdit, "+420 6");
  EXPECT_EQ(table.Users()[0].Phone, "+4206");
  EXPECT_EQ(EditColour(), kxtest::kBlue);
  textEdit->clear();
  QTest::keyClicks(textEdit, "+420603");
  EXPECT_EQ(table.Users()[0].Phone, "+420603");
  // Typed and stored form are equal here, so the editor shows neither warning colour.
  EXPECT_NE(EditColour(), kxtest::kRed);
  EXPECT_NE(EditColour(), kxtest::kBlue);
  KeepForReview("user-tree-phone-edit.png");
  QTest::keyClick(textEdit, Qt::Key_Return);
  // Phone followed every key above; the accepted value follows only with Return.
  EXPECT_EQ(table.Users()[0].AcceptedPhone, "+420603");
}

// The user being edited gets the code and the other one gives way: 2222 has a digit appended and
// becomes 22221. The edit thus reaches a second row, and Escape has to restore both.
TEST_F(UserTreeBindingTest, CollidingCodeMovesOnAtOnceAndEscapeRestoresIt)
{
  AddUser("A", "1111");
  AddUser("B", "2222");
  AcceptAll();
  Bind();
  StartEdit(0, ucCode);
  textEdit->clear();
  QTest::keyClicks(textEdit, "2222");
  EXPECT_EQ(table.Users()[0].Code, "2222");
  EXPECT_EQ(table.Users()[1].Code, "22221");
  EXPECT_EQ(EditColour(), kxtest::kRed);
  EXPECT_EQ(users->Text(Row(1), ucCode), "22221");
  QTest::keyClick(textEdit, Qt::Key_Escape);
  EXPECT_FALSE(users->IsEditing());
  EXPECT_EQ(table.Users()[0].Code, "1111");
  EXPECT_EQ(table.Users()[1].Code, "2222");
}

TEST_F(UserTreeBindingTest, EnterMovesFromCodeToPrefixAndEndsThere)
{
  AddUser("A", "1111");
  AcceptAll();
  Bind();
  StartEdit(0, ucCode);
  // Puts the caret behind the text, so the 5 is appended and gives 11115.
  QTest::keyClick(textEdit, Qt::Key_End);
  QTest::keyClick(textEdit, '5');
  QTest::keyClick(textEdit, Qt::Key_Return);
  EXPECT_EQ(table.Users()[0].AcceptedCode, "11115");
  ASSERT_TRUE(users->IsEditing());
  EXPECT_EQ(users->EditedColumn(), ucPrefix);
  // Return ends the edit here although the pulse column still follows the prefix.
  QTest::keyClick(textEdit, Qt::Key_Return);
  EXPECT_FALSE(users->IsEditing());
}

// A number typed that cannot be coded stays in its cell as typed, red, while the table holds the
// number in force; Write's question names it, and a number that can be coded takes its place.
TEST_F(UserTreeBindingTest, ARefusedNumberStaysRedAsTypedAndIsNamedToWrite)
{
  AddUser("Eva", "1111", "+420603111222");
  AcceptAll();
  Bind();
  StartEdit(0, ucPhone);
  textEdit->clear();
  QTest::keyClicks(textEdit, "+1 555 123 4567 #12");
  users->EndEditNode();
  // Lets anything queued by the end of the edit run before the boxes are counted.
  QApplication::processEvents();
  // The one box at the end of the edit says why.
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  root.RequestAccept();
  const TMostGlobalUser& u = table.Users()[0];
  // Table and cell differ on purpose from here on: Phone keeps the number in force, while
  // UserCellText gives the refused text.
  EXPECT_EQ(u.Phone, "+420603111222");
  EXPECT_EQ(UserCellText(u, ucPhone), "+1 555 123 4567 #12");
  EXPECT_EQ(StoredCellMark(u, ucPhone), TCellMark::Error);
  const std::vector<TRefusedEdit> refused = RefusedEdits(root);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(refused[0].control, users);
  EXPECT_EQ(refused[0].typed, "+1 555 123 4567 #12");
  // The field is named by the column's caption, which the fixture sets.
  EXPECT_EQ(refused[0].field, "Phone number");
  KeepForReview("user-tree-refused-phone.png");

  StartEdit(0, ucPhone);
  textEdit->clear();
  QTest::keyClicks(textEdit, "+1 555 123 4567");
  users->EndEditNode();
  QApplication::processEvents();
  // Blanks are dropped from the stored number. Taking it also clears the red mark and the entry in
  // the refused list.
  EXPECT_EQ(table.Users()[0].Phone, "+15551234567");
  EXPECT_EQ(StoredCellMark(table.Users()[0], ucPhone), TCellMark::Normal);
  EXPECT_TRUE(RefusedEdits(root).empty());
}

// Every number refused is named to Write, each user's, not the first alone; a long list gives its first
// lines and how many more.
TEST_F(UserTreeBindingTest, EveryRefusedNumberIsNamedToWrite)
{
  // Twelve users with distinct codes and phones, for instance 1003 and +420603111003 in row 3. Row
  // 11 is left alone throughout.
  for (int i = 0; i < 12; ++i) AddUser("U" + std::to_string(i), std::to_string(1000 + i), "+42060311" + std::to_string(1000 + i));
  AcceptAll();
  Bind();
  // The letter makes the number impossible to code, and the row at its end tells the entries
  // apart, as in 12a7.
  const auto refuse = [&](int row) {
    StartEdit(row, ucPhone);
    textEdit->clear();
    QTest::keyClicks(textEdit, QString::fromStdString("12a" + std::to_string(row)));
    users->EndEditNode();
    QApplication::processEvents();
  };
  for (int row : {0, 2, 5}) refuse(row);
  root.RequestAccept();
  std::vector<std::string> typed;
  for (const TRefusedEdit& e : RefusedEdits(root)) typed.push_back(e.typed);
  EXPECT_THAT(typed, ElementsAre("12a0", "12a2", "12a5"));
  EXPECT_EQ(RefusedEditLines(RefusedEdits(root), "%1: %2", {}, "and %1 more"),
            "\n- Phone number: 12a0\n- Phone number: 12a2\n- Phone number: 12a5");

  for (int row : {1, 3, 4, 6, 7, 8, 9, 10}) refuse(row);
  root.RequestAccept();
  const std::vector<TRefusedEdit> all = RefusedEdits(root);
  // Three refused before and eight now. The list follows the rows and not the order of refusal, so
  // 12a1 comes between 12a0 and 12a2.
  ASSERT_EQ(all.size(), 11u);
  const std::string lines = RefusedEditLines(all, "%1: %2", {}, "and %1 more");
  // Ten lines for eleven entries: nine numbers, 12a0 to 12a8, and a last line that counts the
  // remaining two, 12a9 and 12a10.
  EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'), 10) << lines;
  EXPECT_TRUE(lines.ends_with("\n- Phone number: 12a8\n- and 2 more")) << lines;
  // Without a count's text every one is named.
  EXPECT_EQ(std::count_if(all.begin(), all.end(), [&](const TRefusedEdit& e) {
              // The line break after the number keeps 12a1 from being found inside 12a10. The last
              // entry has no break after it, so it is looked for at the end of the text.
              return RefusedEditLines(all, "%1: %2").find(": " + e.typed + "\n") != std::string::npos ||
                     RefusedEditLines(all, "%1: %2").ends_with(": " + e.typed);
            }),
            11);
}

// A cell's text meets one rule, whichever column: composed first, held as typed where the device's
// code page has its letters (a prefix too, as a file gives it), a letter it lacks held plain and told
// with what the device holds; a code with a letter is refused whole and told, never taken without it.
struct TreeCellCase {
  const char* name;
  int column;
  const char* typed;  // UTF-8
  const char* held;   // the device's bytes
  const char* told;   // UTF-8 in the one box at the end of the edit; empty: none
};

void PrintTo(const TreeCellCase& c, std::ostream* out) { *out << c.name; }

class UserTreeCells : public UserTreeBindingTest, public ::testing::WithParamInterface<TreeCellCase> {};

TEST_P(UserTreeCells, TheDeviceHoldsWhatTheBoxQuotesOrTheCellKeepsItsText)
{
  const TreeCellCase& c = GetParam();
  AddUser("N1", "1111");
  AcceptAll();
  Bind();
  StartEdit(0, c.column);
  textEdit->clear();
  // Sends the character as the event's text, since letters such as č have no key code to click.
  // One QChar goes per event, so a combining accent arrives on its own after its letter.
  for (QChar ch : QString::fromUtf8(c.typed))
    QTest::sendKeyEvent(QTest::Click, textEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  // 1111 is the code the user started with, so a case that expects it back is one where the typed
  // code is refused.
  if (c.column == ucCode && std::string(c.held) == "1111") {
    EXPECT_EQ(EditColour(), kxtest::kRed);
  }
  users->EndEditNode();
  QApplication::processEvents();
  EXPECT_EQ(UserCellText(table.Users()[0], c.column), c.held);
  // Returns early because there is no box to look into.
  if (!*c.told) {
    EXPECT_TRUE(svc.window.boxes.empty());
    return;
  }
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  const QString box = platform::UiToQString(svc.window.boxes[0].text);
  EXPECT_TRUE(box.contains(QString::fromUtf8(c.told))) << box.toStdString();
}

// Some literals are split after a hex escape because the escape takes in every hex digit that
// follows: without the gap, the e of "ep" and the B would become part of the number.
INSTANTIATE_TEST_SUITE_P(
    Columns, UserTreeCells,
    ::testing::Values(TreeCellCase{"CodeWithLetter", ucCode, "12a4", "1111", "12a4"},
                      TreeCellCase{"CodeOfDigits", ucCode, "1234", "1234", ""},
                      TreeCellCase{"NameComposed", ucName, "Bra\xCC\x81na", "Br\xE1na", ""},
                      TreeCellCase{"NameCzech", ucName, "čep A€B", "\xE8" "ep A\x80" "B", ""},
                      TreeCellCase{"PrefixAsTyped", ucPrefix, "Straße Dveře A€B", "Stra\xDF" "e Dve\xF8" "e A\x80" "B", ""},
                      TreeCellCase{"PrefixLetterTheDeviceLacks", ucPrefix, "åsa", "asa", "asa"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(UserTreeBindingTest, RemovingTwoAsksByCountAndNoLeavesTheTable)
{
  svc.window.hasLanguage = true;
  // The text's key ends in the number of users selected, here 2.
  svc.window.language.texts["Texts/ReallyDeleteUsers_2"] = "Really remove both users?";
  for (const char* n : {"A", "B", "C"}) AddUser(n, "");
  auto& subset = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "K", "Caption"));
  table.Subsets()[size_t(subset.SubsetIndex())].Members = {0, 2};
  table.Subsets()[size_t(subset.SubsetIndex())].AcceptedMembers = {0, 2};
  AcceptAll();
  Bind();
  Select({0, 2});
  // Announced before the click, because the question is asked and answered while the click is
  // being handled.
  boxes.Expect("Really remove both users?", platform::IDNO);
  QTest::mouseClick(del, Qt::LeftButton);
  EXPECT_THAT(Names(), ElementsAre("A", "B", "C"));
  for (const TMostGlobalUser& u : table.Users()) EXPECT_FALSE(u.Deleted);
  EXPECT_THAT(table.Subsets()[size_t(subset.SubsetIndex())].Members, ElementsAre(0, 2));
  EXPECT_EQ(users->RootNodeCount(), 3u);
  boxes.Expect("Really remove both users?", platform::IDYES);
  QTest::mouseClick(del, Qt::LeftButton);
  EXPECT_THAT(Names(), ElementsAre("B"));
  EXPECT_EQ(users->RootNodeCount(), 1u);
}

TEST_F(UserTreeBindingTest, UpMovesSelectedUsersWithTheirRightsAndSubsets)
{
  for (const char* n : {"U1", "U2", "U3", "U4"}) AddUser(n, "");
  // Set before AcceptAll, so the right is zero in both the current and the accepted rights.
  table.Users()[2].Rights[1][0] = 0; // U3 may not touch output 1
  auto& subset = root.Add(std::make_unique<VKX6UserList>(nullptr, table, "K", "Caption"));
  table.Subsets()[size_t(subset.SubsetIndex())].Members = {0, 2};
  table.Subsets()[size_t(subset.SubsetIndex())].AcceptedMembers = {0, 2}; // rows 1 and 3
  AcceptAll();
  Bind();
  Select({1, 2}); // rows 2 and 3
  ASSERT_TRUE(up->isEnabled());
  QTest::mouseClick(up, Qt::LeftButton);
  EXPECT_THAT(Names(), ElementsAre("U2", "U3", "U1", "U4"));
  // Members keep their place in the list and only their numbers change: U1 went from 0 to 2 and U3
  // from 2 to 1, giving 2, 1 rather than a sorted list.
  EXPECT_THAT(table.Subsets()[size_t(subset.SubsetIndex())].Members, ElementsAre(2, 1)); // rows 3 and 2
  EXPECT_EQ(table.Users()[1].Rights[1][0], 0);
  EXPECT_EQ(table.Users()[1].AcceptedRights[1][0], 0);
  // U1, now in row 2, still has its full right; the zero went along with U3.
  EXPECT_EQ(table.Users()[2].Rights[1][0], 255);
  EXPECT_TRUE(users->Selected(Row(0)) && users->Selected(Row(1)) && !users->Selected(Row(2)));
  // The selection moved with its users and now includes the top row, so there is nowhere further
  // up to go.
  EXPECT_FALSE(up->isEnabled());
  // Current and accepted values are moved together, so a move leaves no pending difference.
  EXPECT_FALSE(table.DiffersFromAccepted());
}

TEST_F(UserTreeBindingTest, GroupClickClearsThenSetsTheReadBitOnAllItsRights)
{
  AddUser("A", "");
  AcceptAll();
  Bind();
  Select({0});
  binding->UserTreeChange();
  ASSERT_EQ(rights->RootNodeCount(), 5u);
  EXPECT_EQ(rights->Text(rights->Child(nullptr, 0), 0), modelsvc::UiDefaultLossy("Dig. vstupy"));
  // Row 0 is the group of inputs and column 1 its read column. The click needs a point in the
  // viewport, so the cell's rectangle is asked for.
  const QPoint cell = rights->GetDisplayRect(rights->Child(nullptr, 0), 1).center();
  QTest::mouseClick(rights->viewport(), Qt::LeftButton, {}, cell);
  // Bit 0 is the read right. The new user starts with it set, so the first click clears it for the
  // whole group and the second sets it again.
  for (uint8_t b : table.Users()[0].Rights[0]) EXPECT_EQ(b & 1, 0);
  EXPECT_EQ(readBox->checkState(), Qt::Unchecked);
  KeepForReview("user-tree-rights.png");
  QTest::mouseClick(rights->viewport(), Qt::LeftButton, {}, cell);
  for (uint8_t b : table.Users()[0].Rights[0]) EXPECT_EQ(b & 1, 1);
  EXPECT_EQ(readBox->checkState(), Qt::Checked);
  // The read box acts on the focused row as well.
  readBox->click();
  EXPECT_EQ(table.Users()[0].Rights[0][0] & 1, 0);
}

TEST_F(UserTreeBindingTest, TearingDownTheTableLeavesTheTreeEmptyAndUnhooked)
{
  AddUser("A", "");
  AcceptAll();
  Bind();
  EXPECT_EQ(users->RootNodeCount(), 1u);
  // Destroys the binding at once, after which the fixture's binding pointer must not be used.
  table.RemoveBinding(binding).reset();
  EXPECT_EQ(users->RootNodeCount(), 0u);
  // The tree belongs to the page and lives on; a handler left in place would call into the
  // destroyed binding.
  EXPECT_FALSE(users->OnGetText);
  QTest::mouseClick(add, Qt::LeftButton); // no longer bound: nothing happens
  EXPECT_EQ(table.Users().size(), 1u);
}

TEST_F(UserTreeBindingTest, TypedLetterStartsEditingWithTheKeyAppliedAndInsertAdds)
{
  AddUser("Ann", "1111");
  AcceptAll();
  Bind();
  Select({0});
  users->SetFocusedColumn(ucName);
  users->setFocus();
  QTest::keyClick(users, Qt::Key_E);
  ASSERT_TRUE(users->IsEditing());
  // The key that opens the editor is not lost: it is applied behind the existing text, so Ann
  // becomes Anne.
  EXPECT_EQ(textEdit->Text(), "Anne");
  EXPECT_EQ(table.Users()[0].Name, "Anne");
  QTest::keyClick(textEdit, Qt::Key_Escape);
  EXPECT_EQ(table.Users()[0].Name, "Ann");
  // The next key is meant for the tree and not for the cell editor.
  users->setFocus();
  QTest::keyClick(users, Qt::Key_Insert);
  ASSERT_EQ(table.Users().size(), 2u);
  EXPECT_EQ(table.Users()[1].Name, "N1");
  EXPECT_TRUE(users->IsEditing());
  EXPECT_EQ(users->EditedColumn(), ucPhone);
  // Escape drops the user that was never accepted.
  QTest::keyClick(textEdit, Qt::Key_Escape);
  EXPECT_EQ(table.Users().size(), 1u);
  EXPECT_EQ(users->RootNodeCount(), 1u);
}

} // namespace
