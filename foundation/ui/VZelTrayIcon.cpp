/*
 * Keeps an icon in the system tray and uses it to put windows away and bring them back. Tray
 * activations are replayed as button messages through CallbackMessage, which raises the mouse
 * events and feeds clicks_; the outcomes of clicks_ restore the window, open the popup menu or
 * show the balloon. Changes of icon, hint and visibility reach the tray through Notify. An event
 * filter on the application notices windows being minimized. After RemoveIcon, Notify and
 * ShowBalloon leave the tray alone.
 */
#include "foundation/ui/VZelTrayIcon.h"

#include "foundation/ZelUtils.h"
#include "platform/PostedCall.h"
#include "platform/UiText.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QStyleHints>
#include <QSystemTrayIcon>
#include <QWidget>
#include <QWindowStateChangeEvent>

VZelTrayIcon::VZelTrayIcon(QObject* owner) : QObject(owner), tray_(std::make_unique<QSystemTrayIcon>())
{
  icon_ = QApplication::windowIcon();
  timer_.setInterval(1000);
  connect(&timer_, &QTimer::timeout, this, [this] { Guarded([this] { AnimateStep(); }); });
  idle_.setInterval(50);
  // Polls every 50 ms while clicks_ has a kind pending and stops itself when none is left;
  // Classify starts it again.
  connect(&idle_, &QTimer::timeout, this, [this] {
    Guarded([this] { AppIdle(); });
    if (clicks_.Pending() == vimNone) idle_.stop();
  });
  // Restoring and the popup menu first reset the balloon flag, so a later message can be shown.
  clicks_.OnRestore = [this] {
    ShowBalloon(false);
    RestoreFromTray();
  };
  clicks_.OnPopup = [this] {
    ShowBalloon(false);
    PopupAtCursor();
  };
  clicks_.OnBubble = [this] { BubbleShow(); };
  // The desktop reports clicks already told apart; they are replayed as the button messages.
  connect(tray_.get(), &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason reason) {
    Guarded([this, reason] { Activated(reason); });
  });
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(app, &QGuiApplication::commitDataRequest, this, [this] { Guarded([this] { EndSession(); }); });
    // A filter on the application object sees the events of all its windows, including those
    // created later.
    app->installEventFilter(this);
  }
}

// One activation stands for a whole click, so each case sends two messages. A double click gives
// LButtonDblClk and LButtonUp, and the owner gets OnDblClick, then OnClick, then OnMouseUp.
void VZelTrayIcon::Activated(int reason)
{
  switch (reason) {
  case QSystemTrayIcon::Trigger:
    CallbackMessage(LButtonDown);
    CallbackMessage(LButtonUp);
    break;
  case QSystemTrayIcon::DoubleClick:
    CallbackMessage(LButtonDblClk);
    CallbackMessage(LButtonUp);
    break;
  case QSystemTrayIcon::Context:
    CallbackMessage(RButtonDown);
    CallbackMessage(RButtonUp);
    break;
  case QSystemTrayIcon::MiddleClick:
    CallbackMessage(MButtonDown);
    CallbackMessage(MButtonUp);
    break;
  default:
    break;
  }
}

// Handlers of the owner run inside; what they throw must not reach the event loop.
void VZelTrayIcon::Guarded(const std::function<void()>& f)
{
  try {
    f();
  } catch (const std::exception& e) {
    DebugNote(std::string("tray icon: ") + e.what());
  }
}

VZelTrayIcon::~VZelTrayIcon()
{
  // The application object may already be gone when the icon is destroyed at program end.
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeEventFilter(this);
  if (visible_ && !removed_) tray_->hide();
}

// Sends icon, tip and visibility together. A valid iconIndex_ picks the icon from the list and
// takes precedence over icon_.
void VZelTrayIcon::Notify()
{
  if (removed_) return;
  tray_->setIcon(ValidIndex(iconIndex_) ? icons_[size_t(iconIndex_)] : icon_);
  tray_->setToolTip(platform::UiToQString(TipText()));
  tray_->setVisible(visible_);
}

void VZelTrayIcon::SetVisible(bool v)
{
  if (v == visible_) return;
  visible_ = v;
  if (removed_) return;
  tray_->setVisible(false);
  Notify();
  ApplyHideRule();
}

// Applies a changed hide_ or visible_ to the form remembered by MinimizeToTray. Hiding requires a
// visible icon, since otherwise the user would have nothing to click to get the form back.
void VZelTrayIcon::ApplyHideRule()
{
  if (!rememberedForm_) return;
  if (!hide_) rememberedForm_->show();
  else if (visible_ && rememberedForm_->isMinimized()) rememberedForm_->hide();
}

