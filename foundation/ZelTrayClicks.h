#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

enum VZelTrayIconMessage {
  vimClick,
  vimDoubleClick,
  vimMouseDown,
  vimMouseUp,
  vimLeftClickUp,
  vimLeftDoubleClick,
  vimRightClickUp,
  vimRightDoubleClick,
  vimNone
};
enum VZelTrayIcon_BubbleIcon { vbiNone, vbiInfo, vbiWarning, vbiError };

// Turns the mouse actions on a tray icon into restore, menu and balloon actions. A kind is held as
// pending and committed only when the next kind shows it was not the first half of a double click,
// or when the double-click time has passed (checked by classifying vimNone when idle).
class VZelTrayClickClassifier {
public:
  VZelTrayIconMessage RestoreOn = vimDoubleClick;
  VZelTrayIconMessage PopupMenuOn = vimRightClickUp;
  VZelTrayIconMessage BubbleShowOn = vimLeftClickUp;
  uint32_t DoubleClickTime = 500;
  // The committed actions; an option set to vimNone never fires.
  std::function<void()> OnRestore, OnPopup, OnBubble;

  VZelTrayClickClassifier();
  void ClassifyMouse(VZelTrayIconMessage kind);
  VZelTrayIconMessage Pending() const { return pending_; }

private:
  VZelTrayIconMessage pending_ = vimNone;
  uint32_t pendingTick_;
};

// What reaches the shell: the tip (empty when it is not shown), the balloon text of the lines joined
// by CR and the balloon title, each cut to the shell's field.
std::string TrayTipText(const std::string& hint, bool showHint);
std::string TrayInfoText(const std::vector<std::string>& lines);
std::string TrayInfoTitle(const std::string& title);
inline constexpr size_t TrayTipMax = 127, TrayInfoMax = 255, TrayTitleMax = 63;
