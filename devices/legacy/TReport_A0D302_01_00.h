#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the first KX6 (A0-D3-02 version 1): general settings, the four event texts,
// the inputs, the outputs with the pulse length and commands, the phone book.
class TReport_A0D302_01_00 : public TUnitReport {
public:
  TReport_A0D302_01_00();
  std::string ClassName() const override { return "TReport_A0D302_01_00"; }

protected:
  void Write(TReportPage& page) override;
};
