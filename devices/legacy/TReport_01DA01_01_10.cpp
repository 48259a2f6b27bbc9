#include "devices/legacy/TReport_01DA01_01_10.h"

#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <stdexcept>

namespace olderreport {

namespace {

bool OlderFlag(const std::string& text)
{
  std::string t = TReportPage::Upper(text);
  const size_t a = t.find_first_not_of(" \t\r\n");
  t = a == std::string::npos ? std::string() : t.substr(a, t.find_last_not_of(" \t\r\n") - a + 1);
  return t == "TRUE" || t == "1" || t == "ANO" || t == "YES";
}

} // namespace

void GeneralBegin(TReportPage& page)
{
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  page.Row("GEN_NAME", page.E("configuration/General/InitStrings/StationName"));
  page.Row("GEN_PIN", page.Secret(&page.Root, "configuration/General/InitStrings/PIN"));
  page.Row("GEN_SCA", page.E("configuration/General/InitStrings/SCA"));
  page.Row("GEN_SEND_STATE_TO_T0", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/SendStateToT0")));
  page.Row("GEN_SEND_NOT_AUTH_TO_T0",
           page.YN(TReportPage::Decoded(&page.Root, "configuration/General/SendNotAuthToT0")));
}

void EventRows(TReportPage& page, const char* switchElement, const char* switchKey, const char* textElement,
               const char* textKey)
{
  VZelXmlNode* base = page.Find(&page.Root, "configuration/General/InitStrings");
  const std::string on = TReportPage::Decoded(base, switchElement);
  page.RowBegin();
  page.Gap();
  page.Label(switchKey);
  page.Value(page.YN(on));
  page.RowEnd();
  const bool active = OlderFlag(on);
  page.RowBegin();
  page.Gap();
  page.Cell(active ? "param_name" : "param_name_inactive", page.T(textKey) + ":");
  page.Cell(active ? "param_value" : "param_value_inactive", page.E(base, textElement));
  page.RowEnd();
}

namespace {

void OlderRow(TReportPage& page, int gaps, const std::string& key, const std::string& value)
{
  page.RowBegin();
  page.Gap(gaps);
  page.Label(key);
  page.Value(value);
  page.RowEnd();
}

void OlderConditional(TReportPage& page, const std::string& key, const std::string& value, bool active)
{
  page.RowBegin();
  page.Gap(2);
  page.Cell(active ? "param_name" : "param_name_inactive", page.T(key) + ":");
  page.Cell(active ? "param_value" : "param_value_inactive", value);
  page.RowEnd();
}

} // namespace

void DigitalInputs(TReportPage& page, bool stateRowsFirst, const TInputTextFollower& afterText)
{
  page.Heading("CAPTION_DIN");
  VZelXmlNode& list = page.Need("configuration/DigitalInputs");
  if (list.GetChildCount() >= 1) {
    for (int i = 0; i < list.GetChildCount(); ++i) {
      VZelXmlNode* item = list.GetChild(i);
      const bool lh = OlderFlag(TReportPage::Decoded(item, "SendOnTransitionLH"));
      const bool hl = OlderFlag(TReportPage::Decoded(item, "SendOnTransitionHL"));
      page.ItemBegin();
      page.RowBegin();
      page.Group(HtmlEscape(TReportPage::Attr(*item, "name", "?")));
      page.Gap();
      page.Label("DIN_NAME");
      page.Value(page.E(item, "Name"));
      page.RowEnd();
      OlderRow(page, 1, "DIN_STATE_L", page.E(item, "StateL"));
      OlderRow(page, 2, "DIN_STATE_H", page.E(item, "StateH"));
      const auto mention = [&] {
        OlderRow(page, 2, "DIN_SHOW_IN_STATE", page.YN(TReportPage::Decoded(item, "InStateMessage")));
      };
      const auto negate = [&] { OlderRow(page, 2, "DIN_NEGATE", page.YN(TReportPage::Decoded(item, "Negate"))); };
      if (stateRowsFirst) {
        mention();
        negate();
      }
      OlderRow(page, 2, "DIN_SEND_LH", page.YN(TReportPage::Decoded(item, "SendOnTransitionLH")));
      OlderConditional(page, "DIN_TEXT_LH", page.E(item, "TextOnTransitionLH"), lh);
      if (afterText) afterText(page, *item, true, lh);
      OlderRow(page, 2, "DIN_SEND_HL", page.YN(TReportPage::Decoded(item, "SendOnTransitionHL")));
      OlderConditional(page, "DIN_TEXT_HL", page.E(item, "TextOnTransitionHL"), hl);
      if (afterText) afterText(page, *item, false, hl);
      if (!stateRowsFirst) {
        negate();
        mention();
      }
      page.ItemEnd(true);
    }
  } else {
    page.EmptyList();
  }
  page.Line("");
}

void DigitalOutputItems(TReportPage& page, VZelXmlNode& list, bool pulse, bool pulseLength)
{
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (item->GetUpperName() != "DIGITALOUTPUT") continue;
    page.ItemBegin();
    page.RowBegin();
    page.Group(HtmlEscape(TReportPage::Attr(*item, "name", "?")));
    page.Gap();
    page.Label("DOUT_NAME");
    page.Value(page.E(item, "Name"));
    page.RowEnd();
    OlderRow(page, 1, "DOUT_STATE_L", page.E(item, "StateL"));
    OlderRow(page, 2, "DOUT_STATE_H", page.E(item, "StateH"));
    if (pulse) OlderRow(page, 2, "DOUT_IMPULSE", page.E(item, "Impulse"));
    if (pulseLength) OlderRow(page, 2, "DOUT_PULSE_LENGTH", page.E(item, "PulseLength") + " s");
    OlderRow(page, 2, "DOUT_NEGATE", page.YN(TReportPage::Decoded(item, "Negate")));
    OlderRow(page, 2, "DOUT_SHOW_IN_STATE", page.YN(TReportPage::Decoded(item, "InStateMessage")));
    page.ItemEnd();
  }
}

void PulsedDigitalOutputs(TReportPage& page)
{
  page.Heading("CAPTION_DOUT");
  VZelXmlNode& list = page.Need("configuration/DigitalOutputs");
  if (list.GetChildCount() > 1) {
    VZelXmlNode* pulse = page.Find(&list, "PulseLength");
    if (!pulse) throw std::runtime_error("no pulse length");
    page.ItemBegin();
    page.RowBegin();
    page.Cell("param_name", page.T("DOUT_PULSE_LENGTH") + ":");
    page.Cell("param_value", HtmlEscape(TReportPage::Decoded(&list, "PulseLength")) + " s");
    page.RowEnd();
    page.Line("  </table>");
    page.Line("  </blockquote>");
    page.Line("  ");
    page.Line("  ");
    DigitalOutputItems(page, list, true);
  } else {
    page.EmptyList();
  }
  page.Line("");
}

} // namespace olderreport

