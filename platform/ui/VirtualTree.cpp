/*
 * Shows a tree whose nodes come into being as they are asked for, while the owner's events supply
 * their state, child counts and texts. Qt's view asks the model, which finds nodes through the
 * tree's NodeOf and has InitNode and InitChildren raise the owner's events on first need. Changes
 * go the other way: the tree alters its nodes and tells the view through the model. The delegate
 * adds the owner's painting to the style's. Editing runs through one link at a time, and row
 * removal must clear each kept node pointer before the nodes are freed.
 */
#include "platform/ui/VirtualTree.h"

#include "platform/UiText.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>

namespace platform {

// A header column of the model (outside the anonymous namespace: the model is named in the header).
struct VirtualTreeColumn {
  QString text;
  QString hint;
  // Used for the header text and for the column's cells alike.
  Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
  // Reaches the cells through the delegate's initStyleOption.
  Qt::LayoutDirection direction = Qt::LeftToRight;
};

namespace {

Qt::CheckState ToQt(CheckState s)
{
  switch (s) {
  case CheckState::csCheckedNormal: return Qt::Checked;
  case CheckState::csMixedNormal: return Qt::PartiallyChecked;
  default: return Qt::Unchecked;
  }
}

// The path of child indexes from the root, for ordering nodes.
std::vector<uint32_t> PathOf(const VirtualNode* node)
{
  std::vector<uint32_t> path;
  // The root has no Parent and adds nothing. The third child of the first top node gives {0, 2},
  // which sorts after {0} and before {1}, so comparing paths gives the order of the rows.
  for (; node && node->Parent; node = node->Parent) path.push_back(node->Index);
  std::reverse(path.begin(), path.end());
  return path;
}

// Gives the keys with a control meaning a fixed code, whatever text the event carries. Otherwise
// it takes the first UTF-16 unit of the text, or 0 for a key that types nothing, such as an arrow.
char16_t TypedChar(const QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return 13;
  case Qt::Key_Escape: return 27;
  case Qt::Key_Backspace: return 8;
  case Qt::Key_Tab: return 9;
  default: return e->text().isEmpty() ? 0 : e->text().at(0).unicode();
  }
}

} // namespace

// Rows are the nodes; an index carries the parent node, its row the node's Index. Nothing but the
// structure is kept here: texts and check states are asked for when the view needs them.
class VirtualTreeModel : public QAbstractItemModel {
public:
  explicit VirtualTreeModel(VirtualStringTree& tree) : tree_(tree) {}

  // While this is empty the model still reports one column, so a tree without a header can show
  // text.
  std::vector<VirtualTreeColumn> columns;

  VirtualNode* Root() const { return tree_.root_.get(); }

  // Because the internal pointer is the parent, an index can be made for a row whose own node does
  // not exist yet.
  QModelIndex Make(uint32_t row, int column, VirtualNode* parent) const
  {
    return createIndex(static_cast<int>(row), column, parent);
  }

  // The parent's node is created if needed, but not the node of the row asked for; laying out a
  // long list thus stays cheap.
  QModelIndex index(int row, int column, const QModelIndex& parent) const override
  {
    VirtualNode* p = parent.isValid() ? tree_.NodeOf(parent) : Root();
    if (!p || row < 0 || static_cast<uint32_t>(row) >= p->ChildCount || column < 0 || column >= columnCount({}))
      return {};
    return createIndex(row, column, p);
  }

  QModelIndex parent(const QModelIndex& child) const override
  {
    if (!child.isValid()) return {};
    // The internal pointer already is the parent node, so no lookup is needed. The index of that
    // node must in turn carry its own Parent, as each index of this model does.
    auto* p = static_cast<VirtualNode*>(child.internalPointer());
    if (p == Root()) return {};
    return createIndex(static_cast<int>(p->Index), 0, p->Parent);
  }

  // This is where an opened node gets its children counted: InitNode must come first, since it may
  // set hasChildren, which decides whether InitChildren runs. Only column 0 has children, as Qt's
  // tree views expect.
  int rowCount(const QModelIndex& parent) const override
  {
    if (parent.column() > 0) return 0;
    VirtualNode* n = parent.isValid() ? tree_.NodeOf(parent) : Root();
    if (n != Root()) {
      tree_.InitNode(n);
      if (n->hasChildren) tree_.InitChildren(n);
    }
    return static_cast<int>(n->ChildCount);
  }

  bool hasChildren(const QModelIndex& parent) const override
  {
    if (parent.column() > 0) return false;
    if (!parent.isValid()) return Root()->ChildCount > 0;
    VirtualNode* n = tree_.NodeOf(parent);
    // The view asks every row while it lays them out. Without an init-children handler only a set
    // child count gives children, so a long list is not initialised ahead of its painting.
    if (!n->initialized && !n->childrenInitialized && !tree_.OnInitChildren) return false;
    tree_.InitNode(n);
    return n->hasChildren || n->ChildCount > 0;
  }

  int columnCount(const QModelIndex&) const override { return std::max<int>(1, static_cast<int>(columns.size())); }

