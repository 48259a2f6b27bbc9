// Device frames and monitoring descriptions come from the line: neither may crash the engine.
#include "protocol/KxFrame.h"
#include "protocol/KxMonitoring.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const kxframe::FrameClaim r = kxframe::ClaimReceived(text);
  const kxframe::FrameClaim s = kxframe::ClaimSent(text);
  if (r.length > int(size) || s.length > int(size)) __builtin_trap();
  const std::string_view frame = text.substr(0, size_t(r.length));
  const std::vector<uint8_t> bytes = kxframe::DecodeHex(frame);
  for (int i = 0; i < 4; ++i) (void)kxframe::DigitsNumber(frame, i, 2);

  KxMonitoringList groups;
  KxSystemValueRefs sys{};
  const std::vector<uint8_t> description(data, data + size);
  ParseKx3Description(nullptr, description, groups, sys);
  size_t pos = 0;
  for (auto& g : groups) {
    if (g->Value && pos <= bytes.size()) g->Value->Decode(pos, bytes);
    if (g->Value) (void)g->Value->GetText();
  }
  return 0;
}