TReport_01DA01_01_10::TReport_01DA01_01_10() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x00, 0xFF, 0x07, 0x07}; }

namespace {

void WriteGeneral01DA(TReportPage& page)
{
  olderreport::GeneralBegin(page);
  page.Row("GEN_POWER_SAVE_MODE", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/PowerSaveMode")));
  page.Row("GEN_AUTH_BY_PIN", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/AuthenticationByPIN")));
  // The element holds the count the module wrote; 0 means no limit.
  std::string attempts = page.E("configuration/General/SmsSendAttempts");
  const size_t a = attempts.find_first_not_of(" \t\r\n");
  attempts = a == std::string::npos ? std::string() : attempts.substr(a, attempts.find_last_not_of(" \t\r\n") - a + 1);
  if (TReportPage::IntOr(attempts, -1) == 0) attempts += " (= " + page.T("GEN_INFINITY") + ")";
  page.Row("GEN_SMS_SEND_ATTEMPS", attempts);
  page.FixedEnd();
}

void WriteEvents01DA(TReportPage& page)
{
  page.Heading("CAPTION_EVENTS");
  page.FixedBegin();
  olderreport::EventRows(page, "SendDeviceOn", "EV_SEND_DEVICE_ON", "TextDeviceOn", "EV_TEXT_DEVICE_ON");
  olderreport::EventRows(page, "SendDeviceOff", "EV_SEND_DEVICE_OFF", "TextDeviceOff", "EV_TEXT_DEVICE_OFF");
  olderreport::EventRows(page, "SendMainPowerOn", "EV_SEND_MAIN_POWER_ON", "TextMainPowerOn", "EV_TEXT_MAIN_POWER_ON");
  olderreport::EventRows(page, "SendMainPowerOff", "EV_SEND_MAIN_POWER_OFF", "TextMainPowerOff",
                         "EV_TEXT_MAIN_POWER_OFF");
  olderreport::EventRows(page, "SendNotAuthorized", "EV_SEND_NOT_AUTHORIZED", "TextNotAuthorized",
                         "EV_TEXT_NOT_AUTHORIZED");
  page.FixedEnd();
}

} // namespace

void TReport_01DA01_01_10::Write(TReportPage& page)
{
  WriteHead(page);
  WriteTitle(page);
  WriteAbout(page);
  WriteGeneral01DA(page);
  WriteEvents01DA(page);
  olderreport::DigitalInputs(page);
  olderreport::PulsedDigitalOutputs(page);
  WritePhoneBook(page, "configuration/Phones", "Phone");
  WriteFooter(page);
}
