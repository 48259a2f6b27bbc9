#pragma once
#include "model/VSetting.h"
#include "model/ui/ControlEvents.h"

#include <QPointer>
#include <QWidget>
#include <string>
#include <utility>
#include <vector>

class QAbstractButton;
class QComboBox;

// The 8-bit text of an edit, combo box, memo (lines joined with CR LF) or label, in the code page
// of the user-interface language.
std::string ControlText(const QWidget* control);
void SetControlText(QWidget* control, const std::string& text);
// The same for a device text, in the device's code page (kDeviceCodePage) whatever the interface's
// language; lost tells whether a character of the control has none there.
std::string DeviceControlText(const QWidget* control, bool& lost);
// The same with a letter the device's code page lacks as its plain letter ("å" as "a"), added once to
// folded; lost only for a character without one.
std::string DeviceControlTextFolded(const QWidget* control, std::u16string& folded, bool& lost);
// The text of a control in the interface's code page, every character kept.
std::string ControlTextWhole(const QWidget* control);
void SetDeviceControlText(QWidget* control, const std::string& bytes);
// Selects the whole text of an edit or an editable combo box.
void SelectAllText(QWidget* control);

// The navigation key handler of bound controls: Up, Down, Page Up and Page Down move the focus
// along the column of controls that holds `control`, scrolling the page's scroll bar first. The
// key becomes 0 when it was handled.
void EditKeyNavigate(QWidget* control, int& key);
// Before the action of a tool button (which does not take the focus), the control that has the
// focus in the button's window is left as if the focus had moved, so its binding takes what the
// user typed.
void CommitFocusedEdit(QAbstractButton* button);
// The same before an action of a menu: the control that last had the focus in the window is left.
void CommitFocusedControl(QWidget* window);
// Fills the combo box with the lines of the SMS-centre list "zel_smsc.ini", searched in the user's
// and then the system's configuration folders. False, with the items unchanged, when the file is
// missing or cannot be read.
bool LoadSmscList(QComboBox* combo);
// A control that holds an edit its setting refused, with what the user typed there (the texts of a
// field of several boxes as one), and the field's name where its window gives one (else its label).
struct TRefusedEdit {
  QWidget* control = nullptr;
  std::string typed;
  std::string field;
  std::string refused;  // the characters the field cannot hold, quoted, where they are why
};
// The edits under `root` that their settings refused: each stays there, red and pending, while the
// setting keeps the value it had. In the order of the settings tree; then those of `more` (settings
// that stand outside the tree, such as the program's international prefix).
std::vector<TRefusedEdit> RefusedEdits(VSetting& root, VSetting* more = nullptr);
// Called by a binding during that search: the control with its own text, or with `typed`.
void NoteRefusedControl(QWidget* control);
void NoteRefusedEdit(QWidget* control, std::string typed, std::string field = {}, std::string refused = {});
// A refused entry of one row of a control that holds many (a table's cells): each row's is noted, once.
void NoteRefusedRow(QWidget* control, std::string typed, std::string field);

// Which events a binding hooks on its control.
enum ControlHook : unsigned {
  hkChange = 1u << 0,       // take
  hkClick = 1u << 1,        // take
  hkEnterEmpty = 1u << 2,   // nothing
  hkExit = 1u << 3,         // commit
  hkKeyPress = 1u << 4,     // Enter commits, Escape reverts
  hkKeyUpNav = 1u << 5,     // navigation
  hkKeyDownEmpty = 1u << 6, // nothing
  hkKeyDownNav = 1u << 7,   // navigation
};
inline constexpr unsigned EditHooks = hkChange | hkEnterEmpty | hkExit | hkKeyPress | hkKeyUpNav | hkKeyDownEmpty;
inline constexpr unsigned ComboHooks = hkChange | hkExit | hkKeyPress | hkKeyUpNav | hkKeyDownEmpty;
inline constexpr unsigned CheckHooks = hkClick | hkExit | hkKeyDownNav;
inline constexpr unsigned TrackHooks = hkChange | hkEnterEmpty | hkExit;

