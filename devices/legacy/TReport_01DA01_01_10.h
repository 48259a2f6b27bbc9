#pragma once
#include "reports/TReportFrames.h"

#include <functional>

class TReportPage;

// The settings report of the 01-DA-01/02/03: general settings, the event texts, the inputs, the
// outputs with the pulse length and commands, the phone book.
class TReport_01DA01_01_10 : public TUnitReport {
public:
  TReport_01DA01_01_10();
  std::string ClassName() const override { return "TReport_01DA01_01_10"; }

protected:
  void Write(TReportPage& page) override;
};

// Sections the older units' reports share.
namespace olderreport {
// The heading, the name, PIN (masked) and SMS-centre rows and the three option rows; the table stays
// open for the caller's rows.
void GeneralBegin(TReportPage& page);
// Switch and text rows of one event below "configuration/General/InitStrings".
void EventRows(TReportPage& page, const char* switchElement, const char* switchKey, const char* textElement,
               const char* textKey);
// Rows a report adds after an input's message text row (lh: the L->H text, else the H->L text;
// active: whether that text row is active).
using TInputTextFollower = std::function<void(TReportPage& page, VZelXmlNode& item, bool lh, bool active)>;
// Every child of "configuration/DigitalInputs" as one item table (the no-items block without any).
// stateRowsFirst: the mention and negate rows before the transitions' rows.
void DigitalInputs(TReportPage& page, bool stateRowsFirst = false, const TInputTextFollower& afterText = {});
// The outputs with the pulse length and commands: the pulse line and the items when the list has two
// children or more; a listed set of outputs without a "PulseLength" fails the generation.
void PulsedDigitalOutputs(TReportPage& page);
// The items named "DigitalOutput" when the list has two children or more; with pulse commands, the
// pulse-command row; with pulseLength, each output's own pulse length in seconds.
void DigitalOutputItems(TReportPage& page, VZelXmlNode& list, bool pulse, bool pulseLength = false);
} // namespace olderreport
