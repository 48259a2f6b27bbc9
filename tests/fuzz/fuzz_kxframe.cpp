// Device frames and monitoring descriptions come from the line: neither may crash the engine.
// The first byte gives the length of the description that follows; the rest is the line's text,
// whose first frame carries the values the described groups decode.
#include "FuzzScaffold.h"
#include "protocol/KxFrame.h"
#include "protocol/KxMonitoring.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  fuzz::QuietNotes quiet;
  const size_t split = std::min<size_t>(1 + data[0], size);
  std::vector<uint8_t> description(data + 1, data + split);
  // A group count above what the records define leaves empty groups: 255 show that as well as
  // 65535 do, and cost a fraction of a millisecond, not a fifth of a second.
  if (description.size() > 2) description[2] = 0;
  const std::string_view text = fuzz::Text(data + split, size - split);

  const kxframe::FrameClaim r = kxframe::ClaimReceived(text);
  const kxframe::FrameClaim s = kxframe::ClaimSent(text);
  fuzz::Check(r.length <= int(text.size()) && s.length <= int(text.size()));
  const std::string_view frame = text.substr(0, size_t(std::max(r.length, 0)));
  const std::vector<uint8_t> bytes = kxframe::DecodeHex(frame);
  for (int i = 0; i < 4; ++i) (void)kxframe::DigitsNumber(frame, i, 2);

  KxMonitoringList groups;
  KxSystemValueRefs sys{};
  ParseKx3Description(nullptr, description, groups, sys);
  size_t pos = 0;
  for (auto& g : groups) {
    if (g->Value && pos <= bytes.size()) g->Value->Decode(pos, bytes);
    if (g->Value) (void)g->Value->GetText();
  }
  return 0;
}
