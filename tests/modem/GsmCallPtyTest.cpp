// A data call end to end over a pseudo-terminal: the GSM modem component dials kx-modemsim, a
// protocol 3 engine reads the memory of the simulated device through the call, and the hang-up
// returns the modem to command mode.
#include "ModemPtyRig.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "protocol/EngineRig.h"
#include "protocol/Kx6v3.h"
#include "support/TestPaths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using kxtest::WaitFor;

// Whether the engine is released before the hang-up (as the program does) or still attached and
// watching live values while the modem escapes and hangs up.
struct HangUpCase {
  const char* name;
  bool engineAttached;
};

class GsmCallOverPty : public ::testing::TestWithParam<HangUpCase> {};

TEST_P(GsmCallOverPty, DialsReadsTheDeviceThroughTheCallAndHangsUp)
{
  std::vector<std::string> out;
  std::vector<VZelModem_CallFinishReason> reasons;
  std::vector<TScriptState> reads;
  kxtest::ImageStandIn image(8192);
  {
    kxtest::ModemOnPty<> rig({"--guard", "200", "--device", "3", "--dial-delay", "300", "--unlocked"}, [&](VZelModem& m) {
      m.Timeouts().AfterBoot = 400; // above the simulator's guard time of 200 ms
      // As on the main window: the device protocol's node takes the traffic of a call.
      m.OnComDecodeRecvData.Set(&out, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
      m.OnComDecodeSendData.Set(&out, [](VZelDECTModem*, VZelGeneralDistributor*, TChannelKey, uint32_t) {});
      m.OnComTransferData.Set(&out, [&](void*, uint32_t, std::string_view d, bool, VZelTerminal_LineType t) {
        if (t == VZelTerminal_ltOutLine) out.emplace_back(d);
      });
      m.ChangedCall.Set(&out, [&](void*, VZelModemPerifRecord_Call* c, const std::string&, VZelModem_CallType,
                                  VZelModem_CallState s, int32_t) {
        if (s == vzmcsFinished) reasons.push_back(c->FinishReason());
      });
    }, false);
    ASSERT_TRUE(rig.started) << "kx-modemsim did not start";
    VZelModem& modem = rig.modem;
    EXPECT_TRUE(WaitFor([&] { return modem.DataMode().GetActual() == 0 && modem.Present().Ready; }, 20000));
    const uint64_t serial = rig.DialData("420123456");
    const auto active = [&] { return rig.InDataCall(serial); };
    ASSERT_TRUE(WaitFor(active, 30000));

    TKX6v3* engine = new TKX6v3(nullptr, &rig.port);
    engine->Activity = kxuniOverModem;
    engine->WantMonitoring = GetParam().engineAttached;
    image.Wire(*engine);
    engine->OnScriptNotifyRead.Set(&reads, [&](TKXUniversal*, TScriptState s) { reads.push_back(s); });
    engine->SetDistributor(&rig.root);
    engine->SetTransferLength(int(image.mirror.size()));
    engine->Connect();
    engine->Read();
    EXPECT_TRUE(WaitFor([&] { return !reads.empty() && reads.back() == ScriptStateIdle; }, 60000));
    EXPECT_TRUE(active());
    if (!GetParam().engineAttached) TKXUniversal::Release(engine);

    modem.Calls().CallBySerial(serial)->RequestCallHangup();
    EXPECT_TRUE(WaitFor([&] { return modem.Calls().CallCount() == 0 && modem.DataMode().GetActual() == 0; }, 30000));
    if (GetParam().engineAttached) TKXUniversal::Release(engine);
  }
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], ScriptStateOk);
  EXPECT_TRUE(std::all_of(image.mirror.begin(), image.mirror.end(), [](uint8_t b) { return b == 0xFF; }));
  EXPECT_NE(std::find(out.begin(), out.end(), "ATD420123456\r"), out.end());
  // Once the maker is known the hangup may share its line with the list read.
  EXPECT_TRUE(std::any_of(out.begin(), out.end(), [](const std::string& l) { return l == "ATH\r" || l == "ATH +CLCC\r"; }));
  EXPECT_EQ(reasons, std::vector<VZelModem_CallFinishReason>{vzmcfHangup});
}

INSTANTIATE_TEST_SUITE_P(Engine, GsmCallOverPty,
                         ::testing::Values(HangUpCase{"ReleasedFirst", false}, HangUpCase{"StillMonitoring", true}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
