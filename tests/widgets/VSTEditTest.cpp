/*
 * Exercises editing inside the cells of a tree list. EditNode fires OnCreateEditor, where
 * TVSTEditor supplies a link that borrows a text or combo editor from the form; an accepted edit
 * sends its text through OnNewText into the cells, and the editor returns to the form. One text
 * editor serves two columns, so an edit has to end before the next one starts. The tests work
 * through real focus and key events, which is why the form must be shown and active.
 */
#include "platform/ui/VirtualTree.h"
#include "support/MessageBoxResponder.h"
#include "widgets/ui/MFEdit.h"
#include "widgets/ui/VSTEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using platform::IVTEditLink;
using platform::TextType;
using platform::VirtualNode;
using platform::VirtualStringTree;

// A form with a three-column list, a text and a combo editor that live on the form, and a list owner
// that starts text edits in columns 0 and 1 and combo edits in column 2.
class VSTEditTest : public ::testing::Test {
protected:
  VSTEditTest()
  {
    form.resize(520, 300);
    // The form is the parent of the list, the editors and the button and deletes them, so the
    // fixture must not delete these pointers itself.
    tree = new VirtualStringTree(&form);
    tree->setGeometry(10, 10, 380, 200);
    tree->AddColumn("Phone", 150);
    tree->AddColumn("Name", 150);
    tree->AddColumn("Pulse", 60);
    tree->Editable = true;
    edit = new TMFEdit(&form);
    edit->setGeometry(400, 10, 100, 21);
    edit->hide();
    combo = new TMFComboEdit(&form);
    combo->addItems({"-", "DOut 1", "DOut 2"});
    combo->SetStyle(csDropDownList);
    combo->hide();
    other = new QPushButton("other", &form);
    other->setGeometry(400, 250, 100, 30);
    editor.SetEditor(edit);
    editor.SetComboEditor(combo);
    for (int r = 0; r < 5; ++r) cells.push_back({"12" + std::to_string(r), "N" + std::to_string(r), "-"});

    tree->OnGetText.Set(this, [this](VirtualNode* n, int c, TextType, std::string& text) { text = cells[n->Index][size_t(c)]; });
    tree->OnCreateEditor.Set(this, [this](VirtualNode* n, int c, std::shared_ptr<IVTEditLink>& link) {
      if (c == 2) return editor.StartComboEdit(link, cells[n->Index][2]);
      // The "+" makes the shown text differ from the cell before anything is typed. The last
      // argument of StartTextEdit tells the link so, since text left unchanged is otherwise not
      // written on Enter.
      const std::string text = textDiffers ? "+" + cells[n->Index][size_t(c)] : cells[n->Index][size_t(c)];
      editor.StartTextEdit(link, text, textDiffers);
    });
    tree->OnNewText.Set(this, [this](VirtualNode* n, int c, const std::string& text) {
      written.push_back(std::to_string(n->Index) + ":" + std::to_string(c) + " " + text);
      cells[n->Index][size_t(c)] = text;
    });
    tree->SetRootNodeCount(5);
    form.show();
    // Keyboard focus needs an active window, and several tests depend on the editor gaining or
    // losing it.
    EXPECT_TRUE(QTest::qWaitForWindowActive(&form));
  }

  VirtualNode* Row(uint32_t i) { return tree->Child(nullptr, i); }
  // ASSERT_TRUE works only in a function returning void and leaves just this helper: when it
  // fails, the calling test goes on.
  void Edit(uint32_t row, int column)
  {
    tree->SetFocusedNode(Row(row));
    tree->SetFocusedColumn(column);
    tree->SetSelected(Row(row), true);
    ASSERT_TRUE(tree->EditNode(Row(row), column));
  }

  QWidget form;
  VirtualStringTree* tree;
  TMFEdit* edit;
  TMFComboEdit* combo;
  QPushButton* other;
  TVSTEditor editor;
  std::vector<std::vector<std::string>> cells;
  std::vector<std::string> written;
  bool textDiffers = false;
};

TEST_F(VSTEditTest, ShownTextThatDiffersIsWrittenBackOnEnter)
{
  textDiffers = true;
  Edit(1, 0);
  EXPECT_EQ(edit->parentWidget(), tree->EditorParent());
  EXPECT_TRUE(edit->hasFocus());
  EXPECT_EQ(edit->cursorPosition(), int(edit->text().size())) << "the caret waits at the end";
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
  // Nothing was typed: cell "121" was shown as "+121", and that difference alone makes Enter write
  // it.
  EXPECT_EQ(written, (std::vector<std::string>{"1:0 +121"}));
  EXPECT_EQ(tree->FocusedNode(), Row(2)) << "Enter goes on to the next row";
  EXPECT_TRUE(tree->Selected(Row(2)));
  EXPECT_FALSE(tree->Selected(Row(1)));
  EXPECT_EQ(edit->parentWidget(), &form) << "the editor is back home";
  EXPECT_FALSE(edit->isVisible());
}

