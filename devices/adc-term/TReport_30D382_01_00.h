#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the 30-D3-82 terminal: general settings with the station name, the
// switch and power events, the phones T1..T8, the digital inputs and outputs with the terminal's
// own elements, and the analog inputs with their levels.
class TReport_30D382_01_00 : public TUnitReport {
public:
  TReport_30D382_01_00();
  std::string ClassName() const override { return "TReport_30D382_01_00"; }

protected:
  void Write(TReportPage& page) override;
};
