/*
 * Writes a settings report whose inputs, outputs, bypasses, credit and temperature sections have
 * their own layout, borrowing just the attempts row and the pulse length block from olderreport.
 * Write calls the sections in page order, and they share nothing but the page and its
 * configuration tree. Simple rows come from tables handed to reportitems; where a value needs a
 * unit, a list of numbers or a day name, the row is put together by hand. A bypass without its
 * start or stop time ends the whole report with an exception.
 */
#include "devices/legacy/TReport_07D302_07_00.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <iterator>
#include <stdexcept>

TReport_07D302_07_00::TReport_07D302_07_00() { Ranges = {0x02, 0x02, 0xD3, 0xD3, 0x07, 0x08, 0x00, 0xFF, 0x07, 0x07}; }

namespace {

std::string Kx4xTrimmed(const std::string& text)
{
  const size_t a = text.find_first_not_of(" \t\r\n");
  return a == std::string::npos ? std::string() : text.substr(a, text.find_last_not_of(" \t\r\n") - a + 1);
}

// Blanks around the text and its letter case do not matter: " yes " counts as on. Text outside the
// four words, empty text included, counts as off.
bool Kx4xFlag(const std::string& text)
{
  const std::string t = TReportPage::Upper(Kx4xTrimmed(text));
  return t == "TRUE" || t == "1" || t == "ANO" || t == "YES";
}

void WriteGeneralKx4x(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow strings[] = {{"GEN_PIN", "configuration/General/InitStrings/PIN", TValue::Secret},
                                                  {"GEN_SCA", "configuration/General/InitStrings/SCA"},
                                                  {"GEN_FAX_GATEWAY", "configuration/General/InitStrings/FaxGateway"},
                                                  {"GEN_FAX_PREFIX", "configuration/General/InitStrings/FaxPrefix"}};
  static constexpr reportitems::TRow options[] = {
      {"GEN_IN_MESSAGE_SEND_TIME", "configuration/General/InMessageSendTime", TValue::Flag},
      {"GEN_DEVICE_CODE_ENABLE", "configuration/General/InitStrings/DeviceCodeEnable", TValue::Flag},
      {"GEN_DEVICE_CODE", "configuration/General/InitStrings/DeviceCode", TValue::Secret}};
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  reportitems::WriteFixedRows(page, strings);
  // Written between the two row tables because the GEN_DAYS word has to follow the number; this
  // also fixes its place after the fax prefix.
  page.Row("GEN_VALIDITY_PERIOD", page.E("configuration/General/ValidityPeriod") + " " + page.T("GEN_DAYS"));
  reportitems::WriteFixedRows(page, options);
  olderreport::AttemptsRow(page);
  page.FixedEnd();
}

// The numbers one per line; the line breaks between the written lines stay inside comments.
void WritePhoneCell(TReportPage& page, VZelXmlNode* phones)
{
  // A missing Phones element and one without children both give 0 and end in the same no-items
  // value.
  const int n = phones ? phones->GetChildCount() : 0;
  if (n == 0) {
    page.NoValue("_NO_ITEMS");
    return;
  }
  page.Line("      <td class=\"param_value\">");
  for (int j = 0; j < n; ++j) {
    const std::string t = HtmlEscape(TReportPage::Decoded(phones->GetChild(j), ""));
    // With two numbers, the first line ends by opening a comment and the second starts by closing
    // it, then breaks the line. The numbers themselves stay outside the comments, and a single
    // number gets no comment marks at all.
    page.Line((j > 0 ? "        --><br>" : "        ") + t + (j + 1 < n ? "<!--" : ""));
  }
  page.Line("      </td>");
}

void WriteDigitalInputsKx4x(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"DIN_TEXT_LH", "MessageLH"},
                                               {"DIN_SEND_LH_SMS", "SendOnTransitionLH", TValue::Flag},
                                               {"DIN_SEND_LH_FAX", "SendFaxOnTransitionLH", TValue::Flag}};
  // After the flags: where the messages go, and the input's own numbers.
  const auto after = [](TReportPage& p, VZelXmlNode& item, size_t row, bool) {
    // The hook gets the index of the row, and the extra rows belong after the last one: with three
    // rows, only index 2 passes, as 2 + 1 = 3. A row added to the table moves this point along
    // with it.
    if (row + 1 != std::size(rows)) return;
    const bool display = Kx4xFlag(TReportPage::Decoded(&item, "SendToDisplay"));
    p.Row("DIN_SEND_TO_DISP", p.T(display ? "DIN_TO_DISPLAY" : "DIN_TO_SIM"), 2);
    p.RowBegin();
    p.Gap(2);
    p.Label("DIN_PHONEBOOK");
    WritePhoneCell(p, item.FindChild("Phones"));
    p.RowEnd();
  };
  reportitems::WriteListSection(page, "CAPTION_DIN", "configuration/DigitalInputs", nullptr, {rows, 1, 2, true}, {},
                                after);
}

