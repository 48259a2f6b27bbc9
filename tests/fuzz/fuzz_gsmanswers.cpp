// Feeds arbitrary answers to the GSM modem component, in each data mode, with a data call on its
// way, so that the calls peripheral reads call lists, results and cause answers it never asked for.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_Calls.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "platform/Clock.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

class StepClock : public platform::ClockSource {
public:
  uint32_t Tick() override { return tick; }
  platform::TDateTime LocalNow() override { return 46000.5; }
  platform::TDateTime UtcNow() override { return 46000.5; }
  uint32_t tick = 0xFFFF0000u; // the tick counter wraps during a run
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 2) return 0;
  StepClock clock;
  platform::SetClockSource(&clock);
  FakeCommChannel line;
  line.Open();
  VZelTopDistributor root;
  root.SetComHandler(&line);
  root.SetDoTimerAfterData(false);
  {
    VZelModem modem;
    modem.SetDistributor(&root);
    modem.Loaded();
    modem.SetActivity(VZelDECTModemActivity_Active);
    static const int32_t kModes[] = {VZelRecordIRO::kUndetermined, 0, 1, 2, 3};
    modem.DataMode().SetActual(kModes[data[0] % 5]);
    modem.DataMode().WantedValue = data[1] & 1;
    VZelModemPerifRecord_Call* call = modem.Calls().AddCall();
    call->WantedPhone = "123";
    call->WantedType = vzmctData;
    call->RequestCallConnect();
    // Each expected answer in turn, from the byte's high bits.
    using Expect = VZelModemPerif_Calls::Expect;
    modem.CallsPerif().SetExpectState(Expect((data[1] >> 1) % (int(Expect::CausesDone) + 1)));
    const std::string_view bytes(reinterpret_cast<const char*>(data) + 2, size - 2);
    // Chunks end at each 0xFF byte; the byte after it says how long the line then stays quiet.
    size_t start = 0;
    for (size_t i = 0; i <= bytes.size(); ++i) {
      if (i < bytes.size() && uint8_t(bytes[i]) != 0xFF) continue;
      line.Receive(bytes.substr(start, i - start));
      const uint32_t quiet = i + 1 < bytes.size() ? uint8_t(bytes[i + 1]) * 20u : 10u;
      for (uint32_t t = 0; t < quiet; t += 10) {
        clock.tick += 10;
        root.TimerTick();
      }
      start = i + 1;
    }
    line.ClearSent();
    modem.SetDistributor(nullptr);
  }
  root.DeleteChannel(NilChannelKey);
  root.SetComHandler(nullptr);
  platform::SetClockSource(nullptr);
  return 0;
}