TEST_F(VSTEditTest, TypingThenEnterWritesTheTypedText)
{
  Edit(0, 1);
  // The selection is what makes the typed text replace "N0" instead of being added to it.
  EXPECT_EQ(edit->selectedText(), "N0") << "auto-select marks the whole text";
  QTest::keyClicks(edit, "Eva");
  QTest::keyClick(edit, Qt::Key_Enter);
  EXPECT_EQ(written, (std::vector<std::string>{"0:1 Eva"}));
}

struct UnchangedCase {
  bool minimalistic;
  bool written;
};
class VSTEditUnchanged : public VSTEditTest, public ::testing::WithParamInterface<UnchangedCase> {};

TEST_P(VSTEditUnchanged, PlainEnterWritesBackOnlyWhenMinimalistic)
{
  editor.SetOptions({GetParam().minimalistic, 0});
  // As a list owning its editor does: its key-press handler ends the edit on the Enter the link leaves alone.
  edit->Owner = &editor;
  edit->OnKeyPress.Set(this, [&](QObject*, char16_t& key) {
    if (key == 13) key = 0, tree->EndEditNode();
  });
  Edit(3, 1);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
  // The text is still "N3" in both cases, so the single write of the minimalistic case comes
  // without any change.
  EXPECT_EQ(written.size(), GetParam().written ? 1u : 0u);
}
INSTANTIATE_TEST_SUITE_P(Options, VSTEditUnchanged, ::testing::Values(UnchangedCase{false, false}, UnchangedCase{true, true}));

TEST_F(VSTEditTest, PlainEnterEndsWithoutWritingBack)
{
  Edit(3, 1);
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_TRUE(written.empty());
}

TEST_F(VSTEditTest, ArrowsWithShiftStayInTheEditorAndPlainArrowsMove)
{
  Edit(2, 0);
  QTest::keyClick(edit, Qt::Key_Up, Qt::ShiftModifier);
  EXPECT_TRUE(tree->IsEditing());
  QTest::keyClick(edit, Qt::Key_Up);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(tree->FocusedNode(), Row(1));
  Edit(4, 0);
  QTest::keyClick(edit, Qt::Key_Down);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(tree->FocusedNode(), Row(4)) << "no row below the last";
}

TEST_F(VSTEditTest, EscapeCancelsAndGivesTheEditorItsHandlersBack)
{
  int ownChanges = 0;
  edit->OnChange.Set(this, [&](QObject*) { ++ownChanges; });
  Edit(1, 1);
  // Filling the editor at the start of the edit may fire OnChange as well; only the typed "x" is
  // to be counted.
  ownChanges = 0;
  QTest::keyClicks(edit, "x");
  EXPECT_EQ(ownChanges, 1) << "the link passes changes on";
  QTest::keyClick(edit, Qt::Key_Escape);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_TRUE(written.empty());
  EXPECT_TRUE(edit->OnChange.IsSetBy(this));
  // The link puts its own handlers on the editor while the edit lasts. OnKeyDown had none before,
  // so it has to be empty again and not lead to a link that is gone.
  EXPECT_FALSE(edit->OnKeyDown);
  EXPECT_EQ(editor.CurrentLink(), nullptr);
  QTest::keyClick(tree, Qt::Key_Down); // keys after the edit reach the tree
}

TEST_F(VSTEditTest, LeavingTheEditorEndsTheEdit)
{
  Edit(0, 0);
  QTest::keyClicks(edit, "9");
  other->setFocus();
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(written, (std::vector<std::string>{"0:0 9"}));
}