void WriteDigitalOutputsKx4x(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"DOUT_IMPULSE", "ImpulseCommand"},
                                               {"DOUT_NEGATE", "Negate", TValue::Flag}};
  page.Heading("CAPTION_DOUT");
  VZelXmlNode& list = page.Need("configuration/DigitalOutputs");
  if (list.GetChildCount() == 0) {
    page.EmptyList();
  } else {
    // The pulse length is optional here, whereas PulsedDigitalOutputs throws without it. A list
    // with a single output is also written out here, while there it gives the no-items block.
    if (list.FindChild("PulseLength")) olderreport::PulseLengthBlock(page, list);
    reportitems::WriteItems(page, list, "DIGITALOUTPUT", {rows, 1});
  }
  page.Line("");
}

// A week time "d h:mm:ss" as the day's name and the time.
std::string WeekTimeText(TReportPage& page, VZelXmlNode& service, const char* element)
{
  VZelXmlNode* node = service.FindChild(element);
  if (!node) throw std::runtime_error(std::string("service without ") + element);
  const std::string value = TReportPage::Decoded(node, "");
  // For "3 8:30:00" the blank is at 1, so the day is "3" and the rest "8:30:00".
  const size_t blank = value.find(' ');
  const std::string day = value.substr(0, blank);
  // Without a blank the whole text is taken as the day. The test is needed because npos + 1 wraps
  // to 0, and substr would then return the whole text as the time too.
  const std::string rest = blank == std::string::npos ? std::string() : value.substr(blank + 1);
  const int d = TReportPage::IntOr(day, 0);
  // The range check keeps the caption key within BP_DAY1 to BP_DAY7; a day outside it, or the
  // fallback 0, shows as a question mark.
  return (d >= 1 && d <= 7 ? page.T("BP_DAY" + std::to_string(d)) : std::string("?")) + " " + HtmlEscape(rest);
}

void WriteBypasses(TReportPage& page)
{
  page.Heading("CAPTION_BYPASS");
  VZelXmlNode* list = page.Find(&page.Root, "configuration/Bypasses");
  // A missing list counts as 0, so the loop, which dereferences list, does not run for it.
  const int count = list ? list->GetChildCount() : 0;
  if (count == 0) page.EmptyList();
  for (int k = 1; k <= count; ++k) {
    VZelXmlNode& item = *list->GetChild(k - 1);
    // The kind is read from the name attribute: "quiet" anywhere in it, in lower case, makes the
    // item a quiet one, which gets no source and destination rows.
    const bool quiet = TReportPage::Attr(item, "name").find("quiet") != std::string::npos;
    const bool master = Kx4xFlag(TReportPage::Decoded(&item, "master"));
    page.ItemBegin();
    page.RowBegin();
    page.Cell("param_group", std::to_string(k));
    page.Label("BP_TYPE");
    page.Value(page.T(quiet ? "BP_TYPE_QUIET" : "BP_TYPE_IN_IN"));
    page.RowEnd();
    page.Row("BP_ENABLED", page.YN(TReportPage::Decoded(&item, "master")), 1);
    // The arguments are evaluated before the call, so a missing Start or Stop throws even when
    // master is off.
    WriteConditionalRow(page, "BP_BEGIN", WeekTimeText(page, item, "Start"), master, 1);
    WriteConditionalRow(page, "BP_END", WeekTimeText(page, item, "Stop"), master, 1);
    if (!quiet) {
      WriteConditionalRow(page, "BP_FROM", page.E(&item, "Source"), master, 1);
      WriteConditionalRow(page, "BP_TO", page.E(&item, "Destination"), master, 1);
    }
    page.Line("  </table>");
    page.Line("  </blockquote>");
    page.Line("  ");
    page.Line("  ");
  }
  page.Line("");
}

