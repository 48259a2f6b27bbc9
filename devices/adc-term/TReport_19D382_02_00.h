#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the analog units with user accounts (19-D3-82 V3, 23-D3-82 of the same
// layout): the sections of the phone-book report, each message with the users it is sent to, and
// the user accounts in place of the phone book.
class TReport_19D382_02_00 : public TUnitReport {
public:
  TReport_19D382_02_00();
  std::string ClassName() const override { return "TReport_19D382_02_00"; }

protected:
  void Write(TReportPage& page) override;
};
