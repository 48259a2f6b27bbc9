#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the 07/08-D3-02 units: general settings, the inputs with their phone lists,
// the outputs with the pulse length, the timed services, the credit test and the temperature check.
// A document without phone lists, pulse length or services shows those parts as empty instead of
// failing the page.
class TReport_07D302_07_00 : public TUnitReport {
public:
  TReport_07D302_07_00();
  std::string ClassName() const override { return "TReport_07D302_07_00"; }

protected:
  void Write(TReportPage& page) override;
};
