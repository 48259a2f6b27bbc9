#pragma once
#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

class QWidget;

namespace platform {

// What form placement needs to know of the desktop.
struct ScreenLayout {
  std::optional<QRect> workArea;  // the desktop without task bars; none when it cannot be read
  std::vector<QRect> monitors;    // bounds of each monitor, the primary first
  QSize screenSize;               // the primary screen
};

// The layout of the real screens, or the one a test installed.
ScreenLayout CurrentScreenLayout();
// Replaces the real screens for tests; nullopt restores them.
void SetScreenLayoutOverride(std::optional<ScreenLayout> layout);

// The height of the title bar the window manager gives the window, where it tells it (an X desktop's
// _NET_FRAME_EXTENTS, set as it takes the window on); none where it does not (yet).
std::optional<int> DesktopTitleBar(const QWidget& window);

} // namespace platform
