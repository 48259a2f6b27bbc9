/*
 * Runs a program's start-up and keeps its settings and window placement in the registry. The
 * constructor starts a short timer whose ticks show that the message loop runs; they end the
 * splash form and fire the start event, while Loaded() arms the one-time event for the owning
 * form's first show. The timer's existence is shared state: IsApplRunning() reads it, and
 * RestoreForm() relies on that to leave hidden forms hidden during start-up. Settings keys are
 * built from path, application name and section, so set the first two before reading or writing.
 */
#include "foundation/ui/VZelAppInfo.h"

#include "foundation/TFileVersionInfo.h"
#include "foundation/ZelUtils.h"
#include "foundation/ui/ZelFormUtils.h"
#include "platform/Clock.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/ui/Form.h"

#include <QEvent>
#include <QTimer>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <map>
#include <stdexcept>

namespace {

using platform::Form;
using platform::Registry;
using platform::RootKey;

// A static local is built on the first call, so a registration made while other globals are still
// being constructed finds the map ready.
std::map<std::string, VZelAppInfo::FormFactory>& FormClasses()
{
  static std::map<std::string, VZelAppInfo::FormFactory> classes;
  return classes;
}

// Windows show commands as the saved "WindowState" values hold them.
enum ShowCommand { SW_HIDE = 0, SW_SHOWNORMAL = 1, SW_SHOWMINIMIZED = 2, SW_SHOWMAXIMIZED = 3, SW_MINIMIZE = 6 };

int ShowCommandOf(const QWidget* form)
{
  if (form->isMinimized()) return SW_SHOWMINIMIZED;
  if (form->isMaximized()) return SW_SHOWMAXIMIZED;
  return SW_SHOWNORMAL;
}

// Fits a window into the work area each time it is shown, after the desktop has put its frame on.
class WorkAreaKeeper : public QObject {
public:
  explicit WorkAreaKeeper(QWidget* form) : QObject(form) { form->installEventFilter(this); }

protected:
  bool eventFilter(QObject* o, QEvent* e) override
  {
    // The zero timer puts the fitting off until the pending show has been handled, and the window
    // as its context cancels the call if it is deleted first.
    if (e->type() == QEvent::Show)
      if (auto* w = qobject_cast<QWidget*>(o); w && w->isWindow() && !w->isMaximized())
        QTimer::singleShot(0, w, [w] { FitFormToWorkArea(w); });
    return false;
  }
};

void KeepInWorkAreaOnShow(QWidget* form)
{
  // The property marks a form that has a keeper. RestoreForm() comes here on each restore, and
  // without the mark the keepers would pile up and each refit the window.
  if (form->property("KeepsInWorkArea").toBool()) return;
  form->setProperty("KeepsInWorkArea", true);
  new WorkAreaKeeper(form);
}

QRect NormalRect(const QWidget* form)
{
  return (form->isMinimized() || form->isMaximized()) && form->normalGeometry().isValid() ? form->normalGeometry()
                                                                                           : form->geometry();
}

bool SameNameIgnoringCase(const std::string& a, const std::string& b)
{
  return QString::fromStdString(a).compare(QString::fromStdString(b), Qt::CaseInsensitive) == 0;
}

std::string ObjectNameOf(const QObject* o) { return o->objectName().toStdString(); }

const char kFormsSection[] = "Options\\Forms";

} // namespace

VZelAppInfo::VZelAppInfo(QObject* owner) : QObject(owner), version_(std::make_unique<TFileVersionInfo>())
{
  timer_ = new QTimer(this);
  timer_->setInterval(1);
  connect(timer_, &QTimer::timeout, this, [this] {
    // Exceptions must not pass through Qt's event delivery, so a failing handler is noted and the
    // program goes on.
    try {
      TimerTick();
    } catch (const std::exception& e) {
      DebugNote(std::string("start-up step failed: ") + e.what());
    }
  });
  timer_->start();
}

VZelAppInfo::~VZelAppInfo()
{
  // Loaded() makes the splash without an owner, so it is deleted here; the guarded pointer is null
  // if it has already gone.
  if (splash_) delete splash_.data();
}

