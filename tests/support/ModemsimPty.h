#pragma once
// A kx-modemsim process: a simulated modem on a pseudo-terminal, its own lines (calls dropped,
// messages sent) printed after the path.
#include "support/SimulatorPty.h"
#include "support/TestPaths.h"

namespace kxtest {

class ModemsimPty : public SimulatorPty {
public:
  explicit ModemsimPty(const QStringList& args) : SimulatorPty(ModemsimPath(), args) {}
};

} // namespace kxtest
