#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the KX6 (A0-D3-02) of version 2 or 3: the shared sections of the newer
// devices with the KX6's digital inputs, numbered events and advanced page. Version-3 elements it
// does not name are not reported.
class TReport_A0D302_02_00 : public TDeviceReport {
public:
  TReport_A0D302_02_00();
  std::string ClassName() const override { return "TReport_A0D302_02_00"; }

protected:
  std::string LanguageSection() const override;
  void Write(TReportPage& page) override;
};