  // Being asked for data is what initialises a row. InitNode must precede the reading of
  // checkType, which the owner may set in its init handler.
  QVariant data(const QModelIndex& index, int role) const override
  {
    if (!index.isValid()) return {};
    VirtualNode* n = tree_.NodeOf(index);
    tree_.InitNode(n);
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole: return UiToQString(tree_.Text(n, column));
    case Qt::CheckStateRole:
      if (column == 0 && n->checkType != CheckType::ctNone) return ToQt(n->checkState);
      return {};
    case Qt::ToolTipRole: {
      std::string hint;
      tree_.OnGetHint(n, column, hint);
      return hint.empty() ? QVariant() : QVariant(UiToQString(hint));
    }
    case Qt::TextAlignmentRole:
      if (static_cast<size_t>(column) < columns.size()) return QVariant::fromValue(columns[size_t(column)].alignment);
      return {};
    default: return {};
    }
  }

  // Takes a click on a check box. Any value but Checked becomes unchecked, so a mixed state cannot
  // be set from here. SetCheckState also tells the view of the change, so no dataChanged is
  // needed.
  bool setData(const QModelIndex& index, const QVariant& value, int role) override
  {
    if (role != Qt::CheckStateRole || !index.isValid()) return false;
    VirtualNode* n = tree_.NodeOf(index);
    const auto s = static_cast<Qt::CheckState>(value.toInt());
    tree_.SetCheckState(n, s == Qt::Checked ? CheckState::csCheckedNormal : CheckState::csUncheckedNormal);
    return true;
  }

  Qt::ItemFlags flags(const QModelIndex& index) const override
  {
    if (!index.isValid()) return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // The view asks every row while it lays them out; only a row it has shown can have a box.
    auto* parent = static_cast<VirtualNode*>(index.internalPointer());
    const auto row = static_cast<size_t>(index.row());
    // The slot is read directly, since NodeOf would create the node just to find out that it has
    // no box yet.
    const VirtualNode* n = row < parent->children.size() ? parent->children[row].get() : nullptr;
    if (index.column() == 0 && n && n->initialized && n->checkType != CheckType::ctNone) f |= Qt::ItemIsUserCheckable;
    return f;
  }

  QVariant headerData(int section, Qt::Orientation orientation, int role) const override
  {
    if (orientation != Qt::Horizontal || section < 0 || static_cast<size_t>(section) >= columns.size()) return {};
    const VirtualTreeColumn& c = columns[size_t(section)];
    switch (role) {
    case Qt::DisplayRole: return c.text;
    case Qt::ToolTipRole: return c.hint.isEmpty() ? QVariant() : QVariant(c.hint);
    case Qt::TextAlignmentRole: return QVariant::fromValue(c.alignment);
    default: return {};
    }
  }

  // Tells the view that whole rows need asking again, over all columns. A range that is reversed
  // or reaches past the child count is dropped.
  void RowsChanged(VirtualNode* parent, uint32_t first, uint32_t last)
  {
    if (first > last || last >= parent->ChildCount) return;
    emit dataChanged(Make(first, 0, parent), Make(last, columnCount({}) - 1, parent));
  }
  // Qt keeps the begin and end calls protected; these pass them on to the tree. Each begin needs
  // its end, with the child count changed in between.
  void BeginInsertRows(const QModelIndex& p, int first, int last) { beginInsertRows(p, first, last); }
  void EndInsertRows() { endInsertRows(); }
  void BeginRemoveRows(const QModelIndex& p, int first, int last) { beginRemoveRows(p, first, last); }
  void EndRemoveRows() { endRemoveRows(); }
  void AddColumn(VirtualTreeColumn c)
  {
    const int at = static_cast<int>(columns.size());
    // The first column replaces the implicit one of a tree without columns.
    if (at == 0) {
      columns.push_back(std::move(c));
      // columnCount was already 1, so announcing an insertion here would make the view count two
      // columns.
      emit headerDataChanged(Qt::Horizontal, 0, 0);
      return;
    }
    beginInsertColumns({}, at, at);
    columns.push_back(std::move(c));
    endInsertColumns();
  }
  void ColumnChanged(int column) { emit headerDataChanged(Qt::Horizontal, column, column); }

private:
  VirtualStringTree& tree_;
};

// Paints a cell the way the owner's events ask: background and boxes first, the text in the font
// and colour of paint-text, the static text after it, then whatever the owner draws on top.
class VirtualTreeDelegate : public QStyledItemDelegate {
public:
  explicit VirtualTreeDelegate(VirtualStringTree& tree) : QStyledItemDelegate(&tree), tree_(tree) {}

  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    VirtualNode* n = tree_.NodeOf(index);
    const int column = index.column();
    if (tree_.OnBeforeCellPaint) {
      // The state is saved around each handler so that a pen, clip or font it leaves behind does
      // not reach the painting that follows.
      painter->save();
      tree_.OnBeforeCellPaint(*painter, n, column, option.rect);
      painter->restore();
    }
    QStyledItemDelegate::paint(painter, option, index);
    if (tree_.ShowStaticText) {
      QStyleOptionViewItem opt = option;
      // The base class prepared its own copy of the option; this one is filled again because
      // PaintStatic needs the cell's text and font to know where the static text starts.
      initStyleOption(&opt, index);
      PaintStatic(painter, opt, n, column);
    }
    if (tree_.OnAfterCellPaint) {
      painter->save();
      tree_.OnAfterCellPaint(*painter, n, column, option.rect);
      painter->restore();
    }
  }

  // The font's ascent leaves no room for an accent over a capital ("Å", "Č", "Ť"), which the style
  // would cut at the row's top: the row is as much taller above and below the centred text.
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QFontMetrics metrics(opt.font);
    // Both values are heights over the baseline, but top() is negative there. With a top of -17
    // and an ascent of 15, above is 2 and the row grows by 4.
    const int above = -metrics.tightBoundingRect(QStringLiteral(u"ÅČŤŽÉÖ")).top() - metrics.ascent();
    if (above > 0) size.rheight() += 2 * above;
    return size;
  }

