// The engine against kx-modemsim over a real pseudo-terminal: out of a call's data mode into
// command mode, back into data mode with "O", and out again.
#include "ModemPtyRig.h"
#include "ModemRig.h"
#include "comm/TVZSComm32.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

namespace {

TEST(ModemOverPty, LeavesAndReentersTheDataModeOfACall)
{
  std::vector<int32_t> modes;
  {
    kxtest::ModemOnPty<kxtest::GsmTestModem> rig({"--in-call", "--guard", "200", "--device", "3"}, [&](kxtest::GsmTestModem& m) {
      m.Timeouts().AfterBoot = 400; // above the simulator's guard time of 200 ms
      m.Changed_DataMode.Set(&modes, [&](void*, int32_t v) { modes.push_back(v); });
    }, false);
    ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
    const auto waitFor = [&](int32_t mode) {
      return kxtest::WaitFor(
          [&] { return rig.modem.DataMode().GetActual() == mode && rig.modem.Present().Ready; }, 20000);
    };
    EXPECT_TRUE(waitFor(0));
    rig.modem.DataMode().WantedValue = 1;
    EXPECT_TRUE(waitFor(1));
    rig.modem.DataMode().WantedValue = 0;
    EXPECT_TRUE(waitFor(0));
  }
  EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 0}));
}

} // namespace