void VZelAppInfo::SetRegistryPath(const std::string& path)
{
  registryPath_ = path;
  // KeyPath() appends the application name directly, so the separator must be there. Software
  // becomes Software\, while a path that ends in / is left as it is.
  if (registryPath_.empty() || (registryPath_.back() != '\\' && registryPath_.back() != '/')) registryPath_ += '\\';
}

void VZelAppInfo::RegisterFormClass(const std::string& name, FormFactory factory)
{
  FormClasses()[name] = std::move(factory);
}

Form* VZelAppInfo::OwningForm() const { return OwnerForm(parent()); }

void VZelAppInfo::Loaded()
{
  // The flag outlives the filter: without it a later call would arm the filter again and
  // OnOwnerFirstShow would fire for a second show.
  if (Form* form = OwningForm(); form && !firstShowHooked_) {
    form->installEventFilter(this);
    firstShowHooked_ = true;
  }
  if (SplashFormClass.empty()) return;
  const auto it = FormClasses().find(SplashFormClass);
  if (it == FormClasses().end())
    throw std::logic_error("Form class " + SplashFormClass + " is not registered; call VZelAppInfo::RegisterFormClass(\"" +
                           SplashFormClass + "\", ...) before the main window is built");
  splash_ = it->second(nullptr);
  splashStart_ = platform::TickCount();
  splash_->setVisible(SplashVisible);
  // Paints at once rather than from the event loop, which start-up work may still keep waiting.
  if (SplashVisible) splash_->repaint();
}

bool VZelAppInfo::eventFilter(QObject* watched, QEvent* event)
{
  if (event->type() == QEvent::Show && watched == OwningForm()) {
    // The filter is removed before the event fires, so a handler that hides and shows the form
    // does not come back here.
    watched->removeEventFilter(this);
    OnOwnerFirstShow(this);
  }
  return QObject::eventFilter(watched, event);
}

// Tells whether start-up may go on. A missing, hidden or not yet created window has nothing to
// wait for and gives true; otherwise the window must be exposed or the wait used up. The wait is
// timed once: begun at tick 5000, it still holds at 7000 and ends at 7001.
bool VZelAppInfo::OwnerOnScreen()
{
  // Bounded: a desktop that never shows the window (minimised at start) does not hold the run back.
  constexpr uint32_t kScreenWaitMs = 2000;
  const Form* form = OwningForm();
  const QWindow* window = form && form->isVisible() ? form->windowHandle() : nullptr;
  if (!window || window->isExposed()) return true;
  if (!screenWaitStarted_) {
    screenWaitStarted_ = true;
    screenWaitStart_ = platform::TickCount();
  }
  return platform::TickCount() - screenWaitStart_ > kScreenWaitMs;
}

// Called about every millisecond until the timer is deleted. A visible splash keeps the timer
// alive until its time is over; without one the timer goes as soon as the window is on screen.
// OnApplRunning may fire while the splash is still up, and then IsApplRunning() is still false
// inside the handler.
void VZelAppInfo::TimerTick()
{
  // A timer tick means the message loop runs.
  if (InhibitApplRunning) return;
  // The run starts once the desktop shows the main window: what opens first (the notices of files
  // given on the command line, the first run's settings) is placed by its frame and place on the
  // screen, which the desktop gives only then.
  const bool onScreen = OwnerOnScreen();
  if (splash_ && splash_->isVisible()) {
    if (platform::TickCount() - splashStart_ > SplashMinTime) {
      // Deleting the timer clears the guarded pointer, which is what turns IsApplRunning() true.
      delete timer_.data();
      delete splash_.data();
      if (Form* form = OwningForm()) form->setVisible(MainVisible);
    }
  } else if (onScreen) {
    delete timer_.data();
  }
  if (!applRunningFired_ && OnApplRunning && onScreen) {
    // Set before the call: a handler that opens a dialog runs the message loop, and further ticks
    // must not fire the event again.
    applRunningFired_ = true;
    OnApplRunning(this);
  }
}

bool VZelAppInfo::IsApplRunning() const { return !timer_; }

