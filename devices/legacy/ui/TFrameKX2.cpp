/*
 * Gives the shared pages two sets of options, and keeps for each frame class a static pointer to
 * the frame built last.
 */
#include "devices/legacy/ui/TFrameKX2.h"

TFrameKX2* TFrameKX2::CurrentFrameKX2 = nullptr;
TFrameKX4* TFrameKX4::CurrentFrameKX4 = nullptr;

TFrameKX2::TFrameKX2(QWidget* owner, const PageFrameWindows& windows)
    : TOlderPageFrame(owner, windows, {"PageControlKX2", true, true, true, 40})
{
  setObjectName(QStringLiteral("FrameKX2"));
  PageControlKX2 = Pages;
  CurrentFrameKX2 = this;
  InitDocking(Pages);
}

TFrameKX2::~TFrameKX2()
{
  // A later frame may have taken the pointer over, so it is cleared only while it still names this
  // one.
  if (CurrentFrameKX2 == this) CurrentFrameKX2 = nullptr;
}

TFrameKX4::TFrameKX4(QWidget* owner, const PageFrameWindows& windows)
    : TOlderPageFrame(owner, windows, {"PageControlKX4", false, false, false, 100})
{
  setObjectName(QStringLiteral("FrameKX4"));
  PageControlKX4 = Pages;
  CurrentFrameKX4 = this;
  InitDocking(Pages);
}

TFrameKX4::~TFrameKX4()
{
  if (CurrentFrameKX4 == this) CurrentFrameKX4 = nullptr;
}

#include "moc_TFrameKX2.cpp"
