/*
 * Drives a real tree widget with simulated mouse and keyboard input and checks the order and
 * number of the calls it makes to its owner. Owner installs the handlers, invents texts from node
 * positions and logs focus and selection events, while the fixture gives every test a tree with
 * three columns. Nodes are initialised on demand, so a test sets child counts and check types
 * before it sets the root count and shows the tree. For editing, RecordingLink writes its calls
 * into the same log as the tree's edit events, which lets one comparison cover the whole sequence.
 */
#include "platform/ui/VirtualTree.h"

#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTest>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

namespace {

using platform::CheckState;
using platform::CheckType;
using platform::IVTEditLink;
using platform::NodeInitStates;
using platform::TextType;
using platform::VirtualNode;
using platform::VirtualStringTree;

// Climbs through the parents and puts each index in front, so the second child of the first root
// is "0.1". The topmost node has no parent and is left out; it and null both give "-".
std::string Name(const VirtualNode* n)
{
  std::string s;
  for (; n && n->Parent; n = n->Parent) s = std::to_string(n->Index) + (s.empty() ? "" : "." + s);
  return s.empty() ? "-" : s;
}

// The owner of a tree: texts from node positions, and a log of the events it receives.
class Owner {
public:
  explicit Owner(VirtualStringTree& tree) : tree_(tree)
  {
    tree.OnGetText.Set(this, [this](VirtualNode* n, int column, TextType, std::string& text) {
      ++getText;
      // Index counts only among siblings, so this set identifies rows only in a tree without
      // children.
      textRows.insert(n->Index);
      text = "row " + Name(n) + " col " + std::to_string(column);
    });
    // Only level 0 gets children, which ends the tree at two levels. Both childrenPerRoot and
    // checkType are read at the moment a node is initialised, so a later change does not reach
    // nodes already set up.
    tree.OnInitNode.Set(this, [this](VirtualNode*, VirtualNode* n, NodeInitStates& s) {
      ++initNode;
      s.HasChildren = childrenPerRoot > 0 && tree_.GetNodeLevel(n) == 0;
      n->Data = n->Parent;
      if (checkType != CheckType::ctNone) tree_.SetCheckType(n, checkType);
    });
    tree.OnFocusChanged.Set(this, [this](VirtualNode* n, int column) {
      log.push_back("focus " + Name(n) + ":" + std::to_string(column));
    });
    tree.OnChange.Set(this, [this](VirtualNode* n) {
      log.push_back("change " + Name(n) + " selected " + std::to_string(tree_.SelectedCount()));
    });
  }

  int getText = 0;
  int initNode = 0;
  std::set<uint32_t> textRows;
  std::vector<std::string> log;
  uint32_t childrenPerRoot = 0;
  // The handler reads the member on each call and not the count passed here, so a test can change
  // childrenPerRoot later and have ReinitNode pick it up.
  void GiveChildren(uint32_t count)
  {
    childrenPerRoot = count;
    tree_.OnInitChildren.Set(this, [this](VirtualNode*, uint32_t& n) { n = childrenPerRoot; });
  }
  CheckType checkType = CheckType::ctNone;

private:
  VirtualStringTree& tree_;
};

class VirtualTreeTest : public ::testing::Test {
protected:
  VirtualTreeTest() : owner(tree)
  {
    tree.resize(400, 300);
    tree.AddColumn("Port", 120);
    tree.AddColumn("Kind", 120);
    tree.AddColumn("Device", 120);
  }
  void ShowTree()
  {
    tree.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tree));
    tree.Repaint();
  }
  QPoint CellCentre(VirtualNode* n, int column) { return tree.GetDisplayRect(n, column).center(); }

  // Must stay declared before owner, whose constructor installs its handlers on the tree.
  VirtualStringTree tree;
  Owner owner;
};

