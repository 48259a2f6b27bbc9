#pragma once
#include "model/VSetting.h"
#include "platform/ui/VirtualTree.h"

#include <QMetaObject>
#include <QPointer>
#include <functional>
#include <string>
#include <vector>

class QAbstractButton;
class QCheckBox;
class QPainter;
class TVSTEditor;
class VMostGlobalUserList;

// Binds the device-wide user table to a page's user tree, its buttons and in-place editors, and to
// an optional rights tree with read and change boxes. Edits go straight into the table's current
// values; ending an edit accepts, cancelling reverts. The table owns the binding; the controls are
// only watched, so a control freed first is simply gone.
class VKX6mgul2VT : public VSetting {
public:
  // subset: the setting told of the binding's child changes (a named subset or an action), or none.
  VKX6mgul2VT(VSetting* subset, VMostGlobalUserList& table);
  ~VKX6mgul2VT() override;

  VMostGlobalUserList& Table() const { return Table_; }
  VSetting* Subset() const { return Subset_; }

  // Any control may be null; the previous ones are unhooked first.
  void AttachUserTree(platform::VirtualStringTree* tree, QAbstractButton* addButton, QAbstractButton* deleteButton,
                      QAbstractButton* editButton, QAbstractButton* upButton, QAbstractButton* downButton,
                      TVSTEditor* editor);
  // The name of a rights group's row `child` as the device page knows its item; empty: its number.
  using RightsItemName = std::function<std::string(int group, int child)>;
  void AttachRightsTree(platform::VirtualStringTree* tree, QCheckBox* readBox, QCheckBox* changeBox,
                        RightsItemName itemName = {});

  virtual void UpdateUserCount();
  virtual void UserTreeDblClick() {}
  virtual void UserTreeChange();
  virtual void RightsTreeChange();

  void AddUser();
  void EditUser();
  void DeleteUsers();
  void MoveUsersUp();
  void MoveUsersDown();

  void ChildChanged(VSetting* child, bool force) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return false; }
  bool Accept() override { return false; }
  bool Revert() override { return false; }
  // A number a cell holds red is named to Write and Save, as a refused edit is.
  bool FindRefused() override;

protected:
  platform::VirtualStringTree* UserTree() const { return userTree_.data(); }
  // The user of the focused row; -1 without one.
  int FocusedUser() const;
  std::vector<bool> SelectedRows() const;
  // Runs a handler from a widget signal: exceptions stop here.
  template <class F> static void Guarded(const char* where, F&& f);

private:
  void DetachUserTree();
  void DetachRightsTree();
  void FocusChanged();
  void UserTreeKeyDown(int& key);
  void UserTreeKeyPress(char16_t& key);
  void CreateEditor(platform::VirtualNode* node, int column, std::shared_ptr<platform::IVTEditLink>& link);
  void EditorChange();
  void EditorKeyPress(char16_t& key);
  void PaintUserText(platform::VirtualNode* node, int column, platform::TextPaint& paint);
  void UserTreeNewText(platform::VirtualNode* node, int column, const std::string& text);
  void ApplyMovedSelection(const std::vector<bool>& selected, int focused);
  void RightsInitChildren(platform::VirtualNode* node, uint32_t& count);
  void RightsAfterCellPaint(QPainter& painter, platform::VirtualNode* node, int column, QRect rect);
  void RightsMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint point);
  void RightsBoxClicked(int bit, bool checked);
  // The rights-tree row of a node: group, and child or -1 for the group row.
  static void RightsRow(platform::VirtualStringTree& tree, platform::VirtualNode* node, int& group, int& child);
  void ChangeRight(int group, int child, int bit, bool on);

  VMostGlobalUserList& Table_;
  // The phone number the cell editor holds when it cannot be coded; reported when the edit ends.
  std::string RefusedPhone_;
  // A text typed last that holds a character the device has none for: told when the edit ends, the
  // cell keeping the text it began with.
  std::string RefusedText_, RefusedCode_, FoldedText_, EditStartText_;
  VSetting* Subset_;
  QPointer<platform::VirtualStringTree> userTree_;
  QPointer<QAbstractButton> addButton_, deleteButton_, editButton_, upButton_, downButton_;
  QPointer<TVSTEditor> editor_;
  QPointer<platform::VirtualStringTree> rightsTree_;
  QPointer<QCheckBox> readBox_, changeBox_;
  RightsItemName rightsItemName_;
  std::vector<QMetaObject::Connection> userConnections_, rightsConnections_;
  int reentry_ = 0;
  int creatingEditor_ = 0;
  char pendingKey_ = 0;
};
