#pragma once
#include "analog/AnalogRig.h"
#include "support/MessageBoxResponder.h"

#include "analog/ui/AnalogUi.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace kxtest {

// Records what the dialogs ask of the main window; the dialogs are made with it.
class FakeAnalogHost : public IAnalogDialogHost {
public:
  bool Building() override { return building; }
  void HoldTick(bool hold) override { holds.push_back(hold); }
  bool building = false;
  std::vector<bool> holds;
};

// A message box answered while the tick is held.
class HoldCheckingResponder : public MessageBoxResponder {
public:
  explicit HoldCheckingResponder(FakeAnalogHost& host) : host_(host) {}
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override
  {
    heldDuringBox.push_back(!host_.holds.empty() && host_.holds.back());
    if (duringBox) duringBox();
    return MessageBoxResponder::Show(text, caption, flags);
  }
  std::vector<bool> heldDuringBox;
  // Looks at the window while the box is open.
  std::function<void()> duringBox;

private:
  FakeAnalogHost& host_;
};

// Saves a picture of the widget when KX_SCREENSHOT_DIR names a folder; a test that grabs skips otherwise.
inline bool GrabWidget(QWidget& widget, const std::string& name)
{
  const char* dir = std::getenv("KX_SCREENSHOT_DIR");
  if (!dir || !*dir) return false;
  QDir().mkpath(dir);
  QApplication::processEvents();
  return widget.grab().save(QString::fromUtf8(dir) + "/" + QString::fromStdString(name) + ".png");
}

} // namespace kxtest
