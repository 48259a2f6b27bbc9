#pragma once
// A kx-modemsim process: a simulated modem on a pseudo-terminal, its own lines (calls dropped,
// messages sent) printed after the path.
#include "support/SimulatorPty.h"
#include "support/TestPaths.h"

#include <string>

namespace kxtest {

class ModemsimPty : public SimulatorPty {
public:
  explicit ModemsimPty(const QStringList& args) : SimulatorPty(ModemsimPath(), args) {}
};

// The modem's bytes at the pace of a serial line at `baud` (10 bit times a character), as a real
// port hands them over in pieces; 0: as fast as the simulator gives them.
inline QStringList PaceOptions(unsigned baud)
{
  return baud ? QStringList{"--pace", QString::number(baud)} : QStringList{};
}
inline std::string PaceName(unsigned baud) { return baud ? "Bd" + std::to_string(baud) : std::string("Unpaced"); }
// The rates a modem scenario is run at besides unpaced.
inline constexpr unsigned kPaces[] = {0, 9600, 1200};

} // namespace kxtest
