#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the analog units with a phone book (19-D3-82 V1, V2 and later than V3,
// A2/A3-D3-80, 23-D3-82 of the same layouts): general settings, the switch and power messages, the
// inputs, outputs, analog inputs, the counter and the phone book.
class TReport_19D382_01_10 : public TUnitReport {
public:
  TReport_19D382_01_10();
  std::string ClassName() const override { return "TReport_19D382_01_10"; }

protected:
  void Write(TReportPage& page) override;
};