void VZelTrayIcon::SetHide(bool h)
{
  if (h == hide_) return;
  hide_ = h;
  ApplyHideRule();
}

void VZelTrayIcon::SetShowHint(bool s)
{
  if (s == showHint_) return;
  showHint_ = s;
  Notify();
}

void VZelTrayIcon::SetHint(const std::string& hint)
{
  if (hint == hint_) return;
  hint_ = hint;
  Notify();
}

void VZelTrayIcon::SetBubbleText(const std::vector<std::string>& lines) { bubbleText_ = lines; }
void VZelTrayIcon::SetBubbleTitle(const std::string& title) { bubbleTitle_ = title; }

// Values outside vbiNone to vbiError are ignored and the old icon stays, because ShowBalloon uses
// bubbleIcon_ as an array index.
void VZelTrayIcon::SetBubbleIcon(int icon)
{
  if (icon >= vbiNone && icon <= vbiError) bubbleIcon_ = VZelTrayIcon_BubbleIcon(icon);
}

std::string VZelTrayIcon::InfoTitle() const
{
  // An icon needs a title to show; a blank serves.
  const std::string title = TrayInfoTitle(bubbleTitle_);
  return title.empty() && bubbleIcon_ != vbiNone ? " " : title;
}

// balloonShown_ records the last request, not what is on the screen: a second true does nothing
// until a false has reset it.
void VZelTrayIcon::ShowBalloon(bool show)
{
  if (show == balloonShown_) return;
  balloonShown_ = show;
  if (removed_ || !visible_ || !show) return; // a shown message cannot be taken back here; it times out
  // The order must follow the bubble icon values, starting at vbiNone.
  static const QSystemTrayIcon::MessageIcon icons[] = {QSystemTrayIcon::NoIcon, QSystemTrayIcon::Information,
                                                       QSystemTrayIcon::Warning, QSystemTrayIcon::Critical};
  tray_->showMessage(platform::UiToQString(InfoTitle()), platform::UiToQString(InfoText()), icons[bubbleIcon_],
                     BubbleTimeout);
}

void VZelTrayIcon::BubbleShow()
{
  // Without this reset a second bubble would be taken for a repeat and dropped.
  ShowBalloon(false);
  ShowBalloon(true);
}

void VZelTrayIcon::RemoveIcon()
{
  if (!visible_) return;
  tray_->hide();
  // Stops Notify and ShowBalloon from now on, and the destructor from hiding the icon again.
  removed_ = true;
  visible_ = false;
}

void VZelTrayIcon::PopupAtCursor()
{
  if (!PopupMenu) return;
  const QPoint at = QCursor::pos();
  if (QWidget* active = QApplication::activeWindow()) active->activateWindow();
  // Returns at once, unlike exec, so the caller does not wait for the menu to close.
  PopupMenu->popup(at);
}

// A null form means the active window. The form is remembered even when it is not hidden, so that
// RestoreFromTray can bring it back, and OnMinimize is raised in either case.
void VZelTrayIcon::MinimizeToTray(QWidget* form)
{
  rememberedForm_ = form ? form : QApplication::activeWindow();
  if (hide_ && visible_ && rememberedForm_) rememberedForm_->hide();
  OnMinimize();
}

void VZelTrayIcon::RestoreFromTray()
{
  if (rememberedForm_) {
    rememberedForm_->showNormal();
    rememberedForm_->raise();
    rememberedForm_->activateWindow();
    // Forgotten before OnRestore runs, so a further restore raises the event without touching the
    // form.
    rememberedForm_.clear();
  }
  OnRestore();
}

void VZelTrayIcon::UseApplicationIcon()
{
  icon_ = QApplication::windowIcon();
  Notify();
}

void VZelTrayIcon::SetIcon(const QIcon& icon)
{
  // A valid index would win over icon_ in Notify and keep the new icon from showing, so it is
  // dropped.
  if (ValidIndex(iconIndex_)) iconIndex_ = -1;
  icon_ = icon;
  Notify();
}

void VZelTrayIcon::SetIcons(std::vector<QIcon> icons)
{
  // Checked before the list is replaced, to tell whether the shown icon came from it. With index 4
  // and a new list of 3, the index is no longer valid and the application's icon takes over.
  const bool oldValid = ValidIndex(iconIndex_);
  icons_ = std::move(icons);
  hasIcons_ = true;
  if (!ValidIndex(iconIndex_) && oldValid) icon_ = QApplication::windowIcon();
  Notify();
}

void VZelTrayIcon::ClearIcons()
{
  const bool oldValid = ValidIndex(iconIndex_);
  // Must come before hasIcons_ is cleared: SetAnimate returns early without icons, and the timer
  // would go on running.
  SetAnimate(false); // nothing left to animate
  icons_.clear();
  hasIcons_ = false;
  if (oldValid) UseApplicationIcon();
  Notify();
}

