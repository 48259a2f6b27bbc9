// Frames of protocols 2, 4 and 5 come from the line: neither the frame ends nor the engine's
// states may crash on them.
#include "FuzzScaffold.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxCheckedFrame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

// Runs the text through the frame functions, which keep no state here, then once through each
// state of a protocol 5 engine. Channel, distributor and engine are static and outlive the input;
// the state machine is built anew each time.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  const std::string_view text = fuzz::Text(data, size);
  for (int major : {4, 5}) {
    const kxframe::FrameClaim r = kxframe::ClaimReceivedOf(text, major);
    const kxframe::FrameClaim s = kxframe::ClaimSentOf(text, major);
    fuzz::Check(r.length <= int(size) && s.length <= int(size));
  }
  fuzz::Check(kxframe::ClaimKx2(text).length <= int(size));
  fuzz::Check(Kx7MaskSecretFrame(text).size() == size);

  static FakeCommChannel* channel = new FakeCommChannel;
  static VZelTopDistributor* root = [] {
    auto* r = new VZelTopDistributor;
    r->SetComHandler(channel);
    return r;
  }();
  static TKX7v4* engine = [] {
    auto* e = new TKX7v4(nullptr, channel, 5);
    e->SetDistributor(root);
    return e;
  }();
  TKX7v4Internal machine(*engine, 5);
  // Set again for each input, because the engine still holds whatever the previous one left.
  engine->ConnectRequest = engine->ReadRequest = true;
  engine->lengthReading = 64;
  // Only State is reset between rounds, so other machine fields carry over from state 0 through
  // 42.
  for (uint8_t state = 0; state <= 42; ++state) {
    machine.State = state;
    machine.RunSteps(1000, text);
  }
  channel->ClearSent();
  return 0;
}