protected:
  // The base class calls this for painting as well as for measuring, so the owner's font affects
  // both.
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
  {
    QStyledItemDelegate::initStyleOption(option, index);
    const size_t column = static_cast<size_t>(index.column());
    const auto& columns = tree_.model_->columns;
    if (column < columns.size()) option->direction = columns[column].direction;
    if (!tree_.OnPaintText) return;
    TextPaint paint{option->font, option->palette.color(QPalette::Text)};
    tree_.OnPaintText(tree_.NodeOf(index), index.column(), TextType::ttNormal, paint);
    option->font = paint.Font;
    // The metrics do not follow the font by themselves, and PaintStatic measures the normal text
    // with them.
    option->fontMetrics = QFontMetrics(paint.Font);
    option->palette.setColor(QPalette::Text, paint.Color);
  }

private:
  void PaintStatic(QPainter* painter, const QStyleOptionViewItem& opt, VirtualNode* n, int column) const
  {
    const QString text = UiToQString(tree_.Text(n, column, TextType::ttStatic));
    if (text.isEmpty()) return;
    const QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, opt.widget);
    // The static text starts after the normal text and a gap of 4 pixels: a text 50 wide puts it
    // 54 from the left of the text area. Without normal text it starts at the edge.
    const int used = opt.text.isEmpty() ? 0 : opt.fontMetrics.horizontalAdvance(opt.text) + 4;
    // The static text begins with the disabled text colour, which the handler may replace.
    TextPaint paint{opt.font, opt.palette.color(QPalette::Disabled, QPalette::Text)};
    tree_.OnPaintText(n, column, TextType::ttStatic, paint);
    const QRect r = textRect.adjusted(used, 0, 0, 0);
    painter->save();
    painter->setFont(paint.Font);
    painter->setPen(paint.Color);
    // What does not fit in the width left over is cut with an ellipsis.
    painter->drawText(r, Qt::AlignLeft | Qt::AlignVCenter, QFontMetrics(paint.Font).elidedText(text, Qt::ElideRight, r.width()));
    painter->restore();
  }

  VirtualStringTree& tree_;
};

// The root is a node the view does not show. It is marked as initialised before the model is set,
// because the view may start asking at once and the owner's init events are not meant for the
// root.
VirtualStringTree::VirtualStringTree(QWidget* parent)
    : QTreeView(parent), root_(std::make_unique<VirtualNode>()), model_(new VirtualTreeModel(*this))
{
  root_->initialized = true;
  root_->hasChildren = true;
  root_->childrenInitialized = true;
  model_->setParent(this);
  setModel(model_);
  setItemDelegate(new VirtualTreeDelegate(*this));
  setUniformRowHeights(true); // lets the view lay out many rows without measuring them
  setSelectionBehavior(QAbstractItemView::SelectRows);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setAllColumnsShowFocus(true);
  header()->setStretchLastSection(false);
  // The header stays hidden until AddColumn gives it something to show.
  header()->setVisible(false);
  connect(this, &QTreeView::collapsed, this, [this](const QModelIndex& index) { OnCollapsed(NodeOf(index)); });
}

// Destroying the tree during an edit raises OnEditCancelled, so its handler must still be usable
// then.
VirtualStringTree::~VirtualStringTree()
{
  // A link still open must not outlive the tree it edits.
  if (editLink_) CancelEditNode();
}

// The one place that creates child nodes: an empty slot is filled on first access, with Parent and
// Index but without raising OnInitNode. The parent owns the node. Its address stays the same when
// the children vector grows, because the vector moves only the owning pointers. An invalid index,
// one of another model or a row past ChildCount gives null.
VirtualNode* VirtualStringTree::NodeOf(const QModelIndex& index) const
{
  if (!index.isValid() || index.model() != model_) return nullptr;
  auto* parent = static_cast<VirtualNode*>(index.internalPointer());
  const auto row = static_cast<uint32_t>(index.row());
  if (row >= parent->ChildCount) return nullptr;
  std::unique_ptr<VirtualNode>& slot = parent->children[row];
  if (!slot) {
    slot = std::make_unique<VirtualNode>();
    slot->Parent = parent;
    slot->Index = row;
  }
  return slot.get();
}

// Null and the root both give the invalid index, which is how Qt names the root of a model.
QModelIndex VirtualStringTree::IndexOf(VirtualNode* node, int column) const
{
  if (!node || node == root_.get() || !node->Parent) return {};
  return model_->Make(node->Index, column, node->Parent);
}

// Raises OnInitNode once for a node, until ReinitNode or ReinitChildren clears the flag. Top nodes
// are reported with a null parent, since the root is not shown to the owner.
void VirtualStringTree::InitNode(VirtualNode* node)
{
  if (node->initialized) return;
  // Set before the event, so a handler that asks for this node's text or check state does not
  // start the initialisation again.
  node->initialized = true;
  NodeInitStates states;
  // Remembers whose handler is running, so that setting its check type or state stays quiet.
  // Handlers can nest when one touches another node, hence the restore afterwards.
  VirtualNode* const previous = std::exchange(initializing_, node);
  OnInitNode(node->Parent == root_.get() ? nullptr : node->Parent, node, states);
  initializing_ = previous;
  // Combined rather than assigned: the handler may already have called SetChildCount on the node,
  // which sets hasChildren.
  node->hasChildren = node->hasChildren || states.HasChildren;
}

