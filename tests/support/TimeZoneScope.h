#pragma once
// The TZ variable set for a test's scope; local time follows it at once.
#include <cstdlib>
#include <ctime>
#include <string>

namespace kxtest {

class TimeZoneScope {
public:
  explicit TimeZoneScope(const char* zone)
  {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TimeZoneScope()
  {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }
  TimeZoneScope(const TimeZoneScope&) = delete;
  TimeZoneScope& operator=(const TimeZoneScope&) = delete;

private:
  std::string old_;
  bool had_ = false;
};

} // namespace kxtest
