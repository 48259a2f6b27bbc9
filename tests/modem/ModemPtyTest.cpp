// The engine against kx-modemsim over a real pseudo-terminal: out of a call's data mode into
// command mode, back into data mode with "O", and out again.
#include "ModemRig.h"
#include "comm/TVZSComm32.h"
#include "support/TestPaths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

TEST(ModemOverPty, LeavesAndReentersTheDataModeOfACall)
{
  QProcess sim;
  sim.start(kxtest::ModemsimPath(), {"--in-call", "--guard", "200", "--device", "3"});
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << "kx-modemsim did not start";
  const std::string path = sim.readLine().trimmed().toStdString();

  std::vector<int32_t> modes;
  {
    TVZSComm32 port;
    port.SetCommPort(path);
    VZelTopDistributor root;
    root.SetComHandler(&port);
    ASSERT_TRUE(port.Open());
    kxtest::TestModem modem(true);
    modem.Timeouts().AfterBoot = 400; // above the simulator's guard time of 200 ms
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    modem.Changed_DataMode.Set(&modes, [&](void*, int32_t v) { modes.push_back(v); });
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { root.TimerTick(); });
    tick.start(10);

    const auto waitFor = [&](int32_t mode) {
      QEventLoop loop;
      QDeadlineTimer deadline(20000);
      QTimer guard;
      QObject::connect(&guard, &QTimer::timeout, [&] {
        if (deadline.hasExpired() || (modem.DataMode().GetActual() == mode && modem.Present().Ready)) loop.quit();
      });
      guard.start(20);
      loop.exec();
      return modem.DataMode().GetActual() == mode;
    };
    EXPECT_TRUE(waitFor(0));
    modem.DataMode().WantedValue = 1;
    EXPECT_TRUE(waitFor(1));
    modem.DataMode().WantedValue = 0;
    EXPECT_TRUE(waitFor(0));
    tick.stop();
    modem.SetDistributor(nullptr);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    port.Close();
  }
  sim.terminate();
  sim.waitForFinished(5000);
  EXPECT_EQ(modes, (std::vector<int32_t>{0, 1, 0}));
}

} // namespace
