#pragma once
#include "lists/GlobalUserColumns.h"
#include "model/VSetting.h"
#include "platform/ui/VirtualTree.h"

#include <QMetaObject>
#include <QPointer>
#include <vector>

class QAbstractButton;
class TMFEdit;
class TVSTEditor;
class VUserList;

// Binds the older devices' user table to a page's tree with in-place editing and add, delete and
// edit buttons. Every keystroke goes into the table; Enter or Tab accepts and moves on, Escape
// reverts. The binding's creator frees it; the controls are only watched.
class VGlobalUserList2VTV : public VSetting {
public:
  // parent: the table as a setting (the binding is its child in the settings tree).
  VGlobalUserList2VTV(IGlobalUserTable& table, VSetting* parent);
  ~VGlobalUserList2VTV() override;

  // Any argument may be null; the previous controls are unhooked first.
  void AttachControls(platform::VirtualStringTree* tree, QAbstractButton* addButton, QAbstractButton* deleteButton,
                      QAbstractButton* editButton);

  // The table is being freed before the binding: the controls are let go and nothing reaches it again.
  void TableGone();
  // Users are then added to and removed from the table through this per-event list (the shared user
  // dialog's way); none: straight on the table. The list outlives the binding.
  void AddAndDeleteThrough(VUserList* list) { List_ = list; }

  bool ShowValue() override;

  void AddClick();
  void DeleteClick();
  void EditClick();
  TMFEdit* Edit() const { return Edit_.data(); }

private:
  void Detach();
  void UpdateButtons();
  void EditChange();
  void EditKeyPress(char16_t& key);
  void DblClick();

  IGlobalUserTable* Table_;
  VUserList* List_ = nullptr;
  TVSTEditor* Editor_;
  QPointer<TMFEdit> Edit_;
  QPointer<platform::VirtualStringTree> Tree_;
  QPointer<QAbstractButton> AddButton_, DeleteButton_, EditButton_;
  std::vector<QMetaObject::Connection> Connections_;
  int Busy_ = 0;
  // The cell's text when its edit began, and a typed text the device cannot hold (told when the edit
  // ends; the cell keeps the text it began with).
  std::string EditStartText_, RefusedText_, FoldedText_;
};