int VZelAppInfo::MessageBox(const std::string& text, uint32_t flags) { return MessageBoxCaption(appName_, text, flags); }

int VZelAppInfo::MessageBoxCaption(const std::string& caption, const std::string& text, uint32_t flags)
{
  // The box runs its own message loop, so ticks would go on with start-up behind it. The old value
  // is kept because boxes may nest: the inner one then puts back true, the outer one the value it
  // found.
  const bool inhibit = InhibitApplRunning;
  InhibitApplRunning = true;
  struct Restore {
    bool& flag;
    bool value;
    ~Restore() { flag = value; }
  } restore{InhibitApplRunning, inhibit};
  return platform::MessageBox(text, caption, flags | platform::MB_SETFOREGROUND);
}

// With SetRegistryPath("Software"), name Editor and section Options\General the key is
// Software\Editor\Options\General.
std::string VZelAppInfo::KeyPath(const std::string& section) const { return registryPath_ + appName_ + "\\" + section; }

int32_t VZelAppInfo::ReadInteger(const std::string& section, const std::string& name, int32_t defaultValue) const
{
  Registry reg;
  if (!reg.OpenKeyReadOnly(KeyPath(section))) return defaultValue;
  return reg.ReadInteger(name).value_or(defaultValue);
}

void VZelAppInfo::WriteInteger(const std::string& section, const std::string& name, int32_t value) const
{
  Registry reg;
  if (reg.OpenKey(KeyPath(section), true)) reg.WriteInteger(name, value);
}

std::string VZelAppInfo::ReadString(const std::string& section, const std::string& name,
                                    const std::string& defaultValue) const
{
  Registry reg;
  if (!reg.OpenKeyReadOnly(KeyPath(section))) return defaultValue;
  return reg.ReadString(name).value_or(defaultValue);
}

void VZelAppInfo::WriteString(const std::string& section, const std::string& name, const std::string& value) const
{
  Registry reg;
  if (reg.OpenKey(KeyPath(section), true)) reg.WriteString(name, value);
}

QString VZelAppInfo::ReadText(const std::string& section, const std::string& name, const QString& defaultValue) const
{
  Registry reg;
  if (!reg.OpenKeyReadOnly(KeyPath(section))) return defaultValue;
  return reg.ReadText(name).value_or(defaultValue);
}

void VZelAppInfo::WriteText(const std::string& section, const std::string& name, const QString& value) const
{
  Registry reg;
  if (reg.OpenKey(KeyPath(section), true)) reg.WriteText(name, value);
}

int32_t VZelAppInfo::ReadMachineOrUserInteger(const std::string& section, const std::string& name,
                                              int32_t defaultValue) const
{
  int32_t result = defaultValue;
  // The later root wins, so the order matters: 5 for the machine and 7 for the user gives 7, and
  // with no user value the 5 stays. A key that does not open is passed over.
  for (RootKey root : {RootKey::HKEY_LOCAL_MACHINE, RootKey::HKEY_CURRENT_USER}) {
    Registry reg(root);
    if (!reg.OpenKeyReadOnly("\\" + KeyPath(section))) continue;
    if (const auto v = reg.ReadInteger(name)) result = *v;
  }
  return result;
}

std::string VZelAppInfo::ReadMachineOrUserString(const std::string& section, const std::string& name,
                                                 const std::string& defaultValue) const
{
  std::string result = defaultValue;
  for (RootKey root : {RootKey::HKEY_LOCAL_MACHINE, RootKey::HKEY_CURRENT_USER}) {
    Registry reg(root);
    if (!reg.OpenKeyReadOnly("\\" + KeyPath(section))) continue;
    // Cuts the text at its first null character; without one, find() gives npos and substr() keeps
    // it all.
    if (const auto v = reg.ReadString(name)) result = v->substr(0, v->find('\0'));
  }
  return result;
}

bool VZelAppInfo::IsExcepted(const Form* form) const
{
  const std::string name = ObjectNameOf(form);
  return std::any_of(ExceptionList.begin(), ExceptionList.end(),
                     [&](const std::string& e) { return SameNameIgnoringCase(e, name); });
}

