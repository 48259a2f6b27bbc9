/*
 * Checks that the UTC offset, in minutes, belongs to the instant asked about, by switching the
 * process's time zone.
 */
#include "platform/LocalTime.h"

#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <string>

namespace {

TEST(LocalTime, OffsetFollowsDaylightSavingOfThatInstant)
{
  const char* old = std::getenv("TZ");
  // Copied, as setenv may invalidate getenv's pointer.
  const std::string saved = old ? old : "";
  setenv("TZ", "Europe/Prague", 1);
  tzset();
  // Noon of 1 July and of 1 January 2027.
  EXPECT_EQ(120, platform::UtcOffsetMinutesAt(46569.5));
  EXPECT_EQ(60, platform::UtcOffsetMinutesAt(46388.5));
  setenv("TZ", "America/New_York", 1);
  tzset();
  EXPECT_EQ(-300, platform::UtcOffsetMinutesAt(46388.5));
  if (old) setenv("TZ", saved.c_str(), 1);
  else unsetenv("TZ");
  tzset();
}

} // namespace
