/*
 * Carries characters both ways as queues stamped with arrival times. hostSend fills the queue to
 * the device; advance feeds the device what is due, queues its answers and returns what has
 * reached the host. Whichever is called first fixes the time origin for both.
 */
#include "tools/devsim/SimLine.h"

#include <algorithm>

namespace devsim {

uint64_t SimLine::micros(uint32_t now)
{
  if (!started_) {
    started_ = true;
    origin_ = now;
  }
  // Subtracting in 32 bits keeps the distance right when the tick wraps past zero.
  return uint64_t(uint32_t(now - origin_)) * 1000;
}

void SimLine::put(std::deque<Char>& wire, uint64_t& freeAt, uint64_t from, std::string_view bytes)
{
  const uint64_t charUs = baud_ ? 10'000'000ull / baud_ : 0;
  // Bytes sent while the wire is busy wait for freeAt; at 9600 baud each then adds 1041
  // microseconds.
  uint64_t t = std::max(from, freeAt);
  for (char c : bytes) {
    t += charUs;
    wire.push_back({t, c});
  }
  freeAt = t;
}

void SimLine::hostSend(std::string_view bytes, uint32_t now) { put(toDevice_, toDeviceFree_, micros(now), bytes); }

std::string SimLine::advance(uint32_t now)
{
  const uint64_t t = micros(now);
  while (!toDevice_.empty() && toDevice_.front().at <= t) {
    const Char ch = toDevice_.front();
    toDevice_.pop_front();
    const uint32_t at = origin_ + uint32_t(ch.at / 1000);
    const std::string answer = device_.feed(std::string_view(&ch.c, 1), at);
    // Answers start at the character's arrival, not at t, so a late call does not delay them.
    if (!answer.empty()) put(toHost_, toHostFree_, ch.at, answer);
  }
  const std::string own = device_.tick(now);
  if (!own.empty()) put(toHost_, toHostFree_, t, own);
  std::string out;
  while (!toHost_.empty() && toHost_.front().at <= t) {
    out.push_back(toHost_.front().c);
    toHost_.pop_front();
  }
  return out;
}

} // namespace devsim
