/*
 * Parses one framed answer that may arrive in pieces of any size, keeping the state and the
 * payload bytes still due between Feed calls.
 */
#include "comm/TCp2112FrameReader.h"

#include <algorithm>

namespace {

bool AnyNonZero(const uint8_t* from, const uint8_t* to) { return std::any_of(from, to, [](uint8_t b) { return b; }); }

} // namespace

TCp2112FrameReader::TPiece TCp2112FrameReader::Feed(const uint8_t* bytes, uint32_t n, uint32_t wanted)
{
  TPiece piece;
  if (n > 0) {
    // Judged before the state changes, so it tells how the previous piece ended.
    const bool emptyFrame = (state_ == Start && bytes[0] == FrameStart && (n == 1 || bytes[1] == 0)) ||
                            (state_ == Length && bytes[0] == 0) || (state_ == Payload && frameLeft_ == 0);
    piece.rawData = !emptyFrame;
    piece.startAlone = !emptyFrame && state_ == Length;
  }
  uint32_t i = 0;
  if (state_ == Start && n > 0) {
    if (bytes[0] == FrameStart) {
      state_ = Length;
      i = 1;
    } else {
      state_ = Invalid; // the rest of this answer is dropped
    }
  }
  if (state_ == Length && i < n) {
    // A length byte of 0x43 gives 3 payload bytes; the mask allows at most 63.
    frameLeft_ = bytes[i++] & 0x3F;
    state_ = Payload;
    if (frameLeft_ == 0 && AnyNonZero(bytes + i, bytes + n)) needsReset_ = true;
  }
  if (state_ == Payload) {
    const uint32_t remain = n - i;
    const uint32_t take = std::min(frameLeft_, remain);
    data_.append(reinterpret_cast<const char*>(bytes) + i, take);
    // Also true for pieces after a complete payload, so late padding is checked too.
    if (remain >= frameLeft_) {
      piece.moreThanWanted = remain > wanted;
      if (AnyNonZero(bytes + i + frameLeft_, bytes + n)) needsReset_ = true;
    }
    frameLeft_ -= take;
  }
  return piece;
}