void VZelAppInfo::SaveForm(Form* form) const
{
  const std::string name = form ? ObjectNameOf(form) : "";
  if (name.empty()) return;
  Registry reg;
  if (!reg.OpenKey(KeyPath(kFormsSection) + "\\" + name, true)) return;
  const QRect r = NormalRect(form);
  const int state = ShowCommandOf(form);
  reg.WriteInteger("Visible", form->isVisible() ? -1 : 0);
  reg.WriteInteger("WindowState", state);
  if (form->testAttribute(Qt::WA_WState_Created)) {
    // Qt keeps no separate minimized and maximized positions; Windows writes -1 for unset ones.
    for (const char* v : {"MinLeft", "MinTop", "MaxLeft", "MaxTop"}) reg.WriteInteger(v, -1);
  } else if (state == SW_SHOWMINIMIZED) {
    reg.WriteInteger("MinLeft", r.x());
    reg.WriteInteger("MinTop", r.y());
    // Left, Top, Width and Height keep what an earlier save wrote.
    return;
  } else if (state == SW_SHOWMAXIMIZED) {
    reg.WriteInteger("MaxLeft", r.x());
    reg.WriteInteger("MaxTop", r.y());
    return;
  }
  reg.WriteInteger("Left", r.x());
  reg.WriteInteger("Top", r.y());
  reg.WriteInteger("Width", r.width());
  reg.WriteInteger("Height", r.height());
}

void VZelAppInfo::RestoreForm(Form* form, bool restoreVisible, bool resizeNonresizeable) const
{
  const std::string name = form ? ObjectNameOf(form) : "";
  if (name.empty()) return;
  const std::string section = std::string(kFormsSection) + "\\" + name;
  const bool visibleNow = form->isVisible();
  // During start-up a saved Visible does not bring up a hidden form: with -1 stored,
  // IsApplRunning() false and the form hidden, the result is false.
  const bool visible = restoreVisible
                           ? ReadInteger(section, "Visible", visibleNow ? -1 : 0) != 0 && (IsApplRunning() || visibleNow)
                           : visibleNow;
  const int savedState = ReadInteger(section, "WindowState", -1);
  const int state = savedState == -1 ? ShowCommandOf(form) : savedState;

  QRect r = NormalRect(form);
  // The smallest int stands for a missing value, since -1 and other negative positions are real on
  // desktops with a screen to the left.
  const int never = std::numeric_limits<int>::min();
  const bool positioned = (resizeNonresizeable || form->GetBorderStyle() != platform::BorderStyle::bsNone) &&
                          ReadInteger(section, "Left", never) != never && ReadInteger(section, "Top", never) != never;
  if (positioned) r.moveTo(ReadInteger(section, "Left", r.x()), ReadInteger(section, "Top", r.y()));
  if (resizeNonresizeable || form->HasSizeableBorder())
    r.setSize(QSize(ReadInteger(section, "Width", r.width()), ReadInteger(section, "Height", r.height())));
  QRect area;
  // Without a saved state the form is fitted at once. Size goes first, as the position depends on
  // it: in an area 1280 wide from 0, a form 400 wide at 1100 moves to 1280 - 400 = 880. The outer
  // max keeps the left and top edges inside the area.
  if (savedState == -1 && GetWorkArea(area, false)) {
    r.setWidth(std::min(r.width(), area.width()));
    r.setHeight(std::min(r.height(), area.height()));
    r.moveLeft(std::max(std::min(r.x(), area.x() + area.width() - r.width()), area.x()));
    r.moveTop(std::max(std::min(r.y(), area.y() + area.height() - r.height()), area.y()));
  }

  if (!visible) form->hide();
  switch (state) {
  case SW_SHOWNORMAL:
    // The state is cleared first so that the rectangle applies to a normal window; in the other
    // cases the rectangle is set first and becomes the place to return to.
    form->setWindowState(Qt::WindowNoState);
    form->setGeometry(r);
    break;
  case SW_SHOWMINIMIZED:
  case SW_MINIMIZE:
    form->setGeometry(r);
    form->setWindowState(Qt::WindowMinimized);
    break;
  case SW_SHOWMAXIMIZED:
    form->setGeometry(r);
    form->setWindowState(Qt::WindowMaximized);
    break;
  default:
    DebugNote("RestoreForm: unknown window state of " + name);
    form->setGeometry(r);
    break;
  }
  // A window that never had a place of its own first opens over the main window; any window's frame,
  // title bar included, stays inside the work area once the desktop has framed it.
  if (!positioned && !form->testAttribute(Qt::WA_WState_Created)) {
    QWidget* main = qobject_cast<QWidget*>(parent());
    CenterFormOver(form, main && main->window() != form ? main->window() : nullptr, false);
  }
  // Comes before show(), so that the keeper sees this show as well.
  KeepInWorkAreaOnShow(form);
  if (visible) form->show();
}

