#pragma once
#include "reports/ReportItems.h"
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
// The heading, the name, PIN (masked) and SMS-centre rows, the two report options and the rows
// `more`; the table stays open for the caller's rows.
void GeneralBegin(TReportPage& page, std::span<const reportitems::TRow> more = {});
// The power-save and PIN-authentication rows of the 01-DA and the analog units.
inline constexpr reportitems::TRow kPowerSaveAndPinRows[] = {
    {"GEN_POWER_SAVE_MODE", "configuration/General/PowerSaveMode", reportitems::TValue::Flag},
    {"GEN_AUTH_BY_PIN", "configuration/General/AuthenticationByPIN", reportitems::TValue::Flag},
};
// The events' switch and text rows, both below "configuration/General/InitStrings"; the 01-DA's
// list. The A0-D3-02 1.00 has the first four (no not-authorised event), the 03-D3-02 only the last.
inline constexpr reportitems::TSwitchRow kUnitEvents[] = {
    {"SendDeviceOn", "EV_SEND_DEVICE_ON", "TextDeviceOn", "EV_TEXT_DEVICE_ON"},
    {"SendDeviceOff", "EV_SEND_DEVICE_OFF", "TextDeviceOff", "EV_TEXT_DEVICE_OFF"},
    {"SendMainPowerOn", "EV_SEND_MAIN_POWER_ON", "TextMainPowerOn", "EV_TEXT_MAIN_POWER_ON"},
    {"SendMainPowerOff", "EV_SEND_MAIN_POWER_OFF", "TextMainPowerOff", "EV_TEXT_MAIN_POWER_OFF"},
    {"SendNotAuthorized", "EV_SEND_NOT_AUTHORIZED", "TextNotAuthorized", "EV_TEXT_NOT_AUTHORIZED"},
};
// The SMS send-attempts row: the count, "0" named as no limit.
void AttemptsRow(TReportPage& page);
void Events(TReportPage& page, std::span<const reportitems::TSwitchRow> rows);
// Rows a report adds after an input's message text row (lh: the L->H text, else the H->L text;
// active: whether that text row is active).
using TInputTextFollower = std::function<void(TReportPage& page, VZelXmlNode& item, bool lh, bool active)>;
// Every child of "configuration/DigitalInputs" as one item table (the no-items block without any).
// stateRowsFirst: the mention and negate rows before the transitions' rows.
void DigitalInputs(TReportPage& page, bool stateRowsFirst = false, const TInputTextFollower& afterText = {});
// The outputs with the pulse length and commands: the pulse line and the items when the list has two
// children or more; a listed set of outputs without a "PulseLength" fails the generation.
void PulsedDigitalOutputs(TReportPage& page);
// The block of the list's shared "PulseLength" in seconds.
void PulseLengthBlock(TReportPage& page, VZelXmlNode& list);
// The outputs section: the items named "DigitalOutput" (the no-items block without one); with pulse,
// the pulse-command row; with pulseLength, each output's own pulse length in seconds.
void DigitalOutputs(TReportPage& page, bool pulse, bool pulseLength = false);
} // namespace olderreport
