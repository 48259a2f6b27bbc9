#include "devices/adc-term/TReport_30D382_01_00.h"

#include "controller/TReport.h"
#include "devices/adc-term/AnalogUnitReport.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <string>

TReport_30D382_01_00::TReport_30D382_01_00() { Ranges = {0x82, 0x82, 0xD3, 0xD3, 0x30, 0x30, 0x00, 0xFF, 0x01, 0x01}; }

namespace {

void Term30Row(TReportPage& page, int gaps, const std::string& key, const std::string& value)
{
  page.RowBegin();
  page.Gap(gaps);
  page.Label(key);
  page.Value(value);
  page.RowEnd();
}

void Term30FirstRow(TReportPage& page, const std::string& group, const std::string& key, const std::string& value)
{
  page.RowBegin();
  page.Group(group);
  page.Gap();
  page.Label(key);
  page.Value(value);
  page.RowEnd();
}

std::string Term30Flag(TReportPage& page, VZelXmlNode* node, const std::string& path)
{
  return page.YN(TReportPage::Decoded(node, path));
}

void Term30General(TReportPage& page)
{
  const std::string general = "configuration/General/";
  const std::string inits = general + "InitStrings/";
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  page.Row("GEN_NAME", page.E(inits + "StationName"));
  page.Row("GEN_PIN", page.Secret(&page.Root, inits + "PIN"));
  page.Row("GEN_SCA", page.E(inits + "SCA"));
  page.Row("GEN_SEND_ALWAYS_TO_T0", Term30Flag(page, &page.Root, general + "SendAlwaysToT0"));
  page.Row("GEN_DATA_ENABLE", Term30Flag(page, &page.Root, general + "EnableDataCalls"));
  page.Row("GEN_DEVICE_CODE_ENABLE", Term30Flag(page, &page.Root, general + "UseDeviceCode"));
  page.Row("GEN_OFF_ON_LOW_BAT", Term30Flag(page, &page.Root, general + "OffOnLowBat"));
  page.Row("GEN_VALIDITY_PERIOD", page.E(general + "ValidityPeriod"));
  page.FixedEnd();
}

// The phones as the page names them: the document's "T0".."T7" are T1..T8.
void Term30Phones(TReportPage& page)
{
  page.Heading("CAPTION_PHONEBOOK");
  VZelXmlNode& list = page.Need("configuration/PhoneNumbers");
  bool any = false;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (item->GetUpperName() != "USER") continue;
    any = true;
    const std::string name = TReportPage::Attr(*item, "name", "?");
    const int n = name.size() > 1 && name[0] == 'T' ? TReportPage::IntOr(name.substr(1), -1) : -1;
    page.ItemBegin();
    Term30FirstRow(page, n >= 0 ? "T" + std::to_string(n + 1) : HtmlEscape(name), "PB_NUMBER", page.E(item, "Phone"));
    Term30Row(page, 1, "PB_ACCEPT", Term30Flag(page, item, "AcceptSMSFrom"));
    Term30Row(page, 2, "PB_SEND_EVENTS", Term30Flag(page, item, "SendEventsTo"));
    page.ItemEnd();
  }
  if (!any) page.EmptyList();
  page.Line("");
}

void Term30DigitalInputs(TReportPage& page)
{
  page.Heading("CAPTION_DIN");
  VZelXmlNode& list = page.Need("configuration/DigitalInputs");
  bool any = false;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (item->GetUpperName() != "DIGITALINPUT") continue;
    any = true;
    page.ItemBegin();
    Term30FirstRow(page, HtmlEscape(TReportPage::Attr(*item, "name", "?")), "DIN_NAME", page.E(item, "Name"));
    Term30Row(page, 1, "DIN_STATE_L", page.E(item, "StateL"));
    Term30Row(page, 2, "DIN_STATE_H", page.E(item, "StateH"));
    for (const bool lh : {true, false}) {
      const std::string send = TReportPage::Decoded(item, lh ? "SendOnTransitionLH" : "SendOnTransitionHL");
      Term30Row(page, 2, lh ? "DIN_SEND_LH" : "DIN_SEND_HL", page.YN(send));
      WriteConditionalRow(page, lh ? "DIN_TEXT_LH" : "DIN_TEXT_HL", page.E(item, lh ? "MessageLH" : "MessageHL"),
                          TReport::IsTrue(send), 2);
    }
    Term30Row(page, 2, "DIN_NEGATE", Term30Flag(page, item, "Invert"));
    Term30Row(page, 2, "DIN_SHOW_IN_STATE", Term30Flag(page, item, "MentionInState"));
    page.ItemEnd(true);
  }
  if (!any) page.EmptyList();
  page.Line("");
}

void Term30DigitalOutputs(TReportPage& page)
{
  page.Heading("CAPTION_DOUT");
  VZelXmlNode& list = page.Need("configuration/DigitalOutputs");
  bool any = false;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (item->GetUpperName() != "DIGITALOUTPUT") continue;
    any = true;
    page.ItemBegin();
    Term30FirstRow(page, HtmlEscape(TReportPage::Attr(*item, "name", "?")), "DOUT_NAME", page.E(item, "Name"));
    Term30Row(page, 1, "DOUT_STATE_L", page.E(item, "StateL"));
    Term30Row(page, 2, "DOUT_STATE_H", page.E(item, "StateH"));
    Term30Row(page, 2, "DOUT_IMPULSE", page.E(item, "ImpulseCommand"));
    Term30Row(page, 2, "DOUT_PULSE_LENGTH", page.E(item, "ImpulseLength") + " s");
    Term30Row(page, 2, "DOUT_NEGATE", Term30Flag(page, item, "Negate"));
    Term30Row(page, 2, "DOUT_SHOW_IN_STATE", Term30Flag(page, item, "MentionInState"));
    page.ItemEnd(true);
  }
  if (!any) page.EmptyList();
  page.Line("");
}

} // namespace

void TReport_30D382_01_00::Write(TReportPage& page)
{
  WriteHead(page);
  WriteTitle(page);
  WriteAbout(page);
  Term30General(page);
  analogreport::Events(page, false);
  Term30Phones(page);
  Term30DigitalInputs(page);
  Term30DigitalOutputs(page);
  analogreport::AnalogInputs(page, false);
  WriteFooter(page);
}
