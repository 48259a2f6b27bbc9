#pragma once
#include "devices/DeviceModules.h"

// The page frames of the configuration tool's device modules.
DeviceFrameFactories ProgramDeviceFrames();
