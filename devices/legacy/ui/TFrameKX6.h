#pragma once
#include "devices/legacy/ui/OlderPageFrame.h"

class QPlainTextEdit;

// The pages of the first KX6 (A0-D3-02 version 1): rows numbered from 1, pulse commands, the four
// event texts beside the general options, the international form on the phone page. Its SMS centre
// and modem inits stay hidden, and so does the virtual-inputs page.
class TFrameKX6 : public TOlderPageFrame {
  Q_OBJECT
public:
  explicit TFrameKX6(QWidget* owner = nullptr, const PageFrameWindows& windows = {});
  ~TFrameKX6() override;

  // The one existing frame of this class, or nullptr.
  static TFrameKX6* CurrentFrameKX6;
  TDevicePageControl* PageControlKX6 = nullptr;
  QWidget* SheetVDins = nullptr;
  QPlainTextEdit* MemoModemInits = nullptr;

private:
  void BuildGeneralKX6();
  void BuildColumnGroupsKX6();
};
