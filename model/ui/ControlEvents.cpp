/*
 * Turns the signals, focus moves, keys and paint requests of a widget into events with one handler
 * each. Change and click come from the widget's own signals, connected once in the constructor;
 * the rest arrives through an event filter on the widget. Key handlers get the key by reference,
 * and one that zeroes it makes the filter swallow the Qt event, so the widget does not see it. The
 * object is a child of its widget, which is how a later call finds it again.
 */
#include "model/ui/ControlEvents.h"

#include "foundation/ZelUtils.h"
#include "foundation/ui/TIACheckControl.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <exception>

namespace {

// Handlers run from the event loop: nothing may escape into Qt.
template <class F> void Guarded(const char* what, F&& f)
{
  // A handler that throws is cut short where it stands; a key it had not yet zeroed then goes on
  // to the widget.
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string(what) + ": " + e.what());
  } catch (...) {
    DebugNote(std::string(what) + ": unknown exception");
  }
}

} // namespace

ControlEvents::ControlEvents(QWidget* control) : QObject(control), control_(control)
{
  setObjectName(QStringLiteral("ControlEvents"));
  control->installEventFilter(this);
  Connect();
}

// The control must not be null: Find gives none for it, and the constructor uses it at once.
ControlEvents& ControlEvents::Of(QWidget* control)
{
  if (ControlEvents* e = Find(control)) return *e;
  return *new ControlEvents(control);
}

ControlEvents* ControlEvents::Find(const QWidget* control)
{
  if (!control) return nullptr;
  // Direct children only, or a container would be given the events of a control inside it.
  return control->findChild<ControlEvents*>(QString(), Qt::FindDirectChildrenOnly);
}

void ControlEvents::Connect()
{
  // The handler is looked up when the signal comes, so bindings may set and clear it without
  // connecting anew.
  auto change = [this] { Guarded("OnChange", [this] { OnChange(); }); };
  auto click = [this] { Guarded("OnClick", [this] { OnClick(); }); };
  if (auto* edit = qobject_cast<QLineEdit*>(control_)) {
    connect(edit, &QLineEdit::textChanged, this, change);
  } else if (auto* combo = qobject_cast<QComboBox*>(control_)) {
    connect(combo, &QComboBox::currentIndexChanged, this, change);
    // Picking an item in an editable combo changes index and text, so OnChange can run twice for
    // it.
    connect(combo, &QComboBox::editTextChanged, this, [combo, change] {
      // An editable combo reports typing here; its index signal covers picked items.
      if (combo->isEditable()) change();
    });
  } else if (auto* slider = qobject_cast<QAbstractSlider*>(control_)) {
    connect(slider, &QAbstractSlider::valueChanged, this, change);
  } else if (auto* button = qobject_cast<QAbstractButton*>(control_)) {
    // clicked rather than toggled: a program's setChecked raises nothing here.
    connect(button, &QAbstractButton::clicked, this, click);
  } else if (auto* check = qobject_cast<TIACheckControl*>(control_)) {
    // The drawn check box is no button: its own click event is the user's.
    check->OnClick.Set(this, click);
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control_)) {
    connect(memo, &QPlainTextEdit::textChanged, this, change);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control_)) {
    connect(rich, &QTextEdit::textChanged, this, change);
  }
}

// Every event of the class has to be listed: handlers capture their binding, and one left behind
// would outlive it. Events set by another owner stay.
void ControlEvents::ClearAllSetBy(const void* owner)
{
  OnChange.ClearIfSetBy(owner);
  OnClick.ClearIfSetBy(owner);
  OnEnter.ClearIfSetBy(owner);
  OnExit.ClearIfSetBy(owner);
  OnKeyPress.ClearIfSetBy(owner);
  OnKeyDown.ClearIfSetBy(owner);
  OnKeyUp.ClearIfSetBy(owner);
  OnPaint.ClearIfSetBy(owner);
}

void ControlEvents::Exit()
{
  Guarded("OnExit", [this] { OnExit(); });
}

int ControlEvents::VirtualKey(int qtKey)
{
  switch (qtKey) {
  case Qt::Key_Backspace: return 8;
  case Qt::Key_Tab: return 9;
  case Qt::Key_Return:
  case Qt::Key_Enter: return 13;
  case Qt::Key_Escape: return 27;
  case Qt::Key_Space: return 32;
  case Qt::Key_PageUp: return 33;
  case Qt::Key_PageDown: return 34;
  case Qt::Key_End: return 35;
  case Qt::Key_Home: return 36;
  case Qt::Key_Left: return 37;
  case Qt::Key_Up: return 38;
  case Qt::Key_Right: return 39;
  case Qt::Key_Down: return 40;
  case Qt::Key_Delete: return 46;
  default:
    // Qt numbers digits and capital letters as Windows does (Key_A is 65), so they pass unchanged;
    // for a 0, as F1 gives, no key handler runs.
    if ((qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) || (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z)) return qtKey;
    return 0;
  }
}

namespace {

// The character as one byte, or 0 for none: Ctrl+C (code 3) and "ř" (U+0159) both give 0, skip
// OnKeyPress and reach the widget.
char CharOf(const QKeyEvent& e)
{
  if (e.key() == Qt::Key_Return || e.key() == Qt::Key_Enter) return 13;
  if (e.key() == Qt::Key_Escape) return 27;
  const QString text = e.text();
  if (text.size() == 1 && text[0].unicode() >= 32 && text[0].unicode() < 256) return char(text[0].unicode());
  return 0;
}

} // namespace

bool ControlEvents::eventFilter(QObject* watched, QEvent* event)
{
  if (watched != control_) return false;
  bool consumed = false;
  switch (event->type()) {
  case QEvent::FocusIn:
    Guarded("OnEnter", [this] { OnEnter(); });
    break;
  case QEvent::FocusOut: {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    // Switching to another window or opening a menu must not commit a half-typed text.
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Exit();
    break;
  }
  case QEvent::KeyPress: {
    auto* e = static_cast<QKeyEvent*>(event);
    int key = VirtualKey(e->key());
    if (key && OnKeyDown) {
      Guarded("OnKeyDown", [&] { OnKeyDown(key, e->modifiers()); });
      // A key taken here ends the event, so OnKeyPress is not raised for it.
      if (key == 0) return true;
    }
    char ch = CharOf(*e);
    if (ch && OnKeyPress) {
      Guarded("OnKeyPress", [&] { OnKeyPress(ch); });
      // Enter taken by a binding's KeyHandler comes back as 0 and stops here.
      consumed = ch == 0;
    }
    break;
  }
  case QEvent::KeyRelease: {
    auto* e = static_cast<QKeyEvent*>(event);
    int key = VirtualKey(e->key());
    // A held key may send repeated releases; only the real one counts, so navigation on key up
    // moves once per press.
    if (key && OnKeyUp && !e->isAutoRepeat()) {
      Guarded("OnKeyUp", [&] { OnKeyUp(key, e->modifiers()); });
      consumed = key == 0;
    }
    break;
  }
  case QEvent::Paint:
    if (OnPaint) {
      QPainter painter(control_);
      Guarded("OnPaint", [&] { OnPaint(painter); });
      // Set even when the handler threw: the widget's own painting does not step in.
      consumed = true;
    }
    break;
  default:
    break;
  }
  return consumed;
}

#include "moc_ControlEvents.cpp"
