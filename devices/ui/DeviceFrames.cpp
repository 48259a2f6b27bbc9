#include "devices/ui/DeviceFrames.h"

#include "devices/a-series/ui/FrameKXA7Link.h"

DeviceFrameFactories ProgramDeviceFrames() { return {MakeFrameKXA7Factory()}; }
