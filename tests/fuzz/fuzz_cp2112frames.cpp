// Feeds arbitrary bridge answers, cut into pieces of at most 61 bytes, to the frame reader.
#include "FuzzScaffold.h"
#include "comm/TCp2112FrameReader.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  TCp2112FrameReader reader;
  uint32_t wanted = 61;
  // Each piece is announced by a byte holding its length.
  for (size_t at = 0; at < size;) {
    const size_t n = std::min<size_t>({size_t(data[at] % 62), size - at - 1, 61});
    reader.Feed(data + at + 1, uint32_t(n), wanted);
    wanted -= std::min<uint32_t>(wanted, uint32_t(n));
    at += n + 1;
  }
  fuzz::Check(reader.Data().size() <= 63); // one frame carries at most 63 payload bytes
  return 0;
}
