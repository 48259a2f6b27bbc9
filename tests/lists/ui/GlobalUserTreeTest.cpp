/*
 * Drives the binding between a global user table and an editable tree with its add, delete and
 * edit buttons. Typing in a cell goes straight into the table's current texts, while Enter accepts
 * them and Escape reverts them. A fake table keeps both sets apart, so the tests can see which
 * step moved a text from one to the other. The tests also cover letters the device's code page
 * cannot hold, the limit of 254 users and a table that goes away before its tree.
 */
#include "model/FakeServices.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"

#include "lists/GlobalUserColumns.h"
#include "lists/ui/VGlobalUserList2VTV.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "widgets/ui/MFEdit.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// Types a text key by key as a keyboard of its language would, whatever letters it holds.
void TypeCellText(QWidget* w, const QString& text)
{
  for (QChar ch : text) {
    // The key code is unknown on purpose: the edit takes the character from the event's text, so
    // letters without a Qt key of their own can be typed too.
    QTest::sendKeyEvent(QTest::Press, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QTest::sendKeyEvent(QTest::Release, w, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// Stands in for the older devices' user table: current and accepted texts, accept and revert
// requested straight from the binding.
class FakeTable : public VSetting, public IGlobalUserTable {
public:
  using Texts = std::array<std::string, 4>;
  int UserCount() const override { return int(current.size()); }
  // The kind indexes a user's four texts in the order of the tree's columns: name, phone number,
  // code, prefix.
  std::string UserText(int user, int kind) const override { return current[size_t(user)][size_t(kind)]; }
  void SetUserText(int user, int kind, const std::string& text) override { current[size_t(user)][size_t(kind)] = text; }
  void Reindex(int) override {}
  void TableChanged() override { ++changes; }
  // The number follows the current size, so the first user becomes "N1" with number "1". It goes
  // into both sets, so a revert does not remove the new user.
  bool AddUser() override
  {
    const std::string n = std::to_string(current.size() + 1);
    current.push_back({"N" + n, n, "", "7358"});
    accepted.push_back(current.back());
    return true;
  }
  // Erases from both sets to keep their indexes in step; otherwise a later revert would bring the
  // user back.
  bool DeleteUser(int index) override
  {
    current.erase(current.begin() + index);
    accepted.erase(accepted.begin() + index);
    return false;
  }
  void RequestAccept() override
  {
    accepted = current;
    ++accepts;
  }
  void RequestRevert() override { current = accepted; }

  std::vector<Texts> current, accepted;
  int changes = 0, accepts = 0;
};

class GlobalUserTreeTest : public ::testing::Test {
protected:
  // The table is passed twice, as the setting that accepts and reverts and as the source of the
  // users' texts. One user is added before the controls are attached, so the tree has a row to
  // edit from the start.
  GlobalUserTreeTest() : binding(table, &table)
  {
    auto* layout = new QVBoxLayout(&page);
    tree = new platform::VirtualStringTree(&page);
    tree->Editable = true;
    tree->SetMultiSelect(true);
    for (const char* c : {"Jméno", "Tel. číslo", "Heslo", "Prefix"}) tree->AddColumn(c, 90);
    layout->addWidget(tree);
    for (QPushButton** b : {&add, &del, &edit}) layout->addWidget(*b = new QPushButton(&page));
    table.AddUser();
    page.resize(420, 300);
    page.show();
    binding.AttachControls(tree, add, del, edit);
    QApplication::processEvents();
  }
  // Focuses and selects the first user's row before editing it. A failed ASSERT here leaves only
  // this helper, not the test that called it.
  void StartEdit(int column)
  {
    platform::VirtualNode* node = tree->Child(nullptr, 0);
    tree->SetFocusedNode(node);
    tree->SetSelected(node, true);
    tree->SetFocusedColumn(column);
    ASSERT_TRUE(tree->EditNode(node, column));
  }

  kxtest::FakeServices svc;
  kxtest::MessageBoxResponder boxes;
  FakeTable table;
  // Declared after the table it refers to and before the page, so on destruction the page and its
  // tree go first, then the binding, then the table.
  VGlobalUserList2VTV binding;
  QWidget page;
  platform::VirtualStringTree* tree = nullptr;
  QPushButton *add = nullptr, *del = nullptr, *edit = nullptr;
};

TEST_F(GlobalUserTreeTest, EveryKeystrokeIsStoredAndEnterAcceptsAndMovesOn)
{
  StartEdit(1);
  EXPECT_EQ(binding.Edit()->maxLength(), 20);
  binding.Edit()->clear();
  QTest::keyClicks(binding.Edit(), "+42060");
  EXPECT_EQ(table.current[0][1], "+42060");
  // "1" is the number AddUser gave: the keystrokes have changed the current text, but nothing is
  // accepted until Return.
  EXPECT_EQ(table.accepted[0][1], "1");
  QTest::keyClick(binding.Edit(), Qt::Key_Return);
  EXPECT_EQ(table.accepted[0][1], "+42060");
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->EditedColumn(), 2); // the code
  QTest::keyClick(binding.Edit(), Qt::Key_Tab);
  EXPECT_EQ(tree->EditedColumn(), 3);
  // Column 3 is the last one, so Return has no cell to move on to and ends the edit.
  QTest::keyClick(binding.Edit(), Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
}

// The cells hold the device's texts (its code page, whatever the interface's): shown and typed as
// such; a letter the device lacks becomes its plain letter, a character without one is refused.
// Either is told once when the edit ends.
struct CellCase {
  const char* name;
  int uiCodePage;
  const char* stored;  // the device's bytes
  const char* shown;   // UTF-8
  const char* typed;   // UTF-8
  const char* taken;   // the device's bytes
  bool told;
};

class UserCellTexts : public GlobalUserTreeTest, public ::testing::WithParamInterface<CellCase> {};

TEST_P(UserCellTexts, ShowAndTakeTheDevicesText)
{
  const CellCase& c = GetParam();
  kxtest::LanguageState language;
  platform::SetUiCodePage(c.uiCodePage);
  // Both sets get the stored bytes, so the cell starts out as an accepted text with no change
  // pending.
  table.current[0][0] = table.accepted[0][0] = c.stored;
  platform::VirtualNode* node = tree->Child(nullptr, 0);
  EXPECT_EQ(platform::UiToQString(tree->Text(node, 0)), QString::fromUtf8(c.shown));
  if (const char* dir = std::getenv("KX_SCREENSHOT_DIR"))
    page.grab().save(QString::fromUtf8(dir) + "/user-cell-" + c.name + ".png");
  StartEdit(0);
  EXPECT_EQ(binding.Edit()->text(), QString::fromUtf8(c.shown));
  binding.Edit()->clear();
  TypeCellText(binding.Edit(), QString::fromUtf8(c.typed));
  QTest::keyClick(binding.Edit(), Qt::Key_Return);
  EXPECT_EQ(table.accepted[0][0], c.taken);
  // The cell must show what the table took, not what was typed: after "Håkan" it reads "Hakan".
  EXPECT_EQ(tree->Text(node, 0), platform::DeviceToUi(c.taken));
  // A refusal or a fold is told once, when the edit ends, quoting what was typed.
  ASSERT_EQ(svc.window.boxes.size(), c.told ? 1u : 0u);
  if (c.told) {
    EXPECT_TRUE(platform::UiToQString(svc.window.boxes[0].text).contains(QString::fromUtf8(c.typed)));
  }
}

// The device's bytes follow Windows-1250, so "ř" is kept as \xF8 under either interface page,
// while "å" has no byte there and becomes "a". The tick has no plain letter, so all of "Eva ✓" is
// refused and "N1" stays. An "a" followed by a combining accent is joined into \xE1. The split
// literals stop a following "e" or "B" from being read as part of the hex escape.
INSTANTIATE_TEST_SUITE_P(
    Texts, UserCellTexts,
    ::testing::Values(CellCase{"SwedishUnderEnglish", 1252, "N1", "N1", "Håkan", "Hakan", true},
                      CellCase{"SwedishUnderCzech", 1250, "N1", "N1", "Åsa", "Asa", true},
                      CellCase{"CzechUnderEnglish", 1252, "Ji\xF8\xED", "Jiří", "Dvořák", "Dvo\xF8\xE1k", false},
                      CellCase{"NoPlainLetter", 1250, "N1", "N1", "Eva ✓", "N1", true},
                      CellCase{"ComposedUnderCzech", 1250, "N1", "N1", "Bra\xCC\x81na", "Br\xE1na", false},
                      CellCase{"EveryLetterUnderSwedish", 1252, "N1", "N1", "Straße Dveře A€B åsa",
                               "Stra\xDF" "e Dve\xF8" "e A\x80" "B asa", true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(GlobalUserTreeTest, EscapeRevertsTheTypedText)
{
  StartEdit(0);
  EXPECT_EQ(binding.Edit()->maxLength(), 100);
  QTest::keyClicks(binding.Edit(), "Eva");
  // There was no clear() first, yet the text is "Eva" and not "N1Eva": typing replaces the old
  // text when an edit opens.
  EXPECT_EQ(table.current[0][0], "Eva");
  QTest::keyClick(binding.Edit(), Qt::Key_Escape);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(table.current[0][0], "N1");
  EXPECT_EQ(tree->Text(tree->Child(nullptr, 0), 0), "N1");
}

TEST_F(GlobalUserTreeTest, InsertAndAddStopAt254Users)
{
  while (table.UserCount() < 253) table.AddUser();
  // The users were added behind the binding's back, so it has to read the table again before its
  // button and limit are right.
  binding.ShowValue();
  ASSERT_TRUE(add->isEnabled());
  tree->setFocus();
  QTest::keyClick(tree, Qt::Key_Insert);
  EXPECT_EQ(table.UserCount(), 254);
  EXPECT_TRUE(tree->IsEditing());
  // Insert left the new row in edit; that must end before a second Insert can be tried on the tree
  // itself.
  tree->CancelEditNode();
  EXPECT_FALSE(add->isEnabled());
  QTest::keyClick(tree, Qt::Key_Insert);
  EXPECT_EQ(table.UserCount(), 254);
}

TEST_F(GlobalUserTreeTest, TableFreedFirstLeavesTheTreeEmptyAndTheButtonsOff)
{
  StartEdit(0);
  binding.TableGone();
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(tree->RootNodeCount(), 0u);
  EXPECT_FALSE(add->isEnabled());
  // Calls the handler directly, past the disabled button, to show that it leaves a table that is
  // gone alone: the count stays at 1.
  binding.AddClick();
  EXPECT_FALSE(binding.ShowValue());
  EXPECT_EQ(table.UserCount(), 1);
}

} // namespace
