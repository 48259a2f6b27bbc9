#pragma once
// Waiting for a condition in tests and benchmarks: on the event loop, or in the one-millisecond steps
// of a rig on the fake clock.
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

#include <cstdint>
#include <functional>

namespace kxtest {

// Runs the event loop until done() holds or ms have passed, looking every sliceMs; gives done().
inline bool RunUntil(const std::function<bool()>& done, int ms, int sliceMs = 2)
{
  QDeadlineTimer deadline(ms);
  while (!done() && !deadline.hasExpired()) {
    QEventLoop loop;
    QTimer::singleShot(sliceMs, &loop, &QEventLoop::quit);
    loop.exec();
  }
  return done();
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
