#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the 31-D3-82 of major 1: general settings and the phone book with the
// events-to choice.
class TReport_31D382_01_10 : public TUnitReport {
public:
  TReport_31D382_01_10();
  std::string ClassName() const override { return "TReport_31D382_01_10"; }

protected:
  void Write(TReportPage& page) override;
};

// Sections the terminal reports share.
namespace termreport {
// The general settings; the GPRS rows with gprs.
void WriteGeneral(TReportPage& page, bool gprs);
} // namespace termreport
