#pragma once
#include "devices/a-series/TReport_A4D380_02_00.h"

// The settings report of every B5 (B5-12-F0 and B5-12-80, all versions): the A4 report's page with
// the B5's head, short output names, every analog input of the document, the numbered events
// that have something to show and the two repeated action groups. Expansion: the options name an
// expansion (the analog outputs shown).
class TReport_B512F0_01_00 : public TReport_A4D380_02_00 {
public:
  explicit TReport_B512F0_01_00(bool expansion);
  std::string ClassName() const override { return "TReport_B512F0_01_00"; }
  bool ShowsAnalogInput(int number) const override;
  bool ShowsKindRow(int kind, int hidden) const override { return hidden >= 0 || kind >= 255; }

protected:
  std::string LanguageSection() const override { return "TReport.A4D380"; }
  void Write(TReportPage& page) override;
};

// The B5 report's own sections.
void WriteB5NumberedEvents(TReportPage& page);
void WriteB5Advanced(TReportPage& page);
// The action rows of one list, each led by `indent` gaps (0..3): the enabled row, then the actions
// or the no-actions row. An absent list shows "no" and the no-actions row, inactive.
void WriteB5ActionList(TReportPage& page, VZelXmlNode* list, int indent);
