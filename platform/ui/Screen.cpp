#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>

namespace platform {
namespace {

std::optional<ScreenLayout>& Override()
{
  static std::optional<ScreenLayout> layout;
  return layout;
}

} // namespace

ScreenLayout CurrentScreenLayout()
{
  if (Override()) return *Override();
  ScreenLayout layout;
  QScreen* primary = QGuiApplication::primaryScreen();
  if (!primary) return layout;
  layout.workArea = primary->availableGeometry();
  layout.screenSize = primary->geometry().size();
  layout.monitors.push_back(primary->geometry());
  for (QScreen* s : QGuiApplication::screens())
    if (s != primary) layout.monitors.push_back(s->geometry());
  return layout;
}

void SetScreenLayoutOverride(std::optional<ScreenLayout> layout) { Override() = std::move(layout); }

} // namespace platform
