#pragma once
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/DeviceSim45.h"

namespace devsim {

// Live values for demos and window tests: four digital inputs (kind 0), two digital outputs
// (kind 1), two analog inputs (kind 2 for protocol 3, 3 for protocols 4 and 5), one analog output
// (kind 4, protocols 4 and 5) and the system values (kind 5).
void InstallDemoMonitoring(DeviceSim& device);
void InstallDemoMonitoring(DeviceSim45& device);

// Moves the demo's values to their state at `step`: the digital inputs count in binary and the
// analog inputs ramp up and down, so a window shows them change.
void StepDemoMonitoring(DeviceSim& device, unsigned step);
void StepDemoMonitoring(DeviceSim45& device, unsigned step);

} // namespace devsim
