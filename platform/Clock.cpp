/*
 * Gives ticks and dates from the installed source if there is one, otherwise from the system
 * clocks.
 */
#include "platform/Clock.h"

#include <QDateTime>
#include <atomic>
#include <chrono>

namespace platform {
namespace {

// Not owned: a source must stay alive while it is installed.
std::atomic<ClockSource*> g_source{nullptr};

TDateTime ToDateTime(const QDateTime& t)
{
  static const QDate epoch(1899, 12, 30);
  const qint64 days = epoch.daysTo(t.date());
  const double ms = t.time().msecsSinceStartOfDay();
  // 1900-01-01 18:00 is 2 days and 64800000 ms, giving 2.75.
  return double(days) + ms / 86400000.0;
}

} // namespace

uint32_t TickCount()
{
  if (ClockSource* s = g_source.load()) return s->Tick();
  using namespace std::chrono;
  // The cast keeps the low 32 bits; unsigned subtraction still spans one wrap: 10 - 4294967290
  // gives 16.
  return uint32_t(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

TDateTime Now()
{
  if (ClockSource* s = g_source.load()) return s->LocalNow();
  return ToDateTime(QDateTime::currentDateTime());
}

TDateTime NowUtc()
{
  if (ClockSource* s = g_source.load()) return s->UtcNow();
  return ToDateTime(QDateTime::currentDateTimeUtc());
}

void SetClockSource(ClockSource* source) { g_source.store(source); }

} // namespace platform
