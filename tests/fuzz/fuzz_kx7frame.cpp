// Frames of protocols 2, 4 and 5 come from the line: neither the frame ends nor the engine's
// states may crash on them.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "protocol/Kx6v2.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxCheckedFrame.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  for (int major : {4, 5}) {
    const kxframe::FrameClaim r = kxframe::ClaimReceivedOf(text, major);
    const kxframe::FrameClaim s = kxframe::ClaimSentOf(text, major);
    if (r.length > int(size) || s.length > int(size)) __builtin_trap();
  }
  if (kxframe::ClaimKx2(text).length > int(size)) __builtin_trap();
  if (Kx7MaskSecretFrame(text).size() != size) __builtin_trap();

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
  engine->ConnectRequest = engine->ReadRequest = true;
  engine->lengthReading = 64;
  for (uint8_t state = 0; state <= 42; ++state) {
    machine.State = state;
    machine.RunSteps(1000, text);
  }
  channel->ClearSent();
  return 0;
}
