#pragma once
#include "protocol/KxUniversal.h"

#include <cstdint>

// Base of the engines that read and write the configuration memory: their one access to the
// controller's memory image (the mirror of what the device holds, the showing image of what the
// user wants there, and each byte's status bits) and the one rule of which bytes a transfer skips.
class TKXImageEngine : public TKXUniversal {
  Q_OBJECT
public:
  using TKXUniversal::TKXUniversal;

  // The first byte at or after TransferPosition that still needs a transfer.
  int GetTransferPosition() override;
  // Moves Position past bytes that need no transfer: in the reading range those that need no
  // reading, then in the writing range those that need neither. Moving through a range whose
  // request is not set is noted once per call.
  void SkipUnneeded(int& Position);

  // A missing getter gives 0.
  uint8_t GetMirrorByte(int adr) const { return OnGetMirrorByte ? OnGetMirrorByte(adr) : 0; }
  void SetMirrorByte(int adr, uint8_t val, uint8_t cmd)
  {
    if (OnSetMirrorByte) OnSetMirrorByte(adr, val, cmd);
  }
  uint8_t GetShowingByte(int adr) const { return OnGetShowingByte ? OnGetShowingByte(adr) : 0; }
  uint8_t GetActionMask(int adr) const { return OnGetActionMask ? OnGetActionMask(adr) : 0; }

  // The size of the configuration memory as the device reported it; -1 while it is not known (a
  // protocol 2 device never tells it).
  long DeviceMemorySize = -1;
  // The device on a port hands out no tokens: it sits behind a call the modem had up before the
  // program came. Such a line is served as a call the program dialled.
  bool TokenFree = false;

  TKxUniversalGetByte OnGetMirrorByte;
  TKxUniversalSetByte OnSetMirrorByte;
  TKxUniversalGetByte OnGetShowingByte;
  TKxUniversalGetByte OnGetActionMask;
};