TEST_F(VirtualTreeTest, TenThousandRootsAskOnlyForTheShownTexts)
{
  tree.SetRootNodeCount(10000);
  ShowTree();
  // The added one is for a row cut off at the bottom: a 280 pixel viewport with 18 pixel rows
  // holds 15 whole rows, so 16 are shown.
  const int rowsShown = tree.viewport()->height() / tree.GetDisplayRect(tree.GetFirst(), 0).height() + 1;
  EXPECT_GT(owner.getText, 0);
  EXPECT_LE(owner.textRows.size(), size_t(rowsShown + 1));
  EXPECT_LT(*owner.textRows.rbegin(), uint32_t(rowsShown + 1));
  EXPECT_LE(owner.initNode, rowsShown + 2);

  owner.textRows.clear();
  tree.verticalScrollBar()->setValue(tree.verticalScrollBar()->maximum());
  QApplication::processEvents();
  // Cleared after the scroll has been processed, so the count below covers only the repaint: three
  // columns times the rows shown, with one row to spare.
  owner.getText = 0;
  tree.Repaint();
  EXPECT_LE(owner.textRows.size(), size_t(rowsShown + 1));
  EXPECT_GE(*owner.textRows.begin(), uint32_t(10000 - rowsShown - 1));
  EXPECT_LE(owner.getText, 3 * (rowsShown + 1)) << "a paint asks each shown cell once";
  // The counter is not cleared between the two positions, so the bound is twice the rowsShown + 2
  // allowed for the first.
  EXPECT_LE(owner.initNode, 2 * rowsShown + 4);

  owner.getText = 0;
  tree.setFocus();
  // The row texts begin with these very letters, so a search by typing would have to ask for texts
  // and raise the counter.
  QTest::keyClicks(&tree, "row 9");
  EXPECT_EQ(owner.getText, 0) << "typing searches nothing";
}

TEST_F(VirtualTreeTest, ChildCountsComeFromInitChildrenWhenExpanded)
{
  owner.GiveChildren(3);
  tree.SetRootNodeCount(2);
  ShowTree();
  VirtualNode* first = tree.GetFirst();
  EXPECT_TRUE(tree.HasChildren(first));
  tree.SetExpanded(first, true);
  EXPECT_EQ(first->ChildCount, 3u);
  EXPECT_EQ(tree.Child(first, 2)->Data, first) << "init-node gave each child its parent as data";
  std::vector<std::string> order;
  // The second root has children too but is collapsed, so the walk goes from "0.2" to "1" and ends
  // there.
  for (VirtualNode* n = tree.GetFirst(); n; n = tree.GetNextVisible(n)) order.push_back(Name(n));
  EXPECT_EQ(order, (std::vector<std::string>{"0", "0.0", "0.1", "0.2", "1"}));
  // A null parent addresses the top level, so this is the second root.
  EXPECT_EQ(Name(tree.GetPreviousVisible(tree.Child(nullptr, 1))), "0.2");
  EXPECT_EQ(Name(tree.GetLast()), "1.2"); // walking all nodes opens the collapsed one as well

  owner.childrenPerRoot = 5;
  tree.ReinitNode(first, false);
  EXPECT_EQ(first->ChildCount, 5u) << "a node asked for again asks for its children again";
  EXPECT_EQ(Name(tree.GetNextVisible(tree.Child(first, 4))), "1");

  // With the second root gone, the fifth child of the first is the last node of the tree, hence no
  // next one.
  tree.SetRootNodeCount(1);
  EXPECT_EQ(tree.RootNodeCount(), 1u);
  EXPECT_EQ(tree.GetNext(tree.Child(first, 4)), nullptr);
}

TEST_F(VirtualTreeTest, TriStateClickChecksChildrenAndMixesTheParent)
{
  owner.GiveChildren(3);
  // Set before the root count, because the init-node handler copies it to each node as that node
  // is initialised.
  owner.checkType = CheckType::ctTriStateCheckBox;
  tree.SetRootNodeCount(1);
  ShowTree();
  VirtualNode* parent = tree.GetFirst();
  tree.SetExpanded(parent, true);
  tree.Repaint();

  // Asks the widget's style where the check box lies in the cell of column 0, so the click hits it
  // under whichever style the platform uses. The check-indicator feature must be set for the style
  // to lay out a box at all.
  auto clickBox = [&](VirtualNode* n) {
    QStyleOptionViewItem opt;
    opt.initFrom(tree.viewport());
    opt.rect = tree.GetDisplayRect(n, 0);
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = tree.style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, &tree);
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box.center());
  };
  VirtualNode* child = tree.Child(parent, 1);
  // One checked child out of three leaves the parent mixed.
  clickBox(child);
  EXPECT_EQ(tree.GetCheckState(child), CheckState::csCheckedNormal);
  EXPECT_EQ(tree.GetCheckState(parent), CheckState::csMixedNormal);

  clickBox(parent); // a mixed box becomes checked, and all below it
  EXPECT_EQ(tree.GetCheckState(parent), CheckState::csCheckedNormal);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(tree.GetCheckState(tree.Child(parent, i)), CheckState::csCheckedNormal);

  clickBox(parent);
  for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(tree.GetCheckState(tree.Child(parent, i)), CheckState::csUncheckedNormal);
}

