#include "devices/ui/DeviceFrames.h"

// The A4 frame joins here once its ui library provides the factory.
DeviceFrameFactories ProgramDeviceFrames() { return {}; }