std::vector<Form*> VZelAppInfo::ConsideredForms() const
{
  // Depth first through the ownership tree: what a form or frame owns before the form itself.
  std::vector<Form*> out;
  std::function<void(QObject*)> walk = [&](QObject* owner) {
    for (QObject* c : platform::OwnedComponents(owner)) {
      if (qobject_cast<Form*>(c) || qobject_cast<platform::Frame*>(c)) walk(c);
      if (auto* f = qobject_cast<Form*>(c); f && !IsExcepted(f)) out.push_back(f);
    }
  };
  walk(nullptr);
  return out;
}

namespace {

// Orders `forms` by the present stacking order, the forms without a window after them.
std::vector<Form*> ByStackingOrder(std::vector<Form*> forms)
{
  // Each match moves out of forms, so what is left keeps its own order at the end.
  std::vector<Form*> out;
  for (Form* f : platform::StackingOrder())
    if (const auto it = std::find(forms.begin(), forms.end(), f); it != forms.end()) {
      out.push_back(f);
      forms.erase(it);
    }
  out.insert(out.end(), forms.begin(), forms.end());
  return out;
}

} // namespace

void VZelAppInfo::SaveFormsExcept(const std::string& names) const
{
  std::string except = names;
  if (!except.empty()) {
    // Bars at both ends make whole names match: Main|Log becomes |Main|Log|, in which |Lo| is not
    // found. Unlike in ExceptionList, letter case counts.
    if (except.front() != '|') except.insert(except.begin(), '|');
    if (except.back() != '|') except.push_back('|');
  }
  std::string zorder;
  for (Form* f : ByStackingOrder(ConsideredForms())) {
    const std::string name = ObjectNameOf(f);
    if (except.find("|" + name + "|") == std::string::npos) SaveForm(f);
    if (!name.empty()) zorder += (zorder.empty() ? "" : "|") + name;
  }
  WriteString(kFormsSection, "ZOrder", zorder);
}

void VZelAppInfo::RestoreFormsEx(bool restoreVisible, bool resizeNonresizeable) const
{
  std::vector<Form*> rest = ConsideredForms();
  std::vector<Form*> order;
  const std::string saved = ReadString(kFormsSection, "ZOrder", "");
  size_t start = 0;
  // Reads the names between bars. For One|Two, 7 characters long, the pieces start at 0 and 4, and
  // a start of 8 ends the loop. Names without a matching form are skipped.
  while (start <= saved.size()) {
    const size_t end = std::min(saved.find('|', start), saved.size());
    const std::string name = saved.substr(start, end - start);
    const auto it = std::find_if(rest.begin(), rest.end(), [&](Form* f) { return ObjectNameOf(f) == name; });
    if (!name.empty() && it != rest.end()) {
      order.push_back(*it);
      rest.erase(it);
    }
    start = end + 1;
  }
  for (Form* f : ByStackingOrder(rest)) order.push_back(f);
  // Goes from the last entry to the first, so the form at the head of the list is shown last.
  for (auto it = order.rbegin(); it != order.rend(); ++it) RestoreForm(*it, restoreVisible, resizeNonresizeable);
}

std::string VZelAppInfo::GetProductName() const { return version_->ProductName; }
std::string VZelAppInfo::GetProductVersion() const { return version_->ProductVersion; }

#include "moc_VZelAppInfo.cpp"
