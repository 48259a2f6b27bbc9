#pragma once
#include "platform/Event.h"

#include <QColor>
#include <QFont>
#include <QRect>
#include <QTreeView>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QPainter;

namespace platform {

class VirtualStringTree;
class VirtualTreeModel;

enum class CheckType { ctNone, ctCheckBox, ctTriStateCheckBox };
enum class CheckState { csUncheckedNormal, csCheckedNormal, csMixedNormal };
// The normal text of a cell, or the grey text a tree with ShowStaticText draws after it.
enum class TextType { ttNormal, ttStatic };

// One node of a virtual tree. The tree owns its nodes; what a node stands for is the owner's, found
// from the node's Index and Parent. A node stays valid until its parent's child count drops below it.
struct VirtualNode {
  VirtualNode* Parent = nullptr; // the hidden root for top-level nodes
  uint32_t Index = 0;            // position among its siblings
  uint32_t ChildCount = 0;
  void* Data = nullptr;          // whatever the owner keeps for the node (not owned)

private:
  friend class VirtualStringTree;
  friend class VirtualTreeModel;
  bool initialized = false;
  bool hasChildren = false;
  bool childrenInitialized = false;
  CheckType checkType = CheckType::ctNone;
  CheckState checkState = CheckState::csUncheckedNormal;
  std::vector<std::unique_ptr<VirtualNode>> children; // made when first asked for
};

// What init-node may set on a new node.
struct NodeInitStates {
  bool HasChildren = false;
};

// Font and colour of one cell's text, as the paint-text event leaves them.
struct TextPaint {
  QFont Font;
  QColor Color;
};

enum ColumnOption : unsigned {
  coVisible = 1u << 0,
  coResizable = 1u << 1,
  coDraggable = 1u << 2,
  coDefault = coVisible | coResizable | coDraggable,
};

// The in-place edit of one cell, supplied by the owner in the create-editor event. The tree calls
// PrepareEdit, SetBounds and BeginEdit in this order, later EndEdit or CancelEdit, and releases the
// link when the edit is over. A link may ask the tree to end or cancel from its own handlers.
class IVTEditLink {
public:
  virtual ~IVTEditLink() = default;
  virtual bool BeginEdit() = 0;
  virtual bool CancelEdit() = 0;
  // False keeps the edit going.
  virtual bool EndEdit() = 0;
  virtual bool PrepareEdit(VirtualStringTree* tree, VirtualNode* node, int column) = 0;
  virtual QRect GetBounds() = 0;
  // An input event that reached the tree while the edit runs.
  virtual void ProcessMessage(QEvent* event) = 0;
  virtual void SetBounds(QRect rect) = 0;
};

// A tree or list view whose owner keeps the data: the tree holds only its node structure and asks
// its events for child counts, texts, colours and check boxes when a node is first needed or painted.
// Texts are 8-bit in the user-interface code page.
class VirtualStringTree : public QTreeView {
  Q_OBJECT
public:
  explicit VirtualStringTree(QWidget* parent = nullptr);
  ~VirtualStringTree() override;

  // Structure.
  uint32_t RootNodeCount() const;
  void SetRootNodeCount(uint32_t count);
  // Sets the child count of a node (nullptr: the root); nodes beyond it are freed.
  void SetChildCount(VirtualNode* node, uint32_t count);
  void Clear() { SetRootNodeCount(0); }
  // The child at index of a node (nullptr: the root), made on demand; nullptr when out of range.
  VirtualNode* Child(VirtualNode* parent, uint32_t index);
  // The node is asked for again: init-node (and init-children when recursive or it had children) run anew.
  void ReinitNode(VirtualNode* node, bool recursive);
  void ReinitChildren(VirtualNode* node, bool recursive);
  int GetNodeLevel(const VirtualNode* node) const;
  bool HasChildren(VirtualNode* node);

  // Walking in tree order (all nodes, depth first, children made and initialised as needed).
  VirtualNode* GetFirst();
  VirtualNode* GetLast();
  VirtualNode* GetNext(VirtualNode* node);
  // Only through expanded parents.
  VirtualNode* GetNextVisible(VirtualNode* node);
  VirtualNode* GetPreviousVisible(VirtualNode* node);

  // Focus and selection.
  VirtualNode* FocusedNode() const;
  void SetFocusedNode(VirtualNode* node);
  int FocusedColumn() const;
  void SetFocusedColumn(int column);
  bool Selected(VirtualNode* node) const;
  void SetSelected(VirtualNode* node, bool selected);
  void ClearSelection();
  int SelectedCount() const;
  // Selected nodes in tree order.
  std::vector<VirtualNode*> GetSelected() const;
  bool MultiSelect() const;
  void SetMultiSelect(bool on);

  // Check boxes.
  void SetCheckType(VirtualNode* node, CheckType type);
  CheckState GetCheckState(VirtualNode* node);
  // Tri-state boxes pass the state to all children and bring their parents up to date.
  void SetCheckState(VirtualNode* node, CheckState state);

  bool Expanded(VirtualNode* node) const;
  void SetExpanded(VirtualNode* node, bool expanded);