// Asks the owner once how many children a node has, starting from the count it holds now. As in
// InitNode, the flag goes up before the event to stop a repeated call from the handler.
void VirtualStringTree::InitChildren(VirtualNode* node)
{
  if (node->childrenInitialized) return;
  node->childrenInitialized = true;
  uint32_t count = node->ChildCount;
  OnInitChildren(node, count);
  // The view has not been told of these rows yet: they are its first answer for this node.
  node->ChildCount = count;
  node->children.resize(count);
  // The node had only promised children; with none the promise is withdrawn and the expand sign
  // goes.
  if (count == 0) node->hasChildren = false;
}

uint32_t VirtualStringTree::RootNodeCount() const { return root_->ChildCount; }

void VirtualStringTree::SetRootNodeCount(uint32_t count) { SetChildCount(nullptr, count); }

// Grows or shrinks a node's list at its end; a null node means the root. Going from 2 to 5
// announces rows 2 to 4 as inserted, and going from 5 to 2 announces the same rows as removed.
// Pointers to nodes in the removed range are invalid afterwards.
void VirtualStringTree::SetChildCount(VirtualNode* node, uint32_t count)
{
  VirtualNode* n = node ? node : root_.get();
  if (n != root_.get()) {
    InitNode(n);
    if (!n->childrenInitialized) {
      // The view may already know a count from the node's has-children state; say nothing until it asks.
      if (!Expanded(n)) {
        // The given count stands as the answer, so OnInitChildren is not raised for this node
        // later.
        n->childrenInitialized = true;
        n->hasChildren = count > 0;
        n->ChildCount = count;
        n->children.resize(count);
        model_->RowsChanged(n->Parent, n->Index, n->Index);
        return;
      }
      // An open node has its children counted first, so the difference to the new count can be
      // announced as an insertion or removal.
      InitChildren(n);
    }
    n->hasChildren = count > 0;
  }
  const uint32_t old = n->ChildCount;
  if (count == old) return;
  const QModelIndex parent = IndexOf(n);
  if (count > old) {
    model_->BeginInsertRows(parent, static_cast<int>(old), static_cast<int>(count - 1));
    // The count and the vector change together: NodeOf checks a row against ChildCount and then
    // indexes children without another check.
    n->ChildCount = count;
    n->children.resize(count);
    model_->EndInsertRows();
  } else {
    // An edit of a row that goes away ends without its text; an edit that is ending just forgets it.
    if (InRemovedRange(editNode_, n, count) && !CancelEditNode()) editNode_ = nullptr;
    // Clears the pointers held by NodeWatch objects while the nodes can still be walked;
    // afterwards the holders would point to freed memory.
    for (VirtualNode** slot : watches_)
      if (InRemovedRange(*slot, n, count)) *slot = nullptr;
    model_->BeginRemoveRows(parent, static_cast<int>(count), static_cast<int>(old - 1));
    n->ChildCount = count;
    model_->EndRemoveRows();
    n->children.resize(count); // freed only now: the view looked at them while it forgot them
  }
  // The node's own row is refreshed too, since its expand sign may have come or gone.
  if (n != root_.get()) model_->RowsChanged(n->Parent, n->Index, n->Index);
}

// Returns a child by position, with null for the top level, and counts the children first if need
// be. The node returned may itself still be uninitialised. A position past the end gives null.
VirtualNode* VirtualStringTree::Child(VirtualNode* parent, uint32_t index)
{
  VirtualNode* p = parent ? parent : root_.get();
  if (p != root_.get()) {
    InitNode(p);
    if (p->hasChildren) InitChildren(p);
  }
  if (index >= p->ChildCount) return nullptr;
  return NodeOf(model_->Make(index, 0, p));
}

// Raises OnInitNode again for a node, and for its children if they were counted before. Null or
// the root means the whole tree, but the number of top nodes is kept.
void VirtualStringTree::ReinitNode(VirtualNode* node, bool recursive)
{
  if (!node || node == root_.get()) return ReinitChildren(nullptr, recursive);
  // Read before InitNode, because the handler may call SetChildCount, which also sets
  // childrenInitialized.
  const bool hadChildren = node->childrenInitialized;
  node->initialized = false;
  node->hasChildren = false;
  InitNode(node);
  if (hadChildren || recursive) {
    node->hasChildren = node->hasChildren || node->ChildCount > 0;
    ReinitChildren(node, recursive);
  }
  model_->RowsChanged(node->Parent, node->Index, node->Index);
}

// Asks for the child count again and applies the difference, so nodes that remain keep their
// address and expansion. A node whose children were not counted yet is left alone, as the owner
// will be asked when it opens.
void VirtualStringTree::ReinitChildren(VirtualNode* node, bool recursive)
{
  VirtualNode* n = node ? node : root_.get();
  if (n != root_.get()) {
    if (!n->childrenInitialized) return;
    uint32_t count = n->ChildCount;
    OnInitChildren(n, count);
    SetChildCount(n, count);
  }
  for (const std::unique_ptr<VirtualNode>& child : n->children) {
    // A child not yet created or initialised has nothing stale; its first use will ask the owner.
    if (!child || !child->initialized) continue;
    if (recursive) {
      ReinitNode(child.get(), true);
    } else {
      // Without recursion the child is only marked, and OnInitNode follows when the view next
      // needs the row. RowsChanged below makes it ask for those on screen.
      child->initialized = false;
      child->hasChildren = false;
    }
  }
  if (n->ChildCount > 0) model_->RowsChanged(n, 0, n->ChildCount - 1);
}

