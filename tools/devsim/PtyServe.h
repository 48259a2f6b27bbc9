#pragma once
#include "tools/devsim/SimDevice.h"

namespace devsim {

// Serves a simulated device on a new pseudo-terminal (raw bytes both ways), prints the terminal's
// path on standard output and runs until SIGINT or SIGTERM. Gives the process exit code.
int ServeOnPty(SimDevice& device, const char* program);

} // namespace devsim