void WriteCredit(TReportPage& page)
{
  const std::string credit = "configuration/General/Credit/";
  page.Heading("CAPTION_CREDIT");
  const std::string after = Kx4xTrimmed(page.E(credit + "TestAfter"));
  // There is no separate switch: TestAfter is both the value and the on/off state. "5" turns the
  // section on, while "0", empty or unreadable text turns it off and marks the three rows below as
  // inactive.
  const bool on = TReportPage::IntOr(after, 0) != 0;
  page.FixedBegin();
  page.Row("CR_ENABLED", page.YNB(on));
  WriteConditionalRow(page, "CR_TEST_AFTER", after, on);
  WriteConditionalRow(page, "CR_QUESTION", page.E(credit + "Question"), on);
  WriteConditionalRow(page, "CR_DESTINATION", page.E(credit + "Destination"), on);
  page.FixedEnd();
}

void WriteTemperature(TReportPage& page)
{
  const std::string temperature = "configuration/General/Temperature/";
  const auto yn = [&page, &temperature](const std::string& path) {
    return page.YN(TReportPage::Decoded(&page.Root, temperature + path));
  };
  page.Heading("CAPTION_TEMPERATURE");
  page.Line("<blockquote>");
  page.Line("  <table border=\"0\">");
  page.Row("TP_SEND_ON_EVENT", yn("Options/SendOnEvent"));
  // The degree sign is not ASCII, so the bytes that reach the page depend on the encoding of this
  // source file.
  page.Row("TP_BOUND_LOW", page.E(temperature + "BoundLow") + "°C");
  page.Row("TP_BOUND_HIGH", page.E(temperature + "BoundHigh") + "°C");
  page.Line("  </table>");
  page.Line("");
  page.Line("  <br> ");
  page.Line(" ");
  for (const char* transition : {"LM", "MH", "HM", "ML"}) {
    // As a std::string, the pair can be appended to keys and paths, LM giving TP_GP_LM and
    // MessageTextLM, and the comparisons below test the text rather than the pointer.
    const std::string t = transition;
    page.Line("  <table border=\"0\">");
    page.RowBegin();
    page.Cell("param_group", page.T("TP_GP_" + t));
    page.Label("TP_MESSAGE_TEXT");
    page.Value(page.E(temperature + "MessageText" + t));
    page.RowEnd();
    page.Row("TP_SEND_SMS", yn("Options/SendOnTransition" + t), 1);
    page.Row("TP_SEND_FAX", yn("Options/SendFaxOnTransition" + t), 1);
    page.Line("  </table>");
    page.Line("  ");
    // The spacers differ in their second line: empty after LM, one blank after MH and HM. ML is
    // last and gets no spacer, so a new last pair would need the test below changed.
    if (t == "LM") {
      page.Line("  <br> ");
      page.Line("");
    } else if (t != "ML") {
      page.Line("  <br> ");
      page.Line(" ");
    }
  }
  // Closes the block opened before the first table; the bounds and all four transition tables lie
  // inside it.
  page.Line("  </blockquote>");
}

} // namespace

void TReport_07D302_07_00::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneralKx4x(page);
  WriteDigitalInputsKx4x(page);
  WriteDigitalOutputsKx4x(page);
  WriteBypasses(page);
  WriteCredit(page);
  WriteTemperature(page);
  WriteFooter(page);
}
