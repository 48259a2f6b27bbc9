// The port search reads whatever answers on a port: a device's frames, a modem's lines, noise. The
// first byte chooses the line (direct or behind a call) and the probes; the engine then searches over
// the rest, fed in chunks with time passing between them, and every state of its table is also
// stepped through with each line of it, as a search that has got that far would meet it.
#include "FuzzScaffold.h"
#include "protocol/KxDetect.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace {

bool KnownResult(int result)
{
  return (result >= 0 && result <= 0xFF) || result == kxModemAgere || result == kxModemOther ||
         result == kxModemGsm || result == kxModemConexant;
}

// Each line as the engine's claim of received frames ends it: at a 0, a line feed or a return.
template <class Each>
void ForEachLine(std::string_view text, Each each)
{
  while (!text.empty()) {
    const size_t end = text.find_first_of(std::string_view("\0\n\r", 3));
    const size_t length = end == std::string_view::npos ? text.size() : end + 1;
    each(text.substr(0, length));
    text.remove_prefix(length);
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  fuzz::QuietNotes quiet;
  const uint8_t choice = data[0];
  const std::string_view text = fuzz::Text(data + 1, size - 1);
  fuzz::LineRig rig;
  rig.root.SetDoTimerAfterData(false);
  auto engine = std::make_unique<TKxDetect>(nullptr, &rig.line);
  engine->SetDistributor(&rig.root);
  engine->SetActivity(choice & 1 ? kxuniOverModem : kxuniActive);
  engine->SearchBound = choice & 2 ? 3000 : 0;
  engine->Connect();
  rig.Feed(text, true);
  fuzz::Check(KnownResult(engine->DetectResult));
  rig.line.ClearSent();

  for (uint8_t state = 0; state <= uint8_t(TKxDetectInternal::Awaiting::Idle); ++state) {
    TKxDetectInternal machine(*engine);
    engine->ConnectRequest = true;
    engine->ReadRequest = choice & 4;
    machine.State = state;
    // A search past its start has a setting under test (the states of a modem's answers are reached
    // only from a probe at one).
    machine.SettingIndex = state > uint8_t(TKxDetectInternal::Awaiting::SearchStart) ? choice % 12 : -1;
    machine.ProbeFlags = uint8_t((choice >> 3) & 3);
    machine.ProbePhase = TKxDetectInternal::Probe((choice >> 5) % 7);
    machine.ModemRetries = 3;
    uint32_t now = 1000;
    ForEachLine(text, [&](std::string_view line) {
      machine.RunSteps(now, line);
      now += 150;
      machine.RunSteps(now, {});
      fuzz::Check(machine.State <= uint8_t(TKxDetectInternal::Awaiting::Idle));
      fuzz::Check(machine.SettingIndex <= 12);
    });
    fuzz::Check(KnownResult(engine->DetectResult));
    rig.line.ClearSent();
  }
  engine->SetDistributor(nullptr);
  return 0;
}
