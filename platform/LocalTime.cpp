/*
 * Splits a day count from 1899-12-30 into date and time of day, then asks Qt for the local offset
 * there.
 */
#include "platform/LocalTime.h"

#include <QDateTime>
#include <cmath>

namespace platform {

int UtcOffsetMinutesAt(TDateTime local)
{
  static const QDate epoch(1899, 12, 30);
  const double days = std::floor(local);
  // A fraction that rounds up to 86400000 would be outside what QTime takes.
  const int ms = int(std::lround((local - days) * 86400000.0)) % 86400000;
  const QDateTime t(epoch.addDays(qint64(days)), QTime::fromMSecsSinceStartOfDay(ms), Qt::LocalTime);
  return t.offsetFromUtc() / 60;
}

} // namespace platform
