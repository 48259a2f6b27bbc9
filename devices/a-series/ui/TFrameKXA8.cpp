#include "devices/a-series/ui/TFrameKXA8.h"

#include "devices/a-series/ui/FrameKXA7Link.h"

#include <QGroupBox>
#include <QLabel>
#include <QScrollBar>

TFrameKXA8* TFrameKXA8::CurrentFrameKXA8 = nullptr;

TFrameKXA8::TFrameKXA8(QWidget* owner, const PageFrameWindows& windows)
    : TFrameKXA7(owner, windows, TDesign{"FrameKXA8", "PageControlKXA8", kAnalogInputRows, false}),
      PageControlKXA8(PageControlKXA7)
{
  // Its inputs stay bound to the group's controls; the group never shows.
  GroupSpecialIns->hide();
  // The analog-output page never shows: the serial port moves below the three analog inputs.
  GroupKXAXPort->setParent(SheetAIns);
  GroupKXAXPort->move(32, 176);
  GroupKXAXPort->show();
  // The row lists' scroll bars span the rows the A8 has.
  SBarDigIn->resize(SBarDigIn->width(), kDigitalInputRows * kRowPitch - 6);
  SBarDigOut->resize(SBarDigOut->width(), 4 * kRowPitch - 2);
  CurrentFrameKXA8 = this;
}

TFrameKXA8::~TFrameKXA8()
{
  if (CurrentFrameKXA8 == this) CurrentFrameKXA8 = nullptr;
}

FrameKXA7Factory MakeFrameKXA8Factory(const AppServices& services)
{
  return [&services](VPluggedMemoryMapA4__D3__80& module) -> std::unique_ptr<IFrameKXA7> {
    return std::make_unique<VFrameKXA7Link>(module, services, new TFrameKXA8(nullptr, services.pages));
  };
}

#include "moc_TFrameKXA8.cpp"