// The protocol every control binding follows on top of its setting kind: take what the user
// changes (but not what the binding writes itself, under the guard counter), commit on Enter or on
// leaving the control, revert on Escape. The bound control is freed with the binding, unless Qt
// freed it first.
template <class Base> class TControlBinding : public Base {
public:
  template <class... Args> explicit TControlBinding(Args&&... args) : Base(std::forward<Args>(args)...) {}
  ~TControlBinding() override { FreeControl(); }

  QWidget* Control() const { return Control_.data(); }
  bool Guarded() const { return Guard > 0; }

protected:
  class GuardScope {
  public:
    explicit GuardScope(int& guard) : guard_(guard) { ++guard_; }
    ~GuardScope() { --guard_; }
    GuardScope(const GuardScope&) = delete;
    GuardScope& operator=(const GuardScope&) = delete;

  private:
    int& guard_;
  };

  // The take handler: the binding takes the control's content and passes a change up.
  virtual void TakeHandler()
  {
    if (Guard > 0) return;
    bool force = false;
    if (this->TakeFromControl(force) || force) this->BaseChildChanged(force);
  }
  // The commit handler: accepts through the root unless nothing is pending.
  void CommitHandler()
  {
    if (!this->IsAccepted() || this->ControlDiffers(true) || this->DiffersFromAccepted()) {
      this->RequestAccept();
      // The binding refused the text: it stays in the control, red and pending, and the user is told.
      if (!this->IsAccepted() && this->ErrorFlag()) CommitRefused();
    }
    // What the accept changed in a typed text is told after it, also when another commit accepted it.
    CommitTaken();
  }
  virtual void CommitRefused() {}
  virtual void CommitTaken() {}
  bool FindRefused() override
  {
    QWidget* control = Control_.data();
    if (this->IsAccepted() || !this->ErrorFlag() || !control) return false;
    NoteRefusedControl(control);
    return true;
  }
  void KeyHandler(QWidget* control, char& key)
  {
    if (key == 13) CommitHandler();
    else if (key == 27) this->RequestOwnRevert();
    else return;
    AfterCommitKey(control);
    key = 0;
  }
  // After Enter or Escape: the whole text is selected, a drop-down list closed.
  virtual void AfterCommitKey(QWidget* control);

  void Hook(QWidget* control, unsigned hooks)
  {
    if (!control) return;
    ControlEvents& e = ControlEvents::Of(control);
    QPointer<QWidget> c(control);
    if (hooks & hkChange) e.OnChange.Set(this, [this] { TakeHandler(); });
    if (hooks & hkClick) e.OnClick.Set(this, [this] { TakeHandler(); });
    if (hooks & hkEnterEmpty) e.OnEnter.Set(this, [] {});
    if (hooks & hkExit) e.OnExit.Set(this, [this] { CommitHandler(); });
    if (hooks & hkKeyPress) e.OnKeyPress.Set(this, [this, c](char& key) { KeyHandler(c.data(), key); });
    if (hooks & hkKeyUpNav) e.OnKeyUp.Set(this, [c](int& key, Qt::KeyboardModifiers) { EditKeyNavigate(c.data(), key); });
    if (hooks & hkKeyDownEmpty) e.OnKeyDown.Set(this, [](int&, Qt::KeyboardModifiers) {});
    if (hooks & hkKeyDownNav) e.OnKeyDown.Set(this, [c](int& key, Qt::KeyboardModifiers) { EditKeyNavigate(c.data(), key); });
  }
  void Unhook(QWidget* control)
  {
    if (ControlEvents* e = ControlEvents::Find(control)) e->ClearAllSetBy(this);
  }
  // Whether the control's take (or commit) event still points to this binding.
  bool IsHookedBy(QWidget* control) const
  {
    const ControlEvents* e = ControlEvents::Find(control);
    return e && (e->OnChange.IsSetBy(this) || e->OnClick.IsSetBy(this) || e->OnExit.IsSetBy(this));
  }
  // Unhooks the present control when it is still hooked to this binding, then binds `control`
  // (visible and hooked); the caller shows the value and the colour.
  void Rebind(QWidget* control, unsigned hooks)
  {
    if (QWidget* old = Control_.data(); old && IsHookedBy(old)) Unhook(old);
    Control_ = control;
    if (!control) return;
    control->setVisible(true);
    Hook(control, hooks);
  }
  // Unhooks, empties, disables, hides and forgets the control.
  void ReleaseControl()
  {
    QWidget* c = Control_.data();
    if (!c) return;
    Unhook(c);
    {
      GuardScope g(Guard);
      EmptyControl(c);
    }
    c->setEnabled(false);
    c->setVisible(false);
    Control_ = nullptr;
  }
  virtual void EmptyControl(QWidget* control) { SetControlText(control, std::string()); }
  void FreeControl()
  {
    QWidget* c = Control_.data();
    if (!c) return;
    Unhook(c);
    Control_ = nullptr;
    delete c;
  }
  // A control being destroyed by its parent no longer has its own type; it counts as gone.
  template <class W> W* ControlAs() const { return qobject_cast<W*>(Control_.data()); }

  int Guard = 0;
  QPointer<QWidget> Control_;
};

template <class Base> void TControlBinding<Base>::AfterCommitKey(QWidget* control) { SelectAllText(control); }