// Top nodes are level 0 and their children level 1; null and the root give -1.
int VirtualStringTree::GetNodeLevel(const VirtualNode* node) const
{
  int level = -1;
  for (; node && node != root_.get(); node = node->Parent) ++level;
  return level;
}

// True may be no more than the owner's promise from OnInitNode: the count can still turn out to be
// 0, so callers must handle a missing first child.
bool VirtualStringTree::HasChildren(VirtualNode* node)
{
  if (!node) return root_->ChildCount > 0;
  InitNode(node);
  return node->hasChildren || node->ChildCount > 0;
}

VirtualNode* VirtualStringTree::GetFirst() { return Child(nullptr, 0); }

// Follows the last child down to a leaf, whether or not the branches are open, raising the init
// events along the way. A node that promised children but has none ends the search.
VirtualNode* VirtualStringTree::LastDescendant(VirtualNode* n)
{
  while (n && HasChildren(n)) {
    InitChildren(n);
    if (n->ChildCount == 0) break;
    n = Child(n, n->ChildCount - 1);
  }
  return n;
}

VirtualNode* VirtualStringTree::GetLast()
{
  return LastDescendant(root_->ChildCount ? Child(nullptr, root_->ChildCount - 1) : nullptr);
}

// Walks the whole tree depth first, including closed branches, so a full walk initialises and
// counts every node. With A holding A1 and A2, followed by B, the order is A, A1, A2, B.
VirtualNode* VirtualStringTree::GetNext(VirtualNode* node)
{
  if (!node) return nullptr;
  if (HasChildren(node))
    if (VirtualNode* first = Child(node, 0)) return first;
  // No child, so the nearest level upwards with a next sibling continues the walk; past the last
  // top node the result is null.
  for (VirtualNode* n = node; n && n != root_.get(); n = n->Parent)
    if (n->Index + 1 < n->Parent->ChildCount) return Child(n->Parent == root_.get() ? nullptr : n->Parent, n->Index + 1);
  return nullptr;
}

// Like GetNext, but enters only expanded nodes: a closed A with children is followed by B. Visible
// here means not hidden in a closed branch; scrolling plays no part.
VirtualNode* VirtualStringTree::GetNextVisible(VirtualNode* node)
{
  if (!node) return nullptr;
  if (Expanded(node) && node->ChildCount > 0) return Child(node, 0);
  for (VirtualNode* n = node; n && n != root_.get(); n = n->Parent)
    if (n->Index + 1 < n->Parent->ChildCount) return Child(n->Parent == root_.get() ? nullptr : n->Parent, n->Index + 1);
  return nullptr;
}

// The reverse of GetNextVisible. A first child goes back to its parent, and any other node to the
// last row of the open branches under its previous sibling. The first top node gives null.
VirtualNode* VirtualStringTree::GetPreviousVisible(VirtualNode* node)
{
  if (!node || node == root_.get()) return nullptr;
  VirtualNode* parent = node->Parent == root_.get() ? nullptr : node->Parent;
  if (node->Index == 0) return parent;
  VirtualNode* n = Child(parent, node->Index - 1);
  while (n && Expanded(n) && n->ChildCount > 0) n = Child(n, n->ChildCount - 1);
  return n;
}

VirtualNode* VirtualStringTree::FocusedNode() const { return NodeOf(currentIndex()); }

// Moves the focus without touching the selection, which is what NoUpdate is for; SetSelected is a
// separate step. The focused column is kept, and null takes the focus away.
void VirtualStringTree::SetFocusedNode(VirtualNode* node)
{
  if (!node) return selectionModel()->clearCurrentIndex();
  const int column = std::max(0, FocusedColumn());
  selectionModel()->setCurrentIndex(IndexOf(node, std::min(column, model_->columnCount({}) - 1)),
                                    QItemSelectionModel::NoUpdate);
}

int VirtualStringTree::FocusedColumn() const
{
  const QModelIndex current = currentIndex();
  return current.isValid() ? current.column() : 0;
}

void VirtualStringTree::SetFocusedColumn(int column)
{
  VirtualNode* n = FocusedNode();
  if (!n || column < 0 || column >= model_->columnCount({})) return;
  selectionModel()->setCurrentIndex(IndexOf(n, column), QItemSelectionModel::NoUpdate);
}

bool VirtualStringTree::Selected(VirtualNode* node) const
{
  return node && selectionModel()->isSelected(IndexOf(node));
}

// Selects or deselects a whole row and leaves the focus where it is. Without multi-select a newly
// selected row replaces the old one.
void VirtualStringTree::SetSelected(VirtualNode* node, bool selected)
{
  if (!node) return;
  QItemSelectionModel::SelectionFlags flags = QItemSelectionModel::Rows;
  if (!selected) flags |= QItemSelectionModel::Deselect;
  else flags |= MultiSelect() ? QItemSelectionModel::Select : QItemSelectionModel::ClearAndSelect;
  selectionModel()->select(IndexOf(node), flags);
}

void VirtualStringTree::ClearSelection() { selectionModel()->clearSelection(); }

int VirtualStringTree::SelectedCount() const { return static_cast<int>(selectionModel()->selectedRows().size()); }

