#pragma once
// Waiting for a condition in tests and benchmarks: on the event loop, or in the one-millisecond steps
// of a rig on the fake clock.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <utility>

namespace kxtest {

// Runs the event loop until done() holds or ms have passed, looking every sliceMs; gives done().
// One loop and one repeating timer for the whole wait: a loop and a timer made for every slice cost
// a tenth of a core under the sanitizers while a test only waits.
inline bool RunUntil(const std::function<bool()>& done, int ms, int sliceMs = 2)
{
  if (done()) return true;
  QDeadlineTimer deadline(ms);
  if (sliceMs <= 0) {
    // Every turn of the loop: a state that lasts a few turns only is seen.
    while (!done() && !deadline.hasExpired()) {
      QEventLoop loop;
      QTimer::singleShot(0, &loop, &QEventLoop::quit);
      loop.exec();
    }
    return done();
  }
  if (deadline.hasExpired()) return false;
  QEventLoop loop;
  QTimer slice;
  slice.setInterval(sliceMs);
  bool asking = false;  // a done() that runs events of its own is not asked again from inside
  bool held = false;
  QObject::connect(&slice, &QTimer::timeout, &loop, [&] {
    if (held || std::exchange(asking, true)) return;
    held = done();
    if (held || deadline.hasExpired()) loop.quit();
    asking = false;
  });
  slice.start();
  // The loop runs on a little after its quit: what done() saw is the answer, even when those events
  // end a state that lasts a moment only. It also ends when anything ends every running loop: it then
  // runs again until done() holds or the time is up.
  while (!held && !deadline.hasExpired()) {
    loop.exec();
    if (!held) held = done();
  }
  return held;
}

// Run and RunUntil for a rig whose StepOne moves it (and its fake clock) by one millisecond.
template <class Rig> class SteppedRig {
public:
  void Run(uint32_t ms)
  {
    for (uint32_t i = 0; i < ms; ++i) Self().StepOne();
  }
  // Steps until done() holds, at most limitMs steps; gives done().
  bool RunUntil(const std::function<bool()>& done, uint32_t limitMs)
  {
    for (uint32_t i = 0; i < limitMs; ++i) {
      if (done()) return true;
      Self().StepOne();
    }
    return done();
  }

private:
  Rig& Self() { return static_cast<Rig&>(*this); }
};

} // namespace kxtest
