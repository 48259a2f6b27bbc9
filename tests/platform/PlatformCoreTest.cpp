/*
 * Checks the platform layer's small building blocks: tick counts and dates, single-handler events,
 * calls posted to the Qt event loop, debug notes, step lines on stderr and guarded calls. Posted
 * calls run only once a test pumps events, so each such test checks its result after
 * processEvents. Exceptions thrown inside posted or guarded calls are observed as collected debug
 * notes. Process-wide state, such as the message handler, the note hook, the environment variable
 * and the step switch, is put back before a test ends.
 */
#include "platform/Clock.h"
#include "platform/DebugNote.h"
#include "platform/Event.h"
#include "platform/PostedCall.h"
#include "support/DebugNoteCounter.h"
#include "support/FakeClock.h"

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <QtGlobal>
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(Clock, FakeClockDrivesTicksUntilRemoved)
{
  {
    kxtest::FakeClock clock(0xFFFFFFF0u);
    // The 32-bit count wraps: 0xFFFFFFF0 + 0x20 is 0x100000010, which leaves 0x10.
    clock.Advance(0x20);
    EXPECT_EQ(platform::TickCount(), 0x10u);
  }
  EXPECT_GT(platform::Now(), 40000.0); // back on the system clock: a date after 2009
}

TEST(Event, RemembersWhoSetIt)
{
  platform::Event<int(int)> ev;
  // With no handler set, a call yields 0 instead of failing.
  EXPECT_EQ(ev(3), 0);
  int a = 0, b = 0;
  ev.Set(&a, [](int x) { return x * 2; });
  EXPECT_TRUE(ev.IsSetBy(&a));
  // The handler was set under &a, so clearing for &b must leave it: 3 still gives 6.
  ev.ClearIfSetBy(&b);
  EXPECT_EQ(ev(3), 6);
  ev.ClearIfSetBy(&a);
  EXPECT_FALSE(ev);
}

TEST(PostedCall, RunsLaterAndSurvivesThrowingCall)
{
  kxtest::DebugNoteCounter notes;
  QObject context;
  auto data = std::make_unique<int>(7);
  int seen = 0;
  // The unique_ptr capture makes this callable move-only, so PostCall must not need to copy it.
  platform::PostCall(&context, [&seen, d = std::move(data)] { seen = *d; });
  platform::PostCall(&context, [] { throw std::runtime_error("boom"); });
  EXPECT_EQ(seen, 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(seen, 7);
  ASSERT_EQ(notes.notes.size(), 1u);
}

// A Qt message handler is a plain function pointer and cannot capture, so it reaches the test's
// local vector through this.
std::vector<std::string>* g_warnings = nullptr;

TEST(DebugNote, GoesNowhereUnlessTheDeveloperVariableAsks)
{
  std::vector<std::string> warnings;
  g_warnings = &warnings;
  const QtMessageHandler before = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& m) {
    if (type == QtWarningMsg) g_warnings->push_back(m.toStdString());
  });
  const QByteArray wasSet = qgetenv("KXINIT_DEBUG_NOTES");
  // The hook a program starts with, taken out and put back.
  const DebugNoteHook initial = SetDebugNoteHook({});
  DebugNote("silenced");
  SetDebugNoteHook(initial);
  for (const char* value : {"", "0", "yes"}) {
    qputenv("KXINIT_DEBUG_NOTES", value);
    DebugNote(std::string("not asked: ") + value);
  }
  qunsetenv("KXINIT_DEBUG_NOTES");
  DebugNote("not asked at all");
  qputenv("KXINIT_DEBUG_NOTES", "1");
  DebugNote("kontrola selhala");
  // A null array means the variable was unset, which is not the same as set to empty.
  if (wasSet.isNull()) qunsetenv("KXINIT_DEBUG_NOTES");
  else qputenv("KXINIT_DEBUG_NOTES", wasSet);
  // Goes before the pointer is cleared and before ASSERT can return, or a later warning would go
  // through a null or dangling pointer.
  qInstallMessageHandler(before);
  g_warnings = nullptr;
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("kontrola selhala"), std::string::npos);
}

// Steps of a run are silent until switched on; then each is one line with the monotonic clock in ms,
// which a script that starts the program reads on the same clock.
TEST(RunStep, SilentUntilShownThenOneLineWithTheMonotonicClock)
{
  using namespace std::chrono;
  testing::internal::CaptureStderr();
  RunStep("not shown");
  SetRunStepsShown(true);
  const double before = duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  RunStep("window shown");
  const double after = duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
  SetRunStepsShown(false);
  RunStep("not shown either");
  const std::string out = testing::internal::GetCapturedStderr();
  char name[32] = {};
  double at = 0;
  // The width 31 leaves room for the terminating NUL in name.
  ASSERT_EQ(std::sscanf(out.c_str(), "step %lf %31[^\n]\n", &at, name), 2) << out;
  EXPECT_STREQ(name, "window shown");
  EXPECT_GE(at, before - 0.1);
  EXPECT_LE(at, after + 0.1);
  EXPECT_EQ(out.find("not shown"), std::string::npos) << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
}

TEST(RunGuarded, AnEscapingExceptionBecomesANote)
{
  kxtest::DebugNoteCounter notes;
  bool ran = false;
  platform::RunGuarded("retry", [&] { ran = true; });
  platform::RunGuarded("retry", [] { throw std::runtime_error("port gone"); });
  // An int carries no message, so its note stops at "retry failed".
  platform::RunGuarded("retry", [] { throw 5; });
  EXPECT_TRUE(ran);
  EXPECT_EQ(notes.notes, (std::vector<std::string>{"retry failed: port gone", "retry failed"}));
}

TEST(PostedCall, DroppedWhenContextIsGone)
{
  bool ran = false;
  {
    QObject context;
    platform::PostCall(&context, [&ran] { ran = true; });
  }
  // The context died with the call still queued; pumping now shows it was dropped, not merely
  // delayed.
  QCoreApplication::processEvents();
  EXPECT_FALSE(ran);
}

} // namespace