TEST_F(VSTEditTest, AKeyPressHandlerCanTakeTabToEditTheNextColumn)
{
  edit->EnterEndsEdit = false;
  edit->OnKeyPress.Set(this, [&](QObject*, char16_t& key) {
    if (key != 9 && key != 13) return;
    key = 0;
    // The column is read before the edit ends. Both columns use the same editor, so the first edit
    // must end, and write its text, before the next can start. Column 0 goes on to column 1, where
    // either key just ends the edit.
    const int column = tree->FocusedColumn();
    tree->EndEditNode();
    if (column < 1) {
      tree->SetFocusedColumn(column + 1);
      tree->EditNode(tree->FocusedNode(), column + 1);
    }
  });
  Edit(2, 0);
  QTest::keyClicks(edit, "5");
  QTest::keyClick(edit, Qt::Key_Tab);
  ASSERT_TRUE(tree->IsEditing());
  EXPECT_EQ(tree->EditedColumn(), 1);
  EXPECT_EQ(edit->text(), "N2");
  QTest::keyClicks(edit, "Jo");
  QTest::keyClick(edit, Qt::Key_Return);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(written, (std::vector<std::string>{"2:0 5", "2:1 Jo"}));
}

TEST_F(VSTEditTest, IgnoreNextEndEditRefusesOnlyTheFirstEnd)
{
  Edit(0, 1);
  editor.IgnoreNextEndEdit = true;
  EXPECT_FALSE(tree->EndEditNode());
  EXPECT_TRUE(tree->IsEditing());
  EXPECT_FALSE(editor.IgnoreNextEndEdit);
  EXPECT_TRUE(tree->EndEditNode());
  EXPECT_FALSE(tree->IsEditing());
}

TEST_F(VSTEditTest, ComboOverANarrowColumnAtTheRightEdge)
{
  editor.SetOptions({false, 120});
  // The columns take 150 + 150 + 60 = 360; with the frame, which is the width less ClientWidth,
  // and 4 more, the client area becomes 364 wide. The last column starts near 300, so a combo of
  // 120 would pass the edge and has to move left, to 244.
  tree->resize(150 + 150 + 60 + tree->width() - tree->ClientWidth() + 4, tree->height());
  Edit(1, 2);
  const QRect cell = tree->GetDisplayRect(Row(1), 2);
  ASSERT_GT(cell.left() + 6 + 120, tree->ClientWidth()) << "the column lies near the right edge";
  EXPECT_EQ(combo->width(), 120);
  // QRect::right is left plus width less 1, hence the + 1 to get the edge itself.
  EXPECT_EQ(combo->geometry().right() + 1, tree->ClientWidth());
}

TEST_F(VSTEditTest, TheComboListKeepsTheEditAndTheArrowKeys)
{
  cells[2][2] = "DOut 1";
  Edit(2, 2);
  EXPECT_EQ(combo->currentIndex(), 1) << "the list selects the cell's item";
  EXPECT_TRUE(combo->DropDownOpen()) << "the list opens with the edit";
  // Focus changes caused by the opening list may still be queued; they have to arrive before the
  // check means anything.
  QApplication::processEvents();
  EXPECT_TRUE(tree->IsEditing()) << "focus going to the list is no leaving";
  QTest::keyClick(combo, Qt::Key_Up);
  EXPECT_TRUE(tree->IsEditing());
  combo->hidePopup();
  QTest::keyClick(combo, Qt::Key_Down);
  EXPECT_FALSE(tree->IsEditing());
  EXPECT_EQ(written.size(), 1u) << "a choice made in the list is written";
}

TEST_F(VSTEditTest, AStartWithoutItsEditorStartsNoEdit)
{
  // This one was given no editor, so the start must leave no current link behind and EditNode has
  // to answer false.
  TVSTEditor bare;
  tree->OnCreateEditor.Set(this, [&](VirtualNode*, int, std::shared_ptr<IVTEditLink>& link) { bare.StartTextEdit(link, "x", false); });
  EXPECT_FALSE(tree->EditNode(Row(0), 0));
  EXPECT_EQ(bare.CurrentLink(), nullptr);
}

TEST_F(VSTEditTest, ASecondLinkWhileOneIsCurrentIsReported)
{
  kxtest::MessageBoxResponder boxes;
  std::shared_ptr<IVTEditLink> first, second;
  editor.StartTextEdit(first, "a", false);
  // The answer is set up before the call, since a message box waits for a reply and would hold up
  // the test.
  boxes.Expect("TVSTEditor: Failure in SetLink (must be nil)!", platform::IDOK);
  editor.StartTextEdit(second, "b", false);
  EXPECT_EQ(editor.CurrentLink(), first.get());
  // The order of the two resets matters: releasing the first link clears the current one, so
  // releasing the second finds none and reports that.
  first.reset();
  boxes.Expect("TVSTEditor: Failure in SetLink (must not be nil)!", platform::IDOK);
  second.reset();
}

} // namespace
