#pragma once
#include "reports/TReportFrames.h"

class TReportPage;

// The settings report of the A4-D3-80 and A4-D3-81: the shared sections of the newer devices with
// the A4's digital inputs, analog inputs and numbered events. Expansion: the device has its
// expansion board (analog inputs 3 to 12 and the analog outputs).
class TReport_A4D380_02_00 : public TDeviceReport {
public:
  explicit TReport_A4D380_02_00(bool expansion);
  std::string ClassName() const override { return "TReport_A4D380_02_00"; }

  // Whether the analog input of this "name" number has its block.
  virtual bool ShowsAnalogInput(int number) const;
  // Whether an input's block has the kind row, by its kind and "x-hidden" (-1 when absent).
  virtual bool ShowsKindRow(int kind, int hidden) const { return true; }

  const bool Expansion;

protected:
  std::string LanguageSection() const override;
  void Write(TReportPage& page) override;
};

// The settings report of the A8-D3-80 and A8-D3-81: the A4 report with the A8's own analog inputs,
// 1, 2 and the supply input 9, all always shown. Expansion is the A8-D3-81's model flag.
class TReport_A8D381_01_00 : public TReport_A4D380_02_00 {
public:
  explicit TReport_A8D381_01_00(bool expansion);
  std::string ClassName() const override { return "TReport_A8D381_01_00"; }
  bool ShowsAnalogInput(int number) const override;
};

// The A4 and A8 reports' own sections; the KX6 report's digital inputs leave the internal inputs out.
// reservedInputs: the document's reserved-input count marks inputs reserved for numbered events.
void WriteDigitalInputs(TReportPage& page, bool internalInputs = true, bool reservedInputs = true);
void WriteAnalogInputs(TReportPage& page, const TReport_A4D380_02_00& report);
void WriteNumberedEvents(TReportPage& page);