TEST_F(VirtualTreeTest, FocusComesBeforeSelectionForClicksAndKeys)
{
  tree.SetMultiSelect(true);
  tree.SetRootNodeCount(10);
  ShowTree();
  QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, CellCentre(tree.Child(nullptr, 2), 1));
  // The count in the change entry is read inside the handler, so it also shows that the selection
  // is already updated when the event arrives.
  EXPECT_EQ(owner.log, (std::vector<std::string>{"focus 2:1", "change 2 selected 1"}));
  owner.log.clear();

  QTest::mouseClick(tree.viewport(), Qt::LeftButton, Qt::ControlModifier, CellCentre(tree.Child(nullptr, 4), 1));
  EXPECT_EQ(owner.log, (std::vector<std::string>{"focus 4:1", "change 4 selected 2"}));
  EXPECT_EQ(tree.GetSelected(), (std::vector<VirtualNode*>{tree.Child(nullptr, 2), tree.Child(nullptr, 4)}));
  owner.log.clear();

  // Without a modifier the key moves on from row 4, replaces both selected rows by row 5 and keeps
  // the column; a single change event reports it.
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(owner.log, (std::vector<std::string>{"focus 5:1", "change 5 selected 1"}));
  EXPECT_EQ(tree.FocusedNode(), tree.Child(nullptr, 5));
  EXPECT_EQ(tree.FocusedColumn(), 1);
}

TEST_F(VirtualTreeTest, KeysGoToTheOwnerFirst)
{
  tree.SetRootNodeCount(3);
  ShowTree();
  tree.SetFocusedNode(tree.GetFirst());
  std::string seen;
  // The key comes by reference, and setting it to 0 consumes it. Other keys pass unchanged, so the
  // letters typed below still reach OnKeyPress.
  tree.OnKeyDown.Set(this, [&](int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Down) key = 0;
  });
  tree.OnKeyPress.Set(this, [&](char16_t& ch) { seen += char(ch); });
  QTest::keyClick(&tree, Qt::Key_Down);
  EXPECT_EQ(tree.FocusedNode(), tree.GetFirst()) << "a consumed key does not move the focus";
  QTest::keyClicks(&tree, "a_");
  EXPECT_EQ(seen, "a_");
}

// A link that records what the tree asks of it and edits through a line edit.
class RecordingLink : public IVTEditLink {
public:
  // The log is held by reference and written even by the destructor, so it must outlive the link.
  RecordingLink(std::vector<std::string>& log, bool refuseFirstEnd) : log_(log), refuse_(refuseFirstEnd) {}
  ~RecordingLink() override
  {
    // Logged here to show when the last shared owner lets the link go.
    log_.push_back("released");
    delete edit_;
  }
  bool BeginEdit() override
  {
    log_.push_back("begin");
    edit_->show();
    edit_->setFocus();
    return true;
  }
  bool CancelEdit() override
  {
    log_.push_back("cancel");
    return true;
  }
  bool EndEdit() override
  {
    log_.push_back("end");
    // The exchange returns the old flag and clears it, so at most the first call refuses and the
    // next one stores the text.
    if (std::exchange(refuse_, false)) return false;
    // This call raises the new-text event, whose handler may delete the node, so node_ must not be
    // used after it.
    tree_->SetText(node_, column_, edit_->text().toStdString());
    return true;
  }
  // Has to run before the bounds are set or the edit begins, since those calls use the line edit
  // created here.
  bool PrepareEdit(VirtualStringTree* tree, VirtualNode* node, int column) override
  {
    log_.push_back("prepare " + Name(node) + ":" + std::to_string(column));
    tree_ = tree, node_ = node, column_ = column;
    edit_ = new QLineEdit(tree->EditorParent());
    edit_->setText(QString::fromStdString(tree->Text(node, column)));
    return true;
  }
  QRect GetBounds() override { return edit_->geometry(); }
  void ProcessMessage(QEvent*) override { log_.push_back("message"); }
  void SetBounds(QRect rect) override
  {
    log_.push_back("bounds");
    edit_->setGeometry(rect);
  }
  QLineEdit* edit_ = nullptr;

private:
  std::vector<std::string>& log_;
  bool refuse_;
  VirtualStringTree* tree_ = nullptr;
  VirtualNode* node_ = nullptr;
  int column_ = -1;
};