std::vector<VirtualNode*> VirtualStringTree::GetSelected() const
{
  std::vector<VirtualNode*> nodes;
  for (const QModelIndex& i : selectionModel()->selectedRows()) nodes.push_back(NodeOf(i));
  // selectedRows() promises no order, so the nodes are sorted into the order of the rows.
  std::sort(nodes.begin(), nodes.end(), [](const VirtualNode* a, const VirtualNode* b) { return PathOf(a) < PathOf(b); });
  return nodes;
}

bool VirtualStringTree::MultiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }

void VirtualStringTree::SetMultiSelect(bool on)
{
  setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void VirtualStringTree::SetCheckType(VirtualNode* node, CheckType type)
{
  if (!node || node->checkType == type) return;
  node->checkType = type;
  // During the node's own OnInitNode the view is just asking for the row, so it needs no notice.
  if (initializing_ != node) model_->RowsChanged(node->Parent, node->Index, node->Index);
}

// The node must not be null.
CheckState VirtualStringTree::GetCheckState(VirtualNode* node)
{
  InitNode(node);
  return node->checkState;
}

// Sets the state and, for a tri-state box, carries it to the children and the parents. Called for
// a node inside its own OnInitNode, it only stores the state.
void VirtualStringTree::SetCheckState(VirtualNode* node, CheckState state)
{
  if (!node) return;
  // Must come before the state is stored; a later OnInitNode could otherwise overwrite it.
  InitNode(node);
  const bool quiet = initializing_ == node;
  node->checkState = state;
  if (quiet) return;
  if (node->checkType == CheckType::ctTriStateCheckBox) {
    // Mixed describes children that differ, so it is not handed down to them.
    if (state != CheckState::csMixedNormal) PropagateCheck(node, state);
    UpdateParentCheck(node->Parent);
  }
  model_->RowsChanged(node->Parent, node->Index, node->Index);
}

// Writes checkState directly: through SetCheckState each child would recompute its parents while
// its siblings still held the old state. A child without a box is passed over together with all
// below it, and one notice covers each level.
void VirtualStringTree::PropagateCheck(VirtualNode* node, CheckState state)
{
  if (!HasChildren(node)) return;
  InitChildren(node);
  for (uint32_t i = 0; i < node->ChildCount; ++i) {
    VirtualNode* c = Child(node, i);
    if (c->checkType == CheckType::ctNone) continue;
    c->checkState = state;
    PropagateCheck(c, state);
  }
  if (node->ChildCount) model_->RowsChanged(node, 0, node->ChildCount - 1);
}

// Derives each tri-state parent from its children that have boxes. A mixed child counts as both
// checked and unchecked, so it makes the parent mixed whatever the others are. One checked and one
// unchecked child give mixed as well. The climb ends at the first parent that is not tri-state.
void VirtualStringTree::UpdateParentCheck(VirtualNode* node)
{
  for (; node && node != root_.get() && node->checkType == CheckType::ctTriStateCheckBox; node = node->Parent) {
    bool anyChecked = false, anyUnchecked = false;
    for (uint32_t i = 0; i < node->ChildCount; ++i) {
      VirtualNode* c = Child(node, i);
      if (c->checkType == CheckType::ctNone) continue;
      anyChecked |= c->checkState != CheckState::csUncheckedNormal;
      anyUnchecked |= c->checkState != CheckState::csCheckedNormal;
    }
    const CheckState s = anyChecked && anyUnchecked ? CheckState::csMixedNormal
                         : anyChecked                ? CheckState::csCheckedNormal
                                                     : CheckState::csUncheckedNormal;
    // Parents further up depend on this state alone among those that could have changed, so
    // nothing changes above it.
    if (s == node->checkState) break;
    node->checkState = s;
    model_->RowsChanged(node->Parent, node->Index, node->Index);
  }
}

// The root does not count as expanded, and neither does null.
bool VirtualStringTree::Expanded(VirtualNode* node) const
{
  return node && node != root_.get() && isExpanded(IndexOf(node));
}

void VirtualStringTree::SetExpanded(VirtualNode* node, bool expanded)
{
  if (!node) return;
  if (expanded) expand(IndexOf(node));
  else collapse(IndexOf(node));
}

// Appends a column and returns its index. The model gets it first, because the header needs the
// section before its width and modes can be set.
int VirtualStringTree::AddColumn(const std::string& text, int width, unsigned options)
{
  model_->AddColumn({UiToQString(text), {}, Qt::AlignLeft | Qt::AlignVCenter, Qt::LeftToRight});
  const int column = static_cast<int>(model_->columns.size()) - 1;
  header()->setVisible(true);
  setColumnWidth(column, width);
  header()->setSectionResizeMode(column, (options & coResizable) ? QHeaderView::Interactive : QHeaderView::Fixed);
  // Qt can allow moving for the header as a whole only, so one draggable column makes them all
  // movable.
  header()->setSectionsMovable(header()->sectionsMovable() || (options & coDraggable));
  setColumnHidden(column, !(options & coVisible));
  return column;
}

// The column numbered stretch takes the width left over while the others fit their contents. An
// index that matches no column, such as -1, fits them all. This replaces the resize modes set in
// AddColumn.
void VirtualStringTree::FitColumns(int stretch)
{
  // A stretched last section never shrinks below the width it was given; a Stretch one does.
  header()->setStretchLastSection(false);
  for (int c = 0; c < ColumnCount(); ++c)
    header()->setSectionResizeMode(c, c == stretch ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
}

// Counts the columns added, so it is 0 where the model still reports its one implicit column.
int VirtualStringTree::ColumnCount() const { return static_cast<int>(model_->columns.size()); }

std::string VirtualStringTree::ColumnText(int column) const
{
  if (column < 0 || column >= ColumnCount()) return {};
  return QStringToUi(model_->columns[size_t(column)].text);
}

void VirtualStringTree::SetColumnText(int column, const std::string& text)
{
  if (column < 0 || column >= ColumnCount()) return;
  model_->columns[size_t(column)].text = UiToQString(text);
  model_->ColumnChanged(column);
}

std::string VirtualStringTree::ColumnHint(int column) const
{
  if (column < 0 || column >= ColumnCount()) return {};
  return QStringToUi(model_->columns[size_t(column)].hint);
}

void VirtualStringTree::SetColumnHint(int column, const std::string& text)
{
  if (column < 0 || column >= ColumnCount()) return;
  model_->columns[size_t(column)].hint = UiToQString(text);
  model_->ColumnChanged(column);
}

Qt::Alignment VirtualStringTree::ColumnAlignment(int column) const
{
  if (column < 0 || column >= ColumnCount()) return Qt::AlignLeft | Qt::AlignVCenter;
  return model_->columns[size_t(column)].alignment;
}

void VirtualStringTree::SetColumnAlignment(int column, Qt::Alignment alignment)
{
  if (column < 0 || column >= ColumnCount()) return;
  model_->columns[size_t(column)].alignment = alignment;
  model_->ColumnChanged(column);
  // The notice above reaches only the header; the cells use the same alignment and need a repaint.
  viewport()->update();
}

Qt::LayoutDirection VirtualStringTree::ColumnBiDiMode(int column) const
{
  if (column < 0 || column >= ColumnCount()) return Qt::LeftToRight;
  return model_->columns[size_t(column)].direction;
}

// Asks the owner each time, as texts are not kept. The node is initialised first, and a null node
// gives an empty text.
std::string VirtualStringTree::Text(VirtualNode* node, int column, TextType type)
{
  std::string text;
  if (!node) return text;
  InitNode(node);
  OnGetText(node, column, type, text);
  return text;
}

// Guards a node pointer across a call to the owner: SetChildCount sets the pointer to null if its
// node is removed meanwhile. It registers the address of the caller's variable, so that variable
// must outlive the watch. Copying is barred because the first copy destroyed would end the
// registration for both.
class VirtualStringTree::NodeWatch {
public:
  NodeWatch(VirtualStringTree& tree, VirtualNode*& slot) : tree_(tree), slot_(&slot) { tree_.watches_.push_back(slot_); }
  ~NodeWatch() { std::erase(tree_.watches_, slot_); }
  NodeWatch(const NodeWatch&) = delete;
  NodeWatch& operator=(const NodeWatch&) = delete;

private:
  VirtualStringTree& tree_;
  VirtualNode** slot_;
};

// Looks at the node and its ancestors, since removing a row also removes all below it. With from
// at 2, a grandchild under row 3 is in the range and one under row 1 is not. A null node is not.
bool VirtualStringTree::InRemovedRange(const VirtualNode* node, const VirtualNode* parent, uint32_t from)
{
  for (const VirtualNode* e = node; e && e->Parent; e = e->Parent)
    if (e->Parent == parent && e->Index >= from) return true;
  return false;
}

// Hands the text to the owner through OnNewText, as the tree stores none, and then refreshes the
// row so that the view asks for it again.
void VirtualStringTree::SetText(VirtualNode* node, int column, const std::string& text)
{
  if (!node) return;
  // The owner's handler may remove the row it was given.
  VirtualNode* live = node;
  NodeWatch watch(*this, live);
  OnNewText(node, column, text);
  if (live) InvalidateNode(live);
}

QRect VirtualStringTree::GetDisplayRect(VirtualNode* node, int column) { return visualRect(IndexOf(node, column)); }

VirtualStringTree::HitInfo VirtualStringTree::GetHitTestInfoAt(QPoint point) const
{
  const QModelIndex index = indexAt(point);
  if (!index.isValid()) return {};
  return {NodeOf(index), index.column()};
}

int VirtualStringTree::ClientWidth() const { return viewport()->width(); }

void VirtualStringTree::ScrollIntoView(VirtualNode* node)
{
  if (node) scrollTo(IndexOf(node, std::max(0, FocusedColumn())));
}

void VirtualStringTree::InvalidateNode(VirtualNode* node)
{
  if (node && node != root_.get()) model_->RowsChanged(node->Parent, node->Index, node->Index);
}

void VirtualStringTree::Invalidate() { viewport()->update(); }

void VirtualStringTree::Repaint() { viewport()->repaint(); }

// Opens an editor on a cell. A running edit must end first, and if it refuses to, it stays open
// and this returns false. The owner can forbid the edit in OnEditing, which starts from Editable,
// and supplies the editor in OnCreateEditor.
bool VirtualStringTree::EditNode(VirtualNode* node, int column)
{
  if (editLink_ && !EndEditNode()) return false;
  if (!node) return false;
  bool allowed = Editable;
  OnEditing(node, column, allowed);
  if (!allowed) return false;
  // Scrolled before the bounds are taken, as GetDisplayRect depends on the scroll position.
  ScrollIntoView(node);
  std::shared_ptr<IVTEditLink> link;
  OnCreateEditor(node, column, link);
  if (!link) return false;
  // Stored before the link is called, so calls it makes back into the tree find the edit they
  // belong to.
  editLink_ = link;
  editNode_ = node;
  editColumn_ = column;
  // A link that declines here or in BeginEdit is dropped without OnEditCancelled, since the edit
  // had not begun.
  if (!link->PrepareEdit(this, node, column)) {
    FinishEdit();
    return false;
  }
  link->SetBounds(GetDisplayRect(node, column));
  if (!link->BeginEdit()) {
    FinishEdit();
    return false;
  }
  return true;
}

// Ends the edit and keeps its text. While the link is ending, ending_ turns away a second end or
// cancel, such as one caused by the editor losing focus.
bool VirtualStringTree::EndEditNode()
{
  if (!editLink_ || ending_) return false;
  std::shared_ptr<IVTEditLink> link = editLink_; // alive while it runs
  ending_ = true;
  const bool ended = link->EndEdit();
  ending_ = false;
  // The link refused, so the edit stays open with its state unchanged.
  if (!ended) return false;
  VirtualNode* const node = editNode_;  // cleared when the new text removed the row
  const int column = editColumn_;
  // The local reference goes first so that FinishEdit can release the editor; OnEdited then runs
  // with no edit open and may start the next one.
  link.reset();
  FinishEdit();
  if (node) OnEdited(node, column);
  return true;
}

// Ends the edit without its text. False means there was no edit or one is just ending;
// SetChildCount relies on this to forget the node instead.
bool VirtualStringTree::CancelEditNode()
{
  if (!editLink_ || ending_) return false;
  std::shared_ptr<IVTEditLink> link = editLink_;
  ending_ = true;
  link->CancelEdit();
  ending_ = false;
  const int column = editColumn_;
  link.reset();
  FinishEdit();
  OnEditCancelled(column);
  return true;
}

void VirtualStringTree::FinishEdit()
{
  // Checked before the link is released, because the focus moves elsewhere when the editor's
  // widget goes.
  QWidget* focus = QApplication::focusWidget();
  const bool editorHadFocus = focus && viewport()->isAncestorOf(focus);
  // The members are cleared before the link is released, so code run by its destruction finds no
  // edit open.
  std::shared_ptr<IVTEditLink> link = std::move(editLink_);
  editNode_ = nullptr;
  editColumn_ = -1;
  link.reset();
  if (editorHadFocus) setFocus();
  viewport()->update();
}

// Qt moves the selection before the current index on keys: the owner hears of the focus first.
class VirtualStringTree::HoldChange {
public:
  // Holds can nest; selectionChanged only notes a change while at least one is alive, and the last
  // to go raises a single OnChange.
  explicit HoldChange(VirtualStringTree& tree) : tree_(tree) { ++tree_.changeHold_; }
  ~HoldChange()
  {
    // The flag is cleared before the handler runs, and the hold count is already 0, so a selection
    // the handler makes is reported in its own right.
    if (--tree_.changeHold_ == 0 && std::exchange(tree_.changePending_, false)) tree_.OnChange(tree_.FocusedNode());
  }

private:
  VirtualStringTree& tree_;
};

// The owner sees a key first as a key code, then as a character, and can swallow it at either step
// by setting the value to 0. What is left starts an edit on F2 or goes to Qt.
void VirtualStringTree::keyPressEvent(QKeyEvent* event)
{
  if (editLink_) {
    // Keys typed on the tree itself go to the editor; those the editor left alone only pass by.
    if (hasFocus()) editLink_->ProcessMessage(event);
    return;
  }
  int key = event->key();
  OnKeyDown(key, event->modifiers());
  if (key == 0) return event->accept();
  if (char16_t ch = TypedChar(event)) {
    OnKeyPress(ch);
    if (ch == 0) return event->accept();
  }
  if (key == Qt::Key_F2 && Editable && FocusedNode()) {
    EditNode(FocusedNode(), FocusedColumn());
    return event->accept();
  }
  HoldChange hold(*this);
  // Qt gets the original event: a different key code set by the handler counts only for the F2
  // test above.
  QTreeView::keyPressEvent(event);
}

void VirtualStringTree::mousePressEvent(QMouseEvent* event)
{
  // A click too may change selection and focus in one go, so OnChange waits for both.
  HoldChange hold(*this);
  QTreeView::mousePressEvent(event);
}

void VirtualStringTree::focusInEvent(QFocusEvent* event)
{
  // No node takes the focus by itself when the tree does.
  QAbstractScrollArea::focusInEvent(event);
  viewport()->update();
}

void VirtualStringTree::mouseReleaseEvent(QMouseEvent* event)
{
  // Qt goes first, so a click on a check box has taken effect when OnMouseUp runs.
  QTreeView::mouseReleaseEvent(event);
  OnMouseUp(event->button(), event->modifiers(), event->position().toPoint());
}

void VirtualStringTree::mouseDoubleClickEvent(QMouseEvent* event)
{
  QTreeView::mouseDoubleClickEvent(event);
  OnDblClick();
}

// Reports the newly focused node and column; when nothing is focused any more, these are null and
// 0.
void VirtualStringTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
  QTreeView::currentChanged(current, previous);
  OnFocusChanged(NodeOf(current), current.isValid() ? current.column() : 0);
}

// Outside a key or mouse press no hold is alive, so a selection made by code is reported at once.
void VirtualStringTree::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected)
{
  QTreeView::selectionChanged(selected, deselected);
  if (changeHold_ > 0) changePending_ = true;
  else OnChange(FocusedNode());
}

} // namespace platform

#include "moc_VirtualTree.cpp"
