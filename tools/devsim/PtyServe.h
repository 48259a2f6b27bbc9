#pragma once
#include "tools/devsim/SimDevice.h"

namespace devsim {

// Serves a simulated device on a new pseudo-terminal (raw bytes both ways), prints the terminal's
// path on standard output and runs until SIGINT or SIGTERM. Gives the process exit code. With a
// baud rate the device's bytes leave no faster than a serial line carries them (10 bit times per
// character); 0 sends them at once. A host that closes the line with HUPCL set drops its DTR there, as a
// serial port does (SimDevice::dtrDropped); the pseudo-terminal starts without HUPCL.
int ServeOnPty(SimDevice& device, const char* program, unsigned paceBaud = 0);

} // namespace devsim
