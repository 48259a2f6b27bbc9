/*
 * Writes the settings report of one terminal as a run of sections on the page passed in. The
 * sections with this terminal's own elements are tables of caption key, XML element and value
 * kind, handed to the shared row writers. The event and analog input sections come from
 * analogreport with users false, so no recipient rows follow their texts. The call order in Write
 * is the section order of the report.
 */
#include "devices/adc-term/TReport_30D382_01_00.h"

#include "controller/TReport.h"
#include "devices/adc-term/AnalogUnitReport.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportItems.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <string>

TReport_30D382_01_00::TReport_30D382_01_00() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x30, 0x30, 0x00, 0xFF, 0x01, 0x01}; }

namespace {

using reportitems::TRow;
using reportitems::TValue;

void Term30General(TReportPage& page)
{
  // These paths start at the document root, while the input and output tables below name elements
  // relative to each list item.
  static constexpr TRow rows[] = {
      {"GEN_NAME", "configuration/General/InitStrings/StationName"},
      {"GEN_PIN", "configuration/General/InitStrings/PIN", TValue::Secret},
      {"GEN_SCA", "configuration/General/InitStrings/SCA"},
      {"GEN_SEND_ALWAYS_TO_T0", "configuration/General/SendAlwaysToT0", TValue::Flag},
      {"GEN_DATA_ENABLE", "configuration/General/EnableDataCalls", TValue::Flag},
      {"GEN_DEVICE_CODE_ENABLE", "configuration/General/UseDeviceCode", TValue::Flag},
      {"GEN_OFF_ON_LOW_BAT", "configuration/General/OffOnLowBat", TValue::Flag},
      {"GEN_VALIDITY_PERIOD", "configuration/General/ValidityPeriod"},
  };
  reportitems::WriteFixedSection(page, "CAPTION_GENERAL", rows);
}

// The phones as the page names them: the document's "T0".."T7" are T1..T8.
void Term30Phones(TReportPage& page)
{
  const auto label = [](VZelXmlNode& item) {
    const std::string name = TReportPage::Attr(item, "name", "?");
    // The size check keeps a bare "T" from being parsed. "T7" gives 7 and prints T8; "Tx" or
    // another first letter gives -1, so the name is printed unchanged but escaped, and a missing
    // attribute prints "?".
    const int n = name.size() > 1 && name[0] == 'T' ? TReportPage::IntOr(name.substr(1), -1) : -1;
    return n >= 0 ? std::string(1, 'T').append(std::to_string(n + 1)) : HtmlEscape(name);
  };
  WritePhoneBook(page, "configuration/PhoneNumbers", "User", true, label);
}

void Term30DigitalInputs(TReportPage& page)
{
  // Inversion is stored as "Invert" here but as "Negate" for the outputs, so the two tables cannot
  // share that row.
  static constexpr TRow rows[] = {
      {"DIN_NAME", "Name"},
      {"DIN_STATE_L", "StateL"},
      {"DIN_STATE_H", "StateH"},
      {"DIN_SEND_LH", "SendOnTransitionLH", TValue::Flag},
      {"DIN_TEXT_LH", "MessageLH", TValue::Conditional},
      {"DIN_SEND_HL", "SendOnTransitionHL", TValue::Flag},
      {"DIN_TEXT_HL", "MessageHL", TValue::Conditional},
      {"DIN_NEGATE", "Invert", TValue::Flag},
      {"DIN_SHOW_IN_STATE", "MentionInState", TValue::Flag},
  };
  reportitems::WriteListSection(page, "CAPTION_DIN", "configuration/DigitalInputs", "DIGITALINPUT", {rows, 1, 2, true});
}

void Term30DigitalOutputs(TReportPage& page)
{
  static constexpr TRow rows[] = {
      {"DOUT_NAME", "Name"},
      {"DOUT_STATE_L", "StateL"},
      {"DOUT_STATE_H", "StateH"},
      {"DOUT_IMPULSE", "ImpulseCommand"},
      {"DOUT_PULSE_LENGTH", "ImpulseLength", TValue::Seconds},
      {"DOUT_NEGATE", "Negate", TValue::Flag},
      {"DOUT_SHOW_IN_STATE", "MentionInState", TValue::Flag},
  };
  reportitems::WriteListSection(page, "CAPTION_DOUT", "configuration/DigitalOutputs", "DIGITALOUTPUT",
                                {rows, 1, 2, true});
}

} // namespace

void TReport_30D382_01_00::Write(TReportPage& page)
{
  WriteOpening(page);
  Term30General(page);
  analogreport::Events(page, false);
  Term30Phones(page);
  Term30DigitalInputs(page);
  Term30DigitalOutputs(page);
  analogreport::AnalogInputs(page, false);
  WriteFooter(page);
}