void VZelTrayIcon::SetIconIndex(int n)
{
  if (n == iconIndex_) return;
  const bool oldValid = ValidIndex(iconIndex_);
  iconIndex_ = n;
  // Moving from a valid index to an invalid one falls back to the application's icon; between two
  // invalid ones icon_ stays as it is.
  if (hasIcons_ && !ValidIndex(n) && oldValid) icon_ = QApplication::windowIcon();
  Notify();
}

void VZelTrayIcon::SetAnimate(bool a)
{
  if (!hasIcons_) return;
  animate_ = a;
  if (a) timer_.start();
  else timer_.stop();
}

void VZelTrayIcon::AnimateStep()
{
  int next = -1;
  if (hasIcons_) next = iconIndex_ < int(icons_.size()) ? iconIndex_ + 1 : 0;
  SetIconIndex(next);
}

void VZelTrayIcon::Classify(VZelTrayIconMessage kind)
{
  // Read at each message, so a change of the desktop's double-click interval takes effect at once.
  clicks_.DoubleClickTime = uint32_t(QGuiApplication::styleHints()->mouseDoubleClickInterval());
  clicks_.ClassifyMouse(kind);
  if (clicks_.Pending() != vimNone && !idle_.isActive()) idle_.start();
}

void VZelTrayIcon::CallbackMessage(int message)
{
  // Position and modifiers are read here because the tray's activation signal carries only a
  // reason.
  const QPoint at = QCursor::pos();
  const Qt::KeyboardModifiers shift = QGuiApplication::queryKeyboardModifiers();
  auto down = [&](Qt::MouseButton b) { OnMouseDown(this, b, shift, at.x(), at.y()); };
  auto up = [&](Qt::MouseButton b) { OnMouseUp(this, b, shift, at.x(), at.y()); };
  switch (message) {
  case LButtonDown:
    Classify(vimMouseDown);
    down(Qt::LeftButton);
    break;
  case LButtonUp:
    // Each kind is classified before its handler runs, and vimLeftClickUp follows only after
    // OnClick and OnMouseUp; if one of them throws, it is not reached.
    Classify(vimClick);
    OnClick();
    Classify(vimMouseUp);
    up(Qt::LeftButton);
    Classify(vimLeftClickUp);
    break;
  case LButtonDblClk:
    Classify(vimDoubleClick);
    OnDblClick();
    Classify(vimLeftDoubleClick);
    break;
  case RButtonDown:
    Classify(vimMouseDown);
    down(Qt::RightButton);
    break;
  case RButtonUp:
    Classify(vimMouseUp);
    up(Qt::RightButton);
    Classify(vimClick);
    Classify(vimRightClickUp);
    break;
  case RButtonDblClk:
    Classify(vimDoubleClick);
    OnDblClick();
    Classify(vimRightDoubleClick);
    break;
  case MButtonDown:
    down(Qt::MiddleButton);
    break;
  case MButtonUp:
    Classify(vimMouseUp);
    up(Qt::MiddleButton);
    break;
  case MButtonDblClk:
    Classify(vimDoubleClick);
    OnDblClick();
    break;
  case ContextMenu:
    // While a right click is still pending in clicks_, the menu is not opened from here.
    if (clicks_.Pending() != vimRightClickUp) PopupAtCursor();
    break;
  case KeySelect:
    PopupAtCursor();
    break;
  default:
    break;
  }
}

void VZelTrayIcon::EndSession()
{
  // The icon goes whether or not HaltOnEndSession asks for the main form to be closed.
  if (visible_) RemoveIcon();
  if (!HaltOnEndSession) return;
  const std::vector<platform::Form*> forms = platform::AllForms();
  if (forms.empty()) return;
  // Closed in order after this notification returns, so the main window can ask about unsaved work.
  QPointer<platform::Form> main = forms.front();
  // The form may be destroyed before the posted call runs; main is then null and nothing is
  // closed.
  platform::PostCall(this, [main] {
    if (main) main->close();
  });
}

bool VZelTrayIcon::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::WindowStateChange) {
    auto* w = qobject_cast<QWidget*>(watched);
    auto* change = static_cast<QWindowStateChangeEvent*>(event);
    // Acts only on the step into the minimized state: a window that was already minimized, or is
    // being restored, does not pass. Child widgets are left out by isWindow.
    if (w && w->isWindow() && w->isMinimized() && !(change->oldState() & Qt::WindowMinimized))
      Guarded([this, w] { MinimizeToTray(w); });
  }
  // The event is passed on, so the window still handles its own state change.
  return QObject::eventFilter(watched, event);
}

#include "moc_VZelTrayIcon.cpp"