TEST_F(VirtualTreeTest, CellEditRunsFromCreateEditorToNewText)
{
  tree.Editable = true;
  tree.SetRootNodeCount(5);
  ShowTree();
  std::vector<std::string> log;
  // Does not own the link; it is usable only while the tree keeps the edit open.
  RecordingLink* link = nullptr;
  bool refuse = true;
  tree.OnEditing.Set(this, [&](VirtualNode* n, int column, bool& allowed) {
    log.push_back("editing " + Name(n) + ":" + std::to_string(column));
    allowed = column != 0;
  });
  tree.OnCreateEditor.Set(this, [&](VirtualNode*, int, std::shared_ptr<IVTEditLink>& out) {
    log.push_back("create");
    auto l = std::make_shared<RecordingLink>(log, std::exchange(refuse, false));
    link = l.get();
    out = l;
  });
  tree.OnNewText.Set(this, [&](VirtualNode* n, int column, const std::string& text) {
    log.push_back("new text " + Name(n) + ":" + std::to_string(column) + " " + text);
  });
  tree.OnEdited.Set(this, [&](VirtualNode* n, int column) { log.push_back("edited " + Name(n) + ":" + std::to_string(column)); });
  tree.OnEditCancelled.Set(this, [&](int column) { log.push_back("cancelled " + std::to_string(column)); });

  EXPECT_FALSE(tree.EditNode(tree.Child(nullptr, 1), 0)) << "the owner refuses column 0";
  // Drops the "editing 1:0" entry that the refused attempt has left.
  log.clear();

  tree.SetFocusedNode(tree.Child(nullptr, 1));
  tree.SetFocusedColumn(2);
  tree.setFocus();
  QTest::keyClick(&tree, Qt::Key_F2);
  ASSERT_TRUE(tree.IsEditing());
  EXPECT_EQ(link->GetBounds(), tree.GetDisplayRect(tree.Child(nullptr, 1), 2));
  // setText left the cursor at the end, so the typing appends to "row 1 col 2".
  QTest::keyClicks(link->edit_, " changed");
  EXPECT_FALSE(tree.EndEditNode()) << "the link keeps the edit going once";
  EXPECT_TRUE(tree.IsEditing());
  EXPECT_TRUE(tree.EndEditNode());
  EXPECT_FALSE(tree.IsEditing());
  // "end" appears twice for the one refusal, and the link is released before the edited event is
  // raised.
  EXPECT_EQ(log, (std::vector<std::string>{"editing 1:2", "create", "prepare 1:2", "bounds", "begin", "end", "end",
                                           "new text 1:2 row 1 col 2 changed", "released", "edited 1:2"}));

  log.clear();
  ASSERT_TRUE(tree.EditNode(tree.Child(nullptr, 3), 1));
  // Four rows keep indices 0 to 3, so the edited row 3 just survives; two rows remove it, and the
  // cancel event then carries only a column.
  tree.SetRootNodeCount(4);
  EXPECT_TRUE(tree.IsEditing()) << "rows after the edited one may go";
  tree.SetRootNodeCount(2); // the edited row goes away
  EXPECT_FALSE(tree.IsEditing());
  EXPECT_EQ(log, (std::vector<std::string>{"editing 3:1", "create", "prepare 3:1", "bounds", "begin", "cancel",
                                           "released", "cancelled 1"}));
}

TEST_F(VirtualTreeTest, NewTextHandlerThatRemovesTheRowEndsTheEditWithoutTheNode)
{
  tree.Editable = true;
  tree.SetRootNodeCount(3);
  ShowTree();
  std::vector<std::string> log;
  tree.OnCreateEditor.Set(this, [&](VirtualNode*, int, std::shared_ptr<IVTEditLink>& out) {
    out = std::make_shared<RecordingLink>(log, false);
  });
  // An owner whose new text empties the row deletes it at once, deeper rows included.
  tree.OnNewText.Set(this, [&](VirtualNode* n, int, const std::string&) { tree.SetRootNodeCount(n->Index); });
  std::vector<VirtualNode*> edited;
  tree.OnEdited.Set(this, [&](VirtualNode* n, int) { edited.push_back(n); });
  // Row 2 goes alone, leaving two rows; editing row 0 then removes it together with row 1, leaving
  // none.
  for (uint32_t row : {2u, 0u}) {
    ASSERT_TRUE(tree.EditNode(tree.Child(nullptr, row), 1));
    EXPECT_TRUE(tree.EndEditNode());
    EXPECT_FALSE(tree.IsEditing());
    EXPECT_EQ(tree.RootNodeCount(), row);
  }
  EXPECT_TRUE(edited.empty()) << "no removed row reaches the edited event";
  // A row that stays is still reported.
  tree.SetRootNodeCount(2);
  // Index 0 plus one keeps a single row, so row 1 goes while the edited row stays and is reported
  // once.
  tree.OnNewText.Set(this, [&](VirtualNode* n, int, const std::string&) { tree.SetRootNodeCount(n->Index + 1); });
  ASSERT_TRUE(tree.EditNode(tree.Child(nullptr, 0), 1));
  EXPECT_TRUE(tree.EndEditNode());
  ASSERT_EQ(edited.size(), 1u);
  EXPECT_EQ(edited[0], tree.Child(nullptr, 0));
}

} // namespace
