#pragma once
#include "platform/Event.h"
#include "platform/ui/VirtualTree.h"

#include <QObject>
#include <QPointer>
#include <array>
#include <memory>
#include <string>

class TMFCustomEdit;
class TMFCustomComboEdit;
class TMFButtonEdit;
class TMFNumEdit;
class TMFDateTimeEdit;
class TMFEditorEvents;
class TVSTEditorLink;

struct TVSTEditorOptions {
  // The link hooks neither the change nor the key-down event and always writes the text back.
  bool Minimalistic = false;
  // Minimum width in pixels of a combo editor placed over a cell.
  int MinComboWidth = 0;
};

// Supplies edit links for the cells of virtual trees around editor controls that the form or the
// list owns: the control is borrowed for the edit, placed over the cell and given back afterwards.
class TVSTEditor : public QObject {
  Q_OBJECT
public:
  explicit TVSTEditor(QObject* owner = nullptr);
  ~TVSTEditor() override;

  // Link kinds (values kept from the stored design).
  enum Kind { kText = 1, kButton = 2, kCombo = 3, kNum = 4, kDateTime = 6 };

  TMFCustomEdit* Editor() const;
  void SetEditor(TMFCustomEdit* editor);
  TMFCustomComboEdit* ComboEditor() const;
  void SetComboEditor(TMFCustomComboEdit* editor);
  // The control of a link kind, or nullptr.
  QWidget* EditorOfKind(int kind) const;

  const TVSTEditorOptions& Options() const { return options_; }
  void SetOptions(const TVSTEditorOptions& options) { options_ = options; }
  // The next end-of-edit request is refused once.
  bool IgnoreNextEndEdit = false;

  // A text edit: the editor gets the text; with textDiffers (the cell shows a converted form of its
  // stored text) the caret goes to the end and the shown text is written back even unchanged.
  void StartTextEdit(std::shared_ptr<platform::IVTEditLink>& link, const std::string& text, bool textDiffers);
  // A combo edit: a drop-down list selects the item equal to the text, an editable combo takes it.
  void StartComboEdit(std::shared_ptr<platform::IVTEditLink>& link, const std::string& text);

  // The link of the edit in progress; nullptr puts its editor back where it came from.
  void SetLink(TVSTEditorLink* link);
  TVSTEditorLink* CurrentLink() const { return link_; }

private:
  static int Slot(int kind);
  void Assign(int kind, QWidget* editor);
  std::shared_ptr<platform::IVTEditLink> NewLink(int kind);

  TVSTEditorOptions options_;
  TVSTEditorLink* link_ = nullptr;
  std::array<QPointer<QWidget>, 5> editors_;
  std::array<QPointer<QWidget>, 5> homes_;
};

// One cell edit: borrows the editor of its kind, watches its focus, change and keys, and hands the
// edited text to the tree. It is released by the tree; while one of its own handlers runs, freeing
// it waits until the handler returns.
class TVSTEditorLink : public QObject, public platform::IVTEditLink {
  Q_OBJECT
public:
  TVSTEditorLink(TVSTEditor* editor, int kind);
  ~TVSTEditorLink() override;

  bool BeginEdit() override;
  bool CancelEdit() override;
  bool EndEdit() override;
  bool PrepareEdit(platform::VirtualStringTree* tree, platform::VirtualNode* node, int column) override;
  QRect GetBounds() override;
  void ProcessMessage(QEvent* event) override;
  void SetBounds(QRect rect) override;

  int Kind() const { return kind_; }
  QWidget* Control() const { return control_; }
  bool Changed() const { return changed_; }
  void SetChanged(bool on) { changed_ = on; }

  // The tree let go of the link: the editor goes home; freeing waits for a running handler.
  void Release();

protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  class Busy;
  bool Minimalistic() const;
  TMFEditorEvents* Events() const;
  void EditorChanged(QObject* sender);
  void EditorKeyDown(QObject* sender, int& key, Qt::KeyboardModifiers shift);
  void ReleaseEditor();
  void RestoreWindowProc();
  std::string EditorText() const;

  QPointer<TVSTEditor> editor_;
  int kind_;
  QPointer<QWidget> control_;
  QPointer<platform::VirtualStringTree> tree_;
  platform::VirtualNode* node_ = nullptr;
  int column_ = -1;
  bool filterInstalled_ = false;
  bool stopped_ = false;
  bool changed_ = false;
  bool hooked_ = false;
  platform::Event<void(QObject*)> savedChange_;
  platform::Event<void(QObject*, int&, Qt::KeyboardModifiers)> savedKeyDown_;
  int busy_ = 0;
  bool released_ = false;
};