  // Columns.
  int AddColumn(const std::string& text, int width, unsigned options = coDefault);
  // Every column as wide as its caption and cells in any language, column `stretch` taking the room
  // the tree has beyond them, so that the table needs no sideways scrolling where it has the room.
  void FitColumns(int stretch);
  int ColumnCount() const;
  std::string ColumnText(int column) const;
  void SetColumnText(int column, const std::string& text);
  std::string ColumnHint(int column) const;
  void SetColumnHint(int column, const std::string& text);
  int ColumnWidth(int column) const { return columnWidth(column); }
  void SetColumnWidth(int column, int width) { setColumnWidth(column, width); }
  Qt::Alignment ColumnAlignment(int column) const;
  void SetColumnAlignment(int column, Qt::Alignment alignment);
  Qt::LayoutDirection ColumnBiDiMode(int column) const;

  // Cells.
  std::string Text(VirtualNode* node, int column, TextType type = TextType::ttNormal);
  // Gives an edited text to the owner (the new-text event).
  void SetText(VirtualNode* node, int column, const std::string& text);
  QRect GetDisplayRect(VirtualNode* node, int column);
  // The node and column under a point of the viewport (node nullptr, column -1 when none).
  struct HitInfo {
    VirtualNode* Node = nullptr;
    int Column = -1;
  };
  HitInfo GetHitTestInfoAt(QPoint point) const;
  int ClientWidth() const;
  void ScrollIntoView(VirtualNode* node);
  void InvalidateNode(VirtualNode* node);
  void Invalidate();
  void Repaint();
  bool ShowStaticText = false;

  // In-place editing.
  bool Editable = false;
  bool EditNode(VirtualNode* node, int column);
  // False when the link refused to end (the edit goes on) or nothing was edited.
  bool EndEditNode();
  bool CancelEditNode();
  bool IsEditing() const { return editLink_ != nullptr; }
  int EditedColumn() const { return editColumn_; }
  // The widget a link places its editor on; its coordinates are those of GetDisplayRect.
  QWidget* EditorParent() const { return viewport(); }

  // Events.
  Event<void(VirtualNode* parent, VirtualNode* node, NodeInitStates& states)> OnInitNode;
  Event<void(VirtualNode* node, uint32_t& childCount)> OnInitChildren;
  Event<void(VirtualNode* node, int column, TextType type, std::string& text)> OnGetText;
  Event<void(VirtualNode* node, int column, TextType type, TextPaint& paint)> OnPaintText;
  Event<void(QPainter& painter, VirtualNode* node, int column, QRect cellRect)> OnBeforeCellPaint;
  Event<void(QPainter& painter, VirtualNode* node, int column, QRect cellRect)> OnAfterCellPaint;
  Event<void(VirtualNode* node, int column, std::string& hint)> OnGetHint;
  Event<void(VirtualNode* node, int column)> OnFocusChanged;
  // Selection changed; the node is the focused one.
  Event<void(VirtualNode* node)> OnChange;
  Event<void(VirtualNode* node)> OnCollapsed;
  // Key codes are Qt::Key values; a handler sets key to 0 to consume it.
  Event<void(int& key, Qt::KeyboardModifiers modifiers)> OnKeyDown;
  // The typed character (Enter 13, Escape 27, Backspace 8, Tab 9); 0 consumes it.
  Event<void(char16_t& key)> OnKeyPress;
  Event<void(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point)> OnMouseUp;
  Event<void()> OnDblClick;
  Event<void(VirtualNode* node, int column, bool& allowed)> OnEditing;
  Event<void(VirtualNode* node, int column, std::shared_ptr<IVTEditLink>& link)> OnCreateEditor;
  Event<void(VirtualNode* node, int column, const std::string& text)> OnNewText;
  Event<void(VirtualNode* node, int column)> OnEdited;
  Event<void(int column)> OnEditCancelled;

  // The node of a model index of this tree and back.
  VirtualNode* NodeOf(const QModelIndex& index) const;
  QModelIndex IndexOf(VirtualNode* node, int column = 0) const;

protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // No incremental search: it would ask the owner for the texts of rows that are not shown.
  void keyboardSearch(const QString&) override {}
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
  void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
  friend class VirtualTreeModel;
  friend class VirtualTreeDelegate;
  void InitNode(VirtualNode* node);
  void InitChildren(VirtualNode* node);
  void PropagateCheck(VirtualNode* node, CheckState state);
  void UpdateParentCheck(VirtualNode* node);
  void FinishEdit();
  VirtualNode* LastDescendant(VirtualNode* node);
  // Keeps a node pointer across an owner's handler: the slot is cleared when the node is freed.
  class NodeWatch;
  // Whether `node` lies in the children of `parent` from index `from` on, or below them.
  static bool InRemovedRange(const VirtualNode* node, const VirtualNode* parent, uint32_t from);
  std::vector<VirtualNode**> watches_;
  class HoldChange;
  int changeHold_ = 0;
  bool changePending_ = false;

  std::unique_ptr<VirtualNode> root_;
  VirtualTreeModel* model_;
  std::shared_ptr<IVTEditLink> editLink_;
  VirtualNode* editNode_ = nullptr;
  int editColumn_ = -1;
  bool ending_ = false;
  VirtualNode* initializing_ = nullptr;
};

} // namespace platform
