#include "platform/ui/Form.h"

#include "platform/Clock.h"
#include "platform/WindowPlace.h"
#include "platform/ui/Screen.h"

#include <QEvent>
#include <QLayout>
#include <QScreen>
#include <QWindow>
#include <algorithm>

namespace platform {
namespace {

constexpr uint32_t kFollowMainMs = 1500;
constexpr int kTitleBarAllowance = 40;

std::vector<QPointer<Form>>& FormList()
{
  static std::vector<QPointer<Form>> forms;
  return forms;
}

// Forms by their last activation, most recent first.
std::vector<QPointer<Form>>& ActivationList()
{
  static std::vector<QPointer<Form>> forms;
  return forms;
}

QPointer<QWidget>& MainFormSlot()
{
  static QPointer<QWidget> main;
  return main;
}

QPointer<QWidget>& MainStripSlot()
{
  static QPointer<QWidget> strip;
  return strip;
}

bool IsFormOrFrame(const QObject* o) { return qobject_cast<const Form*>(o) || qobject_cast<const Frame*>(o); }

void CollectOwned(const QObject* owner, const QObject* node, std::vector<QObject*>& out)
{
  for (QObject* child : node->children()) {
    if (const Form* f = qobject_cast<const Form*>(child); f && f->Owner()) continue; // owned elsewhere
    out.push_back(child);
    if (!IsFormOrFrame(child)) CollectOwned(owner, child, out);
  }
}

} // namespace

Form::Form(QWidget* parent, QObject* owner) : QWidget(parent, Qt::Window), owner_(owner)
{
  auto& forms = FormList();
  forms.erase(std::remove(forms.begin(), forms.end(), nullptr), forms.end());
  forms.emplace_back(this);
  OnFormOrFrameCreated()(this);
}

Form::~Form()
{
  auto& forms = FormList();
  forms.erase(std::remove_if(forms.begin(), forms.end(), [this](const QPointer<Form>& f) { return f == this || !f; }),
              forms.end());
}

bool Form::event(QEvent* e)
{
  // The desktop put the form elsewhere as it opened (a box reopened at once is now and then taken
  // to the screen's corner, although told its place): back to its place while it follows the main
  // window. Twice at most once shown: a user who drags it at once is not held back.
  if (e->type() == QEvent::Move && e->spontaneous() && isWindow() && isVisible() && placedAt_ && pos() != *placedAt_ &&
      PlacedByProgram() && Following() && (awaitingDesktop_ || putBack_ < 2))
    if (QWidget* main = MainForm(); main && main != this && main->isVisible()) {
      if (!awaitingDesktop_) ++putBack_;
      Place(*main);
    }
  if (e->type() == QEvent::WindowActivate) {
    auto& list = ActivationList();
    list.erase(std::remove_if(list.begin(), list.end(), [this](const QPointer<Form>& f) { return f == this || !f; }),
               list.end());
    list.insert(list.begin(), QPointer<Form>(this));
  }
  return QWidget::event(e);
}

void SetMainForm(QWidget* main, QWidget* strip)
{
  MainFormSlot() = main;
  MainStripSlot() = strip;
}

QWidget* MainForm() { return MainFormSlot().data(); }

void Form::setVisible(bool visible)
{
  if (!visible && isWindow() && isVisible() && placedAt_ && pos() != *placedAt_) ownPlace_ = true;
  if (visible && isWindow() && isVisible() && MainForm() && MainForm() != this) {
    // The next notice in an open box, of another size: over the main window as the first was.
    if (placement_ == Placement::OverMainAlways && MainForm()->isVisible()) {
      openedAs_ = placement_;
      Place(*MainForm());
      followUntil_ = TickCount() + kFollowMainMs;
      putBack_ = 0;
    }
    // Its button pressed again: a form behind the main window would seem not to open.
    raise();
    activateWindow();
    return;
  }
  const bool opening = visible && isWindow() && !isVisible();
  if (opening) OpenByMain();
  QWidget::setVisible(visible);
  if (opening && awaitingDesktop_) WaitForDesktop();
}

void Form::BecomeDialog()
{
  // Only a dialog, tool or popup window gets the desktop's transient link (WM_TRANSIENT_FOR on X11);
  // a plain window would fall behind the main window and stay there.
  if (windowType() != Qt::Window) return;
  const Qt::WindowFlags hints = windowFlags() & ~Qt::WindowType_Mask;
  const bool moved = testAttribute(Qt::WA_Moved);
  const QPoint at = pos();
  setWindowFlags(hints | Qt::Dialog);
  if (moved) move(at);
}

void Form::OpenByMain()
{
  awaitingDesktop_ = false;
  QWidget* main = MainForm();
  if (!main || main == this || !main->isVisible()) return;
  openedAs_ = placement_;
  // A window of its own (no parent) still belongs to the main window: the desktop keeps it above
  // the main window and with it.
  BecomeDialog();
  if (!parentWidget()) {
    winId();
    if (QWindow* w = windowHandle()) w->setTransientParent(main->windowHandle());
  }
  if (placement_ == Placement::Own) return;
  ensurePolished();
  if (layout()) layout()->activate();
  if (!testAttribute(Qt::WA_Resized)) adjustSize();
  Place(*main);
  // The desktop may tell the main window's frame and place only after the form opened (on a first
  // start): until the user moves the form, it follows until a moment after the desktop showed it.
  awaitingDesktop_ = true;
  putBack_ = 0;
  if (!watchingMain_) {
    main->installEventFilter(this);
    watchingMain_ = true;
  }
}

void Form::WaitForDesktop()
{
  // The desktop shows the window once it has placed and framed it, which on a busy machine comes
  // long after the program asked: the moment of following counts from then.
  // A window hidden just before may still count as shown until the desktop's word on that arrives.
  QWindow* window = windowHandle();
  if (!window) return DesktopShowed();
  window->installEventFilter(this);
}

void Form::DesktopShowed()
{
  awaitingDesktop_ = false;
  followUntil_ = TickCount() + kFollowMainMs;
}

bool Form::eventFilter(QObject* watched, QEvent* e)
{
  if (e->type() == QEvent::Expose && awaitingDesktop_ && watched == windowHandle() && windowHandle()->isExposed())
    DesktopShowed();
  if (e->type() == QEvent::Move && watched == MainForm() && watched != this && isVisible() && isWindow() &&
      placedAt_ && pos() == *placedAt_ && PlacedByProgram() && Following())
    Place(*MainForm());
  return QWidget::eventFilter(watched, e);
}

void Form::Place(const QWidget& main)
{
  // The form has no frame before it shows: it gets the main window's.
  const QRect mainFrame = main.frameGeometry();
  const QSize outer = size() + (mainFrame.size() - main.size());
  const QScreen* screen = main.screen();
  const QRect area = screen ? screen->availableGeometry() : QRect(QPoint(), outer);
  QPoint at;
  if (!PlacedByProgram()) {
    at = KeptOnScreen(pos(), outer, area);
  } else if (openedAs_ == Placement::BesideMain) {
    const QWidget* strip = MainStripSlot().data();
    // Measured on the screen: the desktop's frame may not be known yet, nor may the main window's
    // height be what its frame says.
    int bottom = strip ? strip->mapToGlobal(QPoint(0, strip->height())).y() - mainFrame.top() : 0;
    // Not framed yet (a first start): the title bar the desktop adds will push the strip down, as
    // high as the desktop says where it does.
    if (strip && mainFrame == main.geometry()) bottom += DesktopTitleBar(main).value_or(kTitleBarAllowance);
    at = PlaceBesideMain(mainFrame, bottom, outer, area);
  } else {
    at = PlaceOverMain(mainFrame, outer, area);
  }
  // A form the desktop has not framed yet is moved by its client's corner; its frame, like the main
  // window's, then grows above and left of it.
  if (frameGeometry() == geometry()) at += main.geometry().topLeft() - mainFrame.topLeft();
  move(at);
  placedAt_ = pos();
}

bool Form::PlacedByProgram() const { return !ownPlace_ || openedAs_ == Placement::OverMainAlways; }

bool Form::Following() const { return awaitingDesktop_ || int32_t(followUntil_ - TickCount()) > 0; }

bool Form::HasSizeableBorder() const
{
  return border_ == BorderStyle::bsSizeable || border_ == BorderStyle::bsSizeToolWin;
}

Frame::Frame(QWidget* parent) : QWidget(parent) { OnFormOrFrameCreated()(this); }
Frame::~Frame() = default;

QObject* OwnerOf(const QObject* component)
{
  if (!component) return nullptr;
  if (const Form* f = qobject_cast<const Form*>(component); f && f->Owner()) return f->Owner();
  for (QObject* p = component->parent(); p; p = p->parent())
    if (IsFormOrFrame(p)) return p;
  return nullptr;
}

std::vector<QObject*> OwnedComponents(const QObject* owner)
{
  std::vector<QObject*> out;
  if (!owner) {
    for (Form* f : AllForms())
      if (!OwnerOf(f)) out.push_back(f);
    return out;
  }
  // Controls on a form or frame are all owned by it, not by the controls holding them.
  if (!IsFormOrFrame(owner)) return out;
  CollectOwned(owner, owner, out);
  for (Form* f : AllForms())
    if (f->Owner() == owner) out.push_back(f);
  return out;
}

std::vector<Form*> AllForms()
{
  std::vector<Form*> out;
  for (const QPointer<Form>& f : FormList())
    if (f) out.push_back(f.data());
  return out;
}

std::vector<Form*> StackingOrder()
{
  std::vector<Form*> out;
  for (const QPointer<Form>& f : ActivationList())
    if (f && f->testAttribute(Qt::WA_WState_Created)) out.push_back(f.data());
  for (Form* f : AllForms())
    if (f->testAttribute(Qt::WA_WState_Created) && std::find(out.begin(), out.end(), f) == out.end()) out.push_back(f);
  return out;
}

Event<void(QWidget*)>& OnFormOrFrameCreated()
{
  static Event<void(QWidget*)> event;
  return event;
}

} // namespace platform

#include "moc_Form.cpp"
