#include "platform/ui/MessageBoxDialog.h"

#include "platform/UiText.h"
#include "platform/WindowPlace.h"
#include "platform/ui/Form.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

namespace platform {

namespace {

// The notices shown now: dialogs kept above all other windows that wait for no answer.
std::vector<QPointer<QWidget>> ShownNotices()
{
  std::vector<QPointer<QWidget>> out;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->windowType() == Qt::Dialog && (w->windowFlags() & Qt::WindowStaysOnTopHint) &&
        !w->isModal())
      out.emplace_back(w);
  return out;
}

// Keeps an open box centred over its window when that window moves: on a first start the desktop
// places the main window only after a box asked at once has opened over where it stood. A box the
// user has moved off the centre stays where it was put.
class CentredOver : public QObject {
public:
  CentredOver(QWidget& box, QWidget& over) : box_(box), over_(over), last_(over.frameGeometry())
  {
    over_.installEventFilter(this);
  }
  ~CentredOver() override { over_.removeEventFilter(this); }

protected:
  bool eventFilter(QObject* watched, QEvent* e) override
  {
    if (watched == &over_ && (e->type() == QEvent::Move || e->type() == QEvent::Resize)) {
      const QRect now = over_.frameGeometry();
      const QPoint off = box_.frameGeometry().center() - last_.center();
      if (box_.isVisible() && std::abs(off.x()) <= kNear && std::abs(off.y()) <= kNear && now != last_) {
        const QScreen* screen = over_.screen();
        const QPoint at = box_.pos() + now.center() - last_.center();
        box_.move(screen ? KeptOnScreen(at, box_.frameGeometry().size(), screen->availableGeometry()) : at);
      }
      last_ = now;
    }
    return QObject::eventFilter(watched, e);
  }

private:
  static constexpr int kNear = 32;
  QWidget& box_;
  QWidget& over_;
  QRect last_;
};

} // namespace

int MessageBoxDialog::Show(const std::string& text, const std::string& caption, uint32_t flags)
{
  // A question is never covered by a notice kept on top: the notices step aside while it is open and
  // come back after it.
  const std::vector<QPointer<QWidget>> aside = ShownNotices();
  // Over the main window, where the user looks for it; over a modal dialog that waits on the
  // answer, which it must not fall behind. Whatever happens to be active (a window just closed, a
  // notice) does not place it: a box over a window being closed opens at the screen's corner.
  QWidget* parent = QApplication::activeModalWidget();
  if (parent && (!parent->isVisible() || !parent->isWindow())) parent = nullptr;
  if (QWidget* main = MainForm(); !parent && main && main->isVisible()) parent = main;
  if (!parent) parent = QApplication::activeWindow();
  for (const QPointer<QWidget>& w : aside)
    if (w == parent) parent = nullptr;
  QMessageBox box(parent);
  box.setText(UiToQString(text));
  box.setWindowTitle(UiToQString(caption));
  switch (flags & MB_ICONMASK) {
  case MB_ICONERROR: box.setIcon(QMessageBox::Critical); break;
  case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
  case MB_ICONWARNING: box.setIcon(QMessageBox::Warning); break;
  case MB_ICONINFORMATION: box.setIcon(QMessageBox::Information); break;
  default: break;
  }
  using B = QMessageBox::StandardButton;
  std::vector<std::pair<B, int>> buttons;
  switch (flags & MB_TYPEMASK) {
  case MB_OKCANCEL: buttons = {{B::Ok, IDOK}, {B::Cancel, IDCANCEL}}; break;
  case MB_ABORTRETRYIGNORE: buttons = {{B::Abort, IDABORT}, {B::Retry, IDRETRY}, {B::Ignore, IDIGNORE}}; break;
  case MB_YESNOCANCEL: buttons = {{B::Yes, IDYES}, {B::No, IDNO}, {B::Cancel, IDCANCEL}}; break;
  case MB_YESNO: buttons = {{B::Yes, IDYES}, {B::No, IDNO}}; break;
  case MB_RETRYCANCEL: buttons = {{B::Retry, IDRETRY}, {B::Cancel, IDCANCEL}}; break;
  default: buttons = {{B::Ok, IDOK}}; break;
  }
  for (const auto& [b, id] : buttons) {
    QPushButton* button = box.addButton(b);
    if (const std::string caption = ButtonTextUtf8 ? ButtonTextUtf8(id) : std::string(); !caption.empty()) {
      // The first letter stays the button's Alt key, as the toolkit's own captions have it.
      const QString text = QString::fromStdString(caption);
      button->setText(text.contains(QLatin1Char('&')) ? text : QLatin1Char('&') + text);
    }
  }
  const size_t def = (flags & MB_DEFMASK) >> 8;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
  if (flags & MB_SETFOREGROUND) {
    box.raise();
    box.activateWindow();
  }
  for (const QPointer<QWidget>& w : aside) w->hide();
  std::unique_ptr<CentredOver> follow;
  if (parent) follow = std::make_unique<CentredOver>(box, *parent);
  const int pressed = box.exec();
  follow.reset();
  for (const QPointer<QWidget>& w : aside)
    if (w) w->show();
  for (const auto& [b, id] : buttons)
    if (pressed == b) return id;
  // Closed with Escape or the window button: Windows answers Cancel where there is one.
  for (const auto& [b, id] : buttons)
    if (id == IDCANCEL) return id;
  return buttons.front().second;
}

} // namespace platform
