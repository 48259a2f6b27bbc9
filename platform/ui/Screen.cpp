/*
 * Reads the desktop through Qt and, for the title bar, straight from the X server.
 * CurrentScreenLayout returns the override if one is installed and otherwise asks the screens
 * anew. DesktopTitleBar does not look at the override.
 */
#include "platform/ui/Screen.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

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
  // Without a primary screen the layout stays empty, and workArea stays unset.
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

namespace platform {

std::optional<int> DesktopTitleBar(const QWidget& window)
{
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* c = x11 ? x11->connection() : nullptr;
  // winId() would create a native window, so a window that has none yet ends here.
  if (!c || !window.testAttribute(Qt::WA_WState_Created)) return std::nullopt;
  static constexpr char kName[] = "_NET_FRAME_EXTENTS";
  // The 1 asks for an existing atom only; an unknown name gives XCB_ATOM_NONE. The caller frees
  // xcb replies with free().
  xcb_intern_atom_reply_t* atom =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 1, uint16_t(std::strlen(kName)), kName), nullptr);
  if (!atom) return std::nullopt;
  const xcb_atom_t extents = atom->atom;
  std::free(atom);
  if (extents == XCB_ATOM_NONE) return std::nullopt;
  // Asks for up to four 32-bit values; a shorter or missing property leaves top unset.
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      c, xcb_get_property(c, 0, xcb_window_t(window.winId()), extents, XCB_ATOM_CARDINAL, 0, 4), nullptr);
  std::optional<int> top;
  // Left, right, top and bottom.
  if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 16)
    top = int(static_cast<const uint32_t*>(xcb_get_property_value(reply))[2]);
  std::free(reply);
  return top;
}

} // namespace platform
