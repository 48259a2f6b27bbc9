#pragma once
#include "reports/TReportFrames.h"

#include <cstdint>

class TReportPage;

// The settings report of the terminals from major 2 on: general settings (the GPRS rows from major
// 3), the phone book and the events with the phones they go to. Event texts come from the language
// section "SendEvents" with the type piece of the class name.
class TReport_31D382_02_00 : public TUnitReport {
public:
  explicit TReport_31D382_02_00(uint8_t major);
  std::string ClassName() const override { return "TReport_31D382_02_00"; }
  uint8_t Major() const { return Major_; }

protected:
  void Write(TReportPage& page) override;

private:
  uint8_t Major_;
};

// The 32-D3-82's report: the same, with the language sections of its own name.
class TReport_32D382_02_00 : public TReport_31D382_02_00 {
public:
  using TReport_31D382_02_00::TReport_31D382_02_00;
  std::string ClassName() const override { return "TReport_32D382_02_00"; }
};

namespace termreport {
// "SendEvents" followed by the piece of the class name from its first "_" (as ".") up to the next;
// plain "SendEvents" without a second "_".
std::string EventTextSection(const std::string& className);
} // namespace termreport
