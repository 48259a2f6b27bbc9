/*
 * Holds one mouse kind back until the next kind or the elapsed double-click time settles it, then
 * fires the callbacks set for it. The owner has to feed vimNone while idle, or the last kind of a
 * sequence stays pending. The text functions at the end cut by bytes.
 */
#include "foundation/ZelTrayClicks.h"

#include "foundation/ZelUtils.h"
#include "platform/Clock.h"

namespace {

bool In(VZelTrayIconMessage k, std::initializer_list<VZelTrayIconMessage> set)
{
  for (VZelTrayIconMessage s : set)
    if (k == s) return true;
  return false;
}

} // namespace

VZelTrayClickClassifier::VZelTrayClickClassifier() : pendingTick_(platform::TickCount()) {}

void VZelTrayClickClassifier::ClassifyMouse(VZelTrayIconMessage kind)
{
  if (kind == vimNone && pending_ == vimNone) return;
  const uint32_t now = platform::TickCount();
  switch (pending_) {
  case vimClick:
    // The click turns out to open a double click, so it is dropped without firing and the new kind
    // takes its place.
    if (In(kind, {vimDoubleClick, vimMouseDown})) pending_ = vimNone;
    break;
  case vimDoubleClick:
    // The releases that trail a double click become vimNone, so they neither replace it nor commit
    // it before its time is up.
    if (In(kind, {vimClick, vimMouseUp, vimLeftClickUp, vimRightClickUp})) kind = vimNone;
    break;
  case vimLeftClickUp:
    if (In(kind, {vimDoubleClick, vimMouseDown, vimLeftDoubleClick})) pending_ = vimNone;
    break;
  case vimLeftDoubleClick:
    if (In(kind, {vimClick, vimMouseUp, vimLeftClickUp})) kind = vimNone;
    break;
  case vimRightClickUp:
    if (In(kind, {vimDoubleClick, vimMouseDown, vimRightDoubleClick})) pending_ = vimNone;
    break;
  case vimRightDoubleClick:
    if (In(kind, {vimClick, vimMouseUp, vimRightClickUp})) kind = vimNone;
    break;
  default:
    break;
  }
  // With DoubleClickTime 500 and a kind stored at tick 1000, vimNone at 1500 still waits and at
  // 1501 commits.
  if (kind == vimNone && (pending_ == vimNone || !TimeoutElapsed(pendingTick_, DoubleClickTime, now))) return;
  if (pending_ != vimNone) {
    const VZelTrayIconMessage committed = pending_;
    if (RestoreOn == committed && OnRestore) OnRestore();
    if (PopupMenuOn == committed && OnPopup) OnPopup();
    if (BubbleShowOn == committed && OnBubble) OnBubble();
  }
  pending_ = kind;
  pendingTick_ = now;
}

std::string TrayTipText(const std::string& hint, bool showHint)
{
  return showHint ? hint.substr(0, TrayTipMax) : std::string();
}

std::string TrayInfoText(const std::vector<std::string>& lines)
{
  std::string text;
  // The separators count towards the limit, because the cut is made on the joined text.
  for (size_t i = 0; i < lines.size(); ++i) text += (i ? "\r" : "") + lines[i];
  return text.substr(0, TrayInfoMax);
}

std::string TrayInfoTitle(const std::string& title) { return title.substr(0, TrayTitleMax); }
