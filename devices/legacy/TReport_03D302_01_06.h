#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the 03-D3-02: general settings, the not-authorized answer, the inputs, the
// outputs, the phone book.
class TReport_03D302_01_06 : public TUnitReport {
public:
  TReport_03D302_01_06();
  std::string ClassName() const override { return "TReport_03D302_01_06"; }

protected:
  void Write(TReportPage& page) override;
};
