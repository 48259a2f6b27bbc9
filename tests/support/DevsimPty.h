#pragma once
// A kx-devsim process serving one simulated device on a pseudo-terminal.
#include "support/SimulatorPty.h"
#include "support/TestPaths.h"

namespace kxtest {

class DevsimPty : public SimulatorPty {
public:
  explicit DevsimPty(const QStringList& args) : SimulatorPty(DevsimPath(), args) {}
};

} // namespace kxtest
