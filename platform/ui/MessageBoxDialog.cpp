#include "platform/ui/MessageBoxDialog.h"

#include "platform/UiText.h"

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <utility>
#include <vector>

namespace platform {

int MessageBoxDialog::Show(const std::string& text, const std::string& caption, uint32_t flags)
{
  QMessageBox box(QApplication::activeWindow());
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
  for (const auto& [b, id] : buttons) box.addButton(b);
  const size_t def = (flags & MB_DEFMASK) >> 8;
  if (def < buttons.size()) box.setDefaultButton(buttons[def].first);
  if (flags & MB_SETFOREGROUND) {
    box.raise();
    box.activateWindow();
  }
  const int pressed = box.exec();
  for (const auto& [b, id] : buttons)
    if (pressed == b) return id;
  // Closed with Escape or the window button: Windows answers Cancel where there is one.
  for (const auto& [b, id] : buttons)
    if (id == IDCANCEL) return id;
  return buttons.front().second;
}

} // namespace platform
