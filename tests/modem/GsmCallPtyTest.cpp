// A data call end to end over a pseudo-terminal: the GSM modem component dials kx-modemsim, a
// protocol 3 engine reads the memory of the simulated device through the call, and the hang-up
// returns the modem to command mode.
#include "comm/TVZSComm32.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelModem.h"
#include "protocol/EngineRig.h"
#include "protocol/Kx6v3.h"
#include "support/TestPaths.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

bool WaitFor(const std::function<bool()>& done, int ms)
{
  QEventLoop loop;
  QDeadlineTimer deadline(ms);
  QTimer guard;
  QObject::connect(&guard, &QTimer::timeout, [&] {
    if (deadline.hasExpired() || done()) loop.quit();
  });
  guard.start(20);
  loop.exec();
  return done();
}

TEST(GsmCallOverPty, DialsReadsTheDeviceThroughTheCallAndHangsUp)
{
  QProcess sim;
  sim.start(kxtest::ModemsimPath(), {"--guard", "200", "--device", "3", "--dial-delay", "300", "--unlocked"});
  ASSERT_TRUE(sim.waitForStarted(10000) && sim.waitForReadyRead(10000)) << "kx-modemsim did not start";
  const std::string path = sim.readLine().trimmed().toStdString();

  std::vector<std::string> out;
  std::vector<VZelModem_CallFinishReason> reasons;
  std::vector<TScriptState> reads;
  kxtest::ImageStandIn image(8192);
  {
    TVZSComm32 port;
    port.SetCommPort(path);
    VZelTopDistributor root;
    root.SetComHandler(&port);
    ASSERT_TRUE(port.Open());
    VZelModem modem;
    modem.setObjectName("VZelModem1");
    modem.Timeouts().AfterBoot = 400; // above the simulator's guard time of 200 ms
    // As on the main window: the device protocol's node takes the traffic of a call.
    modem.OnComDecodeRecvData.Set(&out, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
    modem.OnComDecodeSendData.Set(&out, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
    modem.OnComTransferData.Set(&out, [&](void*, uint32_t, std::string_view d, bool, VZelTerminal_LineType t) {
      if (t == VZelTerminal_ltOutLine) out.emplace_back(d);
    });
    modem.ChangedCall.Set(&out, [&](void*, VZelModemPerifRecord_Call* c, const std::string&, VZelModem_CallType,
                                    VZelModem_CallState s, int32_t) {
      if (s == vzmcsFinished) reasons.push_back(c->FinishReason());
    });
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] { root.TimerTick(); });
    tick.start(10);

    EXPECT_TRUE(WaitFor([&] { return modem.DataMode().GetActual() == 0 && modem.Present().Ready; }, 20000));
    VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
    const uint64_t serial = call->Serial();
    call->WantedPhone = "420123456";
    call->WantedType = vzmctData;
    call->RequestCallConnect();
    const auto active = [&] {
      auto* c = modem.Calls().CallBySerial(serial);
      return c && c->State() == vzmcsActive && modem.DataMode().GetActual() == 1;
    };
    ASSERT_TRUE(WaitFor(active, 30000));

    TKX6v3* engine = new TKX6v3(nullptr, &port);
    engine->Activity = kxuniOverModem;
    engine->WantMonitoring = false;
    image.Wire(*engine);
    engine->OnScriptNotifyRead.Set(&reads, [&](TKXUniversal*, TScriptState s) { reads.push_back(s); });
    engine->SetDistributor(&root);
    engine->SetTransferLength(int(image.mirror.size()));
    engine->Connect();
    engine->Read();
    EXPECT_TRUE(WaitFor([&] { return !reads.empty() && reads.back() == ScriptStateIdle; }, 60000));
    EXPECT_TRUE(active());
    TKXUniversal::Release(engine);

    modem.Calls().CallBySerial(serial)->RequestCallHangup();
    EXPECT_TRUE(WaitFor([&] { return modem.Calls().CallCount() == 0 && modem.DataMode().GetActual() == 0; }, 30000));
    tick.stop();
    modem.SetDistributor(nullptr);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
    port.Close();
  }
  sim.terminate();
  sim.waitForFinished(5000);
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], ScriptStateOk);
  EXPECT_TRUE(std::all_of(image.mirror.begin(), image.mirror.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_NE(std::find(out.begin(), out.end(), "ATD420123456\r"), out.end());
  // Once the maker is known the hangup may share its line with the list read.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) { return l == "ATH\r" || l == "ATH +CLCC\r"; }));
  EXPECT_EQ(reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

} // namespace
