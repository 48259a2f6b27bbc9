/*
 * Writes the pages of a device report: the head with its style rules, title, device summary, the
 * sections on settings, users, outputs, events and phone numbers, the footer, and the error pages.
 * Each section reads the configuration's XML through the page and appends lines to it, so a full
 * page is the opening, then the sections, then the footer, which closes the document. Plain item
 * tables are handed to reportitems, while action lists end in WriteActionRows. Some required
 * elements and numbers throw when missing or malformed; the error pages drop what was written so
 * far and start anew.
 */
#include "reports/ReportSections.h"

#include "controller/ConfigurationFiles.h"
#include "controller/TReport.h"
#include "foundation/NumberText.h"
#include "foundation/XmlUtils.h"
#include "model/ModelServices.h"
#include "platform/Clock.h"
#include "reports/ReportItems.h"
#include "reports/ReportPage.h"
#include "reports/ReportText.h"

#include <cstdio>

namespace {

struct StyleRule {
  const char* selector;
  std::vector<const char*> lines;  // with their indent
};

// The rules "body" to "h6", shared by every head.
const std::vector<StyleRule>& BaseRules()
{
  static const std::vector<StyleRule> rules = {
      {"body", {"\tfont-family: Verdana, Arial, Helvetica;", "\tbackground-color: rgb(255,255,255);", "\tcolor: rgb(0,0,0);"}},
      {"table", {"\ttable-border-color-light: rgb(255,255,102);", "\ttable-border-color-dark: rgb(0,0,0); "}},
      {"h1, h2, h3, h4, h5, h6", {"\tfont-family: Verdana, Arial, Helvetica;"}},
      {"h1", {"\tcolor: #000080;", "\ttext-align: center;", "\tfont-size: 16pt;"}},
      {"h2", {"\tcolor: #006060;", "\tfont-size: 12pt;"}},
      {"h3", {"\tcolor: #000000;"}},
      {"h4", {"\tcolor: #000000;"}},
      {"h5", {"\tcolor: #000000;"}},
      {"h6", {"\tcolor: #000000;"}},
  };
  return rules;
}

// Copied into both class lists when each is first used, so neither may be asked for while this
// file's globals are still being set up.
const StyleRule kParamValue{".param_value",
                            {"    color: #000000;", "    vertical-align: top;", "    font-size: 8pt;",
                             "    font-weight: bold;", "    border-bottom: 1pt groove #808080;"}};

const std::vector<StyleRule>& ClassRules()
{
  static const std::vector<StyleRule> rules = {
      {".param_name", {"    color: #000000;", "    vertical-align: top;", "    font-size: 8pt;", "    border-bottom: 1pt groove #808080;"}},
      {".param_name_inactive", {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;", "    border-bottom: 1pt groove #808080;"}},
      kParamValue,
      {".param_value_inactive", {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;", "    border-bottom: 1pt groove #808080;"}},
      {".param_group", {"    color: #000000;", "    vertical-align: top;", "    font-size: 12pt;", "    font-weight: bold;",
                        "    background-color: #FFFFFF;", "    color: #000000;"}},
      {".no_value", {"    color: #808080;", "    vertical-align: top;", "    font-size: 8pt;", "    font-weight: bold;",
                     "    border-bottom: 1pt groove #808080;"}},
      {".footer", {"    color: #000000;", "\tfont-size: 6pt;", "\ttext-align: center;"}},
  };
  return rules;
}

// Covers just the classes the error body uses: name cells, value cells and the footer. A cell of
// another class on an error page needs its rule added here.
const std::vector<StyleRule>& ErrorClassRules()
{
  static const std::vector<StyleRule> rules = {
      {".param_name", {"    color: #000000;", "    vertical-align: top;", "\t   font-size: 8pt;", "    border-bottom: 1pt groove #808080;"}},
      kParamValue,
      {".footer", {"    color: #000000;", "    font-size: 6pt;", "    text-align: center;"}},
  };
  return rules;
}

void WriteRule(TReportPage& page, const StyleRule& rule)
{
  page.Line(rule.selector);
  page.Line("{");
  for (const char* line : rule.lines) page.Line(line);
  page.Line("}");
}

// The B5 report's rules: its "h3" in the headings' colour and smaller.
const std::vector<StyleRule>& B5BaseRules()
{
  static const std::vector<StyleRule> rules = [] {
    // Works on a copy, so the shared rules keep their own "h3". The selectors are compared as
    // strings because comparing the pointers would compare addresses.
    std::vector<StyleRule> r = BaseRules();
    for (StyleRule& rule : r)
      if (std::string(rule.selector) == "h3") rule.lines = {"\tcolor: #006060;", "\tfont-size: 10pt;"};
    return r;
  }();
  return rules;
}

// Ends the head and opens the body as well, so it has to be the last thing written into the head,
// and whatever follows is page content.
void WriteStyle(TReportPage& page, const char* opening, const std::vector<StyleRule>& classRules,
                const std::vector<StyleRule>& baseRules = BaseRules())
{
  page.Line(opening);
  page.Line("  <!--");
  for (const StyleRule& rule : baseRules) WriteRule(page, rule);
  for (const StyleRule& rule : classRules) {
    page.Line("");
    WriteRule(page, rule);
  }
  page.Line("  }-->");
  page.Line("  </style>");
  page.Line("</head>");
  page.Line("");
  page.Line("<body>");
  page.Line("");
}

// The meta lines after the generator's: the page is UTF-8 and says so.
void WriteContentMeta(TReportPage& page)
{
  page.Line("  <meta http-equiv=\"Content-Language\" content=\"cz\">");
  page.Line("  <meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">");
}

// The file keeps "1.5" for version 1.05; the page prints it as the window and the device's label do.
std::string VersionIn(TReportPage& page)
{
  const std::string text = page.E("information/version");
  int major = 0, minor = 0;
  // Text that does not parse as a version is shown as it stands; E has already escaped it, so it
  // can go into the page unchanged.
  return ParseVersionText(text, major, minor) ? DeviceVersionText(major, minor) : text;
}

// The device's type as the file names it, without the option text the device's name already tells
// (a B5's variant and expansion); the options byte of a type that has one stays (08-D3-02-01).
std::string DeviceTypeIn(TReportPage& page)
{
  const std::string text = page.E("information/Device");
  DeviceTextValue device;
  return ParseDeviceText(text, device) ? DeviceText(device.typeCode, device.optionsByte, std::string()) : text;
}

std::string DeviceNameIn(TReportPage& page, const std::string& key)
{
  // Both parts are escaped before they are joined, so the result goes into the markup as it is and
  // must not be escaped again.
  return FillPlaceholders(page.T(key), 's', {page.E("information/DeviceName")});
}

std::string Range(const char* which, int low, int high)
{
  char text[64];
  // Each bound has at least two hex digits: 1 and 255 print as 01 and FF. The angle brackets are
  // written as entities because the text goes into a cell unescaped.
  std::snprintf(text, sizeof text, "%s: &lt;%02X, %02X&gt;", which, unsigned(low), unsigned(high));
  return text;
}

void ErrorPairs(TReportPage& page, const std::vector<std::pair<std::string, std::string>>& pairs)
{
  page.Line("  <blockquote>");
  page.Line("  <table border=\"0\">");
  page.RowBegin();
  for (size_t i = 0; i < pairs.size(); ++i) {
    if (i) {
      page.RowEnd();
      page.RowBegin();
    }
    page.Cell("param_name", pairs[i].first);
    page.Value(pairs[i].second);
  }
  page.RowEnd();
  page.Line("  </table>");
  page.Line("  </blockquote>");
  page.Line("");
}

// The rule, the footer text and the date, and the page's end.
void WriteFooterLines(TReportPage& page, const char* rule, const char* textKey, const char* dateKey)
{
  page.Line(rule);
  // The paragraph opened here is closed on the date line below. That date is the moment of
  // writing, not one from the document.
  page.Line("<p class=\"footer\">" + page.T(textKey) + "<br>");
  // A date pattern that is no pattern still gives a page: every character is copied.
  page.Line(FormatReportDate(page.T(dateKey), platform::Now()) + "</p>");
  page.Line("  </body>");
  page.Line("");
  page.Line("</html>");
}

void WriteErrorBody(TReportPage& page, const char* doctype, const char* styleOpening)
{
  // Whatever a failed report left in the lines is dropped, so the error page may be written after
  // a section has thrown.
  page.Lines.clear();
  page.Line(doctype);
  page.Line("<html>");
  page.Line("");
  page.Line("<head>");
  WriteContentMeta(page);
  page.Line("  <title>" + page.T("ERR_TITLE") + "</title>");
  WriteStyle(page, styleOpening, ErrorClassRules());
  page.Line("<h1>" + page.T("ERR_CAPTION_MAIN") + "</h1>");
  page.Line("");
  page.Line("<h2>" + page.T("ERR_CAPTION_ERROR") + "</h2>");
  page.Line("");
  page.Line("<blockquote>");
  page.Line("<table border=\"0\" cellpadding=\"0\" cellspacing=\"0\">");
  page.Line("  <tr>");
  page.Line("    <td width=\"100%\" class=\"param_name\">" + page.T("ERR_REASON01") + "</td>");
  page.Line("  </tr>");
  page.Line("</table>");
  page.Line("</blockquote>");
  page.Line("");
  // Low and high bounds in turn: entries 0 to 5 are the L, M and H pairs of the product number, 6
  // to 9 the L and M pairs of the versions.
  const auto& r = page.Report.Ranges;
  page.Line("<h2>Generator Report</h2>");
  page.Line("");
  ErrorPairs(page, {{"Class Name:", HtmlEscape(page.Report.ClassName())},
                    {"<i>Product numbers</i> range:", Range("L", r[0], r[1])},
                    {"&nbsp;", Range("M", r[2], r[3])},
                    {"&nbsp;", Range("H", r[4], r[5])},
                    {"<i>Versions</i> range:", Range("L", r[6], r[7])},
                    {"&nbsp;", Range("M", r[8], r[9])}});
  page.Line("<h2>Data Source Report</h2>");
  page.Line("");
  ErrorPairs(page, {{"Product number:", page.E("information/Device")},
                    {"Device name:", page.E("information/DeviceName")},
                    {"Version:", VersionIn(page)},
                    {"EepromSize:", page.E("information/EepromSize")}});
  WriteFooterLines(page, "<hr>", "ERR_FOOTER", "ERR_FOOTER_DATE_FORMAT");
}

// The two cells of an action: its kind and its text for its users.
void ActionCells(TReportPage& page, VZelXmlNode& action, const std::string& kindKey, const std::string& textElement,
                 const std::string& nameClass, const std::string& valueClass)
{
  page.Cell(nameClass, page.T(kindKey) + ":");
  // The empty path makes the action element itself the user list, so its own USER children are
  // named.
  page.Cell(valueClass, "\"" + page.E(&action, textElement) + "\" " + page.T("ACTION_FOR") + " " +
                            UserSubsetText(page, &action, ""));
}

bool ListEnabled(VZelXmlNode* list)
{
  return list && TReport::IsTrue(TReportPage::Attr(*list, "Enabled"));
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Page skeleton

namespace {

void WriteHeadWith(TReportPage& page, const char* styleOpening, const std::vector<StyleRule>& baseRules)
{
  page.Line("<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">");
  page.Line("<html>");
  page.Line("");
  page.Line("<head>");
  page.Line("  <meta name=\"GENERATOR\" content=\"ZEL Script Generator\">");
  WriteContentMeta(page);
  page.Line("  <title>" + DeviceNameIn(page, "HDR_TITLE") + "</title>");
  WriteStyle(page, styleOpening, ClassRules(), baseRules);
}

} // namespace

void WriteHead(TReportPage& page) { WriteHeadWith(page, "  <style>", BaseRules()); }

// Differs from WriteHead in the type given in the style tag and in the look of "h3"; the class
// rules are the same.
void WriteHeadB5(TReportPage& page) { WriteHeadWith(page, "  <style type=\"text/css\">", B5BaseRules()); }

void WriteTitle(TReportPage& page)
{
  page.Line("<h1>" + DeviceNameIn(page, "CAPTION_MAIN") + "</h1>");
  page.Line("");
}

void WriteOpening(TReportPage& page, bool b5Head)
{
  if (b5Head) WriteHeadB5(page);
  else WriteHead(page);
  WriteTitle(page);
  WriteAbout(page);
}

void WriteAbout(TReportPage& page)
{
  page.Heading("CAPTION_ABOUT", false);
  page.FixedBegin();
  page.Row("AB_DEVICE", page.E("information/DeviceName") + " (" + DeviceTypeIn(page) + "), " +
                            page.T("AB_VERSION") + " " + VersionIn(page));
  page.Row("AB_MEM_SIZE", page.E("information/eepromsize") + " " + page.T("AB_BYTES"));
  page.Row("AB_CONF_SIZE", page.E("information/SettingsSize"));
  page.Row("AB_WRITTEN_ON", page.E("information/WrittenOn"));
  page.FixedEnd();
}

void WriteFooter(TReportPage& page) { WriteFooterLines(page, "  <hr>", "FOOTER", "FOOTER_DATE_FORMAT"); }

void WriteErrorPage(TReportPage& page)
{
  WriteErrorBody(page, "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "  <style type=\"text/css\">");
}

// Same body as WriteErrorPage; just the letter case of the doctype and the bare style tag differ.
void WriteUnitErrorPage(TReportPage& page)
{
  WriteErrorBody(page, "<!doctype html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\">", "  <style>");
}

// ---------------------------------------------------------------------------------------------
// Sections of the newer device reports

void WriteGeneral(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"GEN_NAME", "configuration/General/StationName"},
                                               {"GEN_USE_NAME", "configuration/General/UseStationName", TValue::Flag},
                                               {"GEN_PIN", "configuration/General/PIN", TValue::Secret}};
  page.Heading("CAPTION_GENERAL");
  page.FixedBegin();
  // The rows are written without their own heading and table, since two user rows still belong in
  // the same table. If either of those user lists is missing, UserSubsetText throws.
  reportitems::WriteFixedRows(page, rows);
  page.Row("GEN_USERS_NOTIFY", UserSubsetText(page, &page.Root, "configuration/UserLists/UsersNotify"));
  page.Row("GEN_USERS_CAN_CONFIG", UserSubsetText(page, &page.Root, "configuration/UserLists/UsersCanConfig"));
  page.FixedEnd();
}

void WriteEvents(TReportPage& page)
{
  // Element names are in upper case because they are compared with GetUpperName. The events come
  // out in the document's order, not in this table's, and children not named here are skipped.
  static const std::pair<const char*, const char*> events[] = {
      {"DEVICEON", "EVT_DEVICE_ON"},   {"POWEROFF", "EVT_POWER_OFF"},     {"POWERON", "EVT_POWER_ON"},
      {"DEVICEOFF", "EVT_DEVICE_OFF"}, {"LOWCREDIT", "EVT_LOW_CREDIT"},   {"LOWBATTERY", "EVT_LOW_BATTERY"},
  };
  page.Heading("CAPTION_EVENTS");
  page.FixedBegin();
  bool any = false;
  if (VZelXmlNode* specials = page.Find(&page.Root, "configuration/SpecialEvents")) {
    for (int i = 0; i < specials->GetChildCount(); ++i) {
      VZelXmlNode* child = specials->GetChild(i);
      const std::string name = child->GetUpperName();
      for (const auto& [element, key] : events)
        if (name == element) {
          WriteEventActions(page, child, page.T(key));
          any = true;
        }
    }
  }
  if (!any) {
    page.RowBegin();
    page.Label("_NO_ITEMS");
    page.RowEnd();
  }
  page.FixedEnd();
}

void WriteUserList(TReportPage& page)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"USER_NAME", "name", TValue::Attribute},
                                               {"USER_PHONE", "phone", TValue::Attribute},
                                               {"USER_PREFIX", "prefix", TValue::Attribute},
                                               {"USER_CODE", "code", TValue::SecretAttribute}};
  reportitems::WriteListSection(page, "CAPTION_USER_LIST", "configuration/UserList", "USER", {rows},
                                [](VZelXmlNode& user) {
                                  // The number shown is the id plus one: id "0" reads 1. Widening
                                  // to 64 bits first keeps the largest int from overflowing, and a
                                  // missing or malformed id ends the generation.
                                  return std::to_string(
                                      int64_t(TReportPage::NeedInt(TReportPage::Attr(user, "id"), "user id")) + 1);
                                });
}

void WriteDigitalOutputs(TReportPage& page, bool shortNames)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {
      {"DOUT_NAME", "Name"},
      {"DOUT_STATE_L", "StateL"},
      {"DOUT_STATE_H", "StateH"},
      {"DOUT_PULSE", "Impulse"},
      {"DOUT_NEGATE", "Negate", TValue::Flag},
      {"DOUT_SHOW_IN_STATE", "InStateMessage", TValue::Flag},
      {"DOUT_PULSE_LENGTH", "ImpulseDuration", TValue::Number},
  };
  reportitems::WriteListSection(page, "CAPTION_DOUT", "configuration/DigitalOutputs", "DIGITALOUTPUT", {rows},
                                [shortNames](VZelXmlNode& output) {
                                  // Short names come from "x-name", falling back to "name" and
                                  // then to "?". The fallback is for a missing attribute; an
                                  // "x-name" that is present but empty is shown empty.
                                  const std::string name = TReportPage::Attr(output, "name", "?");
                                  return HtmlEscape(shortNames ? TReportPage::Attr(output, "x-name", name) : name);
                                });
}

void WriteAnalogOutputs(TReportPage& page)
{
  static constexpr reportitems::TRow rows[] = {{"AOUT_NAME", "Name"},
                                               {"AOUT_SHOWV_IN_STATE", "SendValue", reportitems::TValue::Flag}};
  // The kind row, after the name, names the two kinds the jumpers set.
  const auto kindRow = [](TReportPage& p, VZelXmlNode& output, size_t row, bool) {
    if (row != 0) return;
    // Missing or malformed jumpers count as kind 0. Kinds other than 0 and 1 have no text, so
    // their row ends after the label.
    const int kind = TReportPage::IntOr(TReportPage::Decoded(&output, "TypeAndLin/Jumpers"), 0);
    p.RowBegin();
    // One spacer is enough: the group cell beside the name row reaches down to this row.
    p.Gap();
    p.Label("AOUT_KIND");
    if (kind == 0 || kind == 1) p.Value2(p.T("AOUT_KIND_" + std::to_string(kind)));
    p.RowEnd();
  };
  // The 2 is the plan's spacer count for its second row. With the kind row in between, that row is
  // the table's third and lies below the group cell, so it needs the spacers of a later row.
  reportitems::WriteListSection(page, "CAPTION_AOUT", "configuration/AnalogOutputs", "ANALOGOUTPUT", {rows, 2}, {},
                                kindRow);
}

void WriteNumberedEventItem(TReportPage& page, VZelXmlNode& event)
{
  page.ItemBegin();
  page.RowBegin();
  // Shows the id less one: "5" gives 4, and a missing or malformed id counts as 1 and gives 0. The
  // 64 bits keep the lowest int from overflowing.
  page.Group(std::to_string(int64_t(TReportPage::IntOr(TReportPage::Attr(event, "id"), 1)) - 1));
  page.Gap();
  page.Label("NEV_ENABLED");
  page.Value(page.YN(TReportPage::Attr(event, "enabled")));
  page.RowEnd();
  // The first action row still lies beside the two-row group cell and takes one spacer; the rows
  // after it take two.
  WriteActionRows(page, &event, TReport::IsTrue(TReportPage::Attr(event, "Enabled")), 1, 2);
  page.ItemEnd();
}

void WriteAdvanced(TReportPage& page, bool greyNoCommands)
{
  page.Heading("CAPTION_ADVANCED");
  page.FixedBegin();
  for (const auto& [key, path] : {std::pair{"ADV_ATTEMP_SMS", "configuration/General/SMSSendAttempts"},
                                  std::pair{"ADV_ATTEMP_VOICE", "configuration/General/DTMFCallAttempts"}}) {
    // A missing or malformed count fails the generation, with the path in the message. Zero or
    // less is shown as the ADV_INFINITY text instead of a number.
    const int n = TReportPage::NeedInt(TReportPage::Decoded(&page.Root, path), path);
    page.Row(key, n > 0 ? std::to_string(n) : page.T("ADV_INFINITY"));
  }

  // Commands are collected from two places, first the lines of the element's own text, then its
  // CMD children, and written together below.
  std::vector<std::string> commands;
  VZelXmlNode* inits = page.Find(&page.Root, "configuration/General/ModemInits");
  std::string text = TReportPage::Decoded(inits, "");
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Trimming keeps line breaks around the text from becoming empty commands; empty lines in the
  // middle are kept. For two blanks, "AT" and a newline, first is 2 and the length 3 - 2 + 1 = 2.
  text = first == std::string::npos ? std::string() : text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
  // "A", carriage return, newline, "B" is 4 long: the first pass ends at 2 and drops the carriage
  // return, the second starts at 3 and ends at 4. Then at is 5, past the size, and the loop stops.
  for (size_t at = 0; !text.empty() && at <= text.size();) {
    size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(at, end - at);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    commands.push_back(line);
    at = end + 1;
  }
  for (int i = 0; inits && i < inits->GetChildCount(); ++i)
    if (inits->GetChild(i)->GetUpperName() == "CMD") commands.push_back(TReportPage::Decoded(inits->GetChild(i), ""));
  page.RowBegin();
  if (commands.empty()) {
    page.Cell("param_name", page.T("ADV_INIT_STRINGS") + ":<sup>&nbsp;</sup>");
    page.Line(std::string("      <td class=\"param_value\"") + (greyNoCommands ? " style=\"color: #808080\"" : "") + ">" +
              page.T("_NO_ITEMS") + "</td>");
  }
  // The first command shares the row with the label; each further one closes that row and opens
  // its own with a spacer under the label. The last row is closed after the loop.
  for (size_t i = 0; i < commands.size(); ++i) {
    if (i) {
      page.RowEnd();
      page.RowBegin();
      page.Gap();
    } else {
      page.Cell("param_name", page.T("ADV_INIT_STRINGS") + ":<sub>&nbsp;</sub>");
    }
    page.Value(HtmlEscape(commands[i]));
  }
  page.RowEnd();
  page.Row("ADV_SCA", page.E("configuration/General/SCA"));
  page.FixedEnd();
}

// ---------------------------------------------------------------------------------------------
// Action lists

void WriteActionRows(TReportPage& page, VZelXmlNode* list, bool enabled, int firstLeading, int leading)
{
  const std::string nameClass = enabled ? "param_name" : "param_name_inactive";
  const std::string valueClass = enabled ? "param_value" : "param_value_inactive";
  // Upper-case element name, label key, and the child element with the action's content. Children
  // of other names are skipped without a row.
  static const struct {
    const char* name;
    const char* key;
    const char* text;
  } kinds[] = {{"SMS", "ACTION_SMS", "Text"}, {"DTMF", "ACTION_VOICE", "Tones"}, {"DOMINO", "ACTION_DOMINO", "Tones"}};
  int written = 0;
  for (int i = 0; list && i < list->GetChildCount(); ++i) {
    VZelXmlNode& action = *list->GetChild(i);
    const std::string name = action.GetUpperName();
    for (const auto& kind : kinds) {
      if (name != kind.name) continue;
      page.RowBegin();
      // The first row may sit beside a cell that spans down from above, so it has a spacer count
      // of its own.
      page.Gap(written ? leading : firstLeading);
      ActionCells(page, action, kind.key, kind.text, nameClass, valueClass);
      page.RowEnd();
      ++written;
    }
  }
  // Past this point nothing was written: the list is null, empty or holds no known kind. A single
  // cell then fills the name and value columns.
  if (written) return;
  page.RowBegin();
  page.Gap(firstLeading);
  page.Line("      <td class=\"" + nameClass + "\" colspan=\"2\">" + page.Grey("NEV_NO_ACTIONS") + "</td>");
  page.RowEnd();
}

void WriteInputActions(TReportPage& page, VZelXmlNode* list)
{
  const bool enabled = ListEnabled(list);
  page.RowBegin();
  page.Gap(3);
  page.Label("DIN_ENABLED");
  page.Value(page.YNB(enabled));
  page.RowEnd();
  WriteActionRows(page, list, enabled, 3, 3);
}

void WriteZoneActions(TReportPage& page, VZelXmlNode* list)
{
  const bool enabled = ListEnabled(list);
  page.RowBegin();
  page.Gap(3);
  page.Label("AIN_ACTION_ENABLED");
  // Takes the attribute's own text, unlike WriteInputActions, which passes the evaluated flag; a
  // missing list passes an empty text. The greying goes by the flag in both.
  page.Value(page.YN(list ? TReportPage::Attr(*list, "Enabled") : std::string()));
  page.RowEnd();
  WriteActionRows(page, list, enabled, 3, 3);
}

void WriteEventActions(TReportPage& page, VZelXmlNode* list, const std::string& label)
{
  const bool enabled = ListEnabled(list);
  page.RowBegin();
  // The label has to be HTML already, as Cell does not escape. It fills the first column, which
  // the action rows below skip with one spacer.
  page.Cell("param_name", label + ": ");
  page.Label("DIN_ENABLED");
  page.Value(page.YNB(enabled));
  page.RowEnd();
  WriteActionRows(page, list, enabled, 1, 1);
}

// ---------------------------------------------------------------------------------------------
// Helpers

std::string UserSubsetText(TReportPage& page, VZelXmlNode* node, const std::string& path)
{
  VZelXmlNode* subset = path.empty() ? node : page.Find(node, path);
  // With no subset to read the generation ends; an existing one without users gives the grey
  // no-items text.
  if (!subset) throw std::runtime_error("missing user subset " + path);
  std::string text;
  bool any = false;
  for (int i = 0; i < subset->GetChildCount(); ++i) {
    VZelXmlNode& user = *subset->GetChild(i);
    if (user.GetUpperName() != "USER") continue;
    if (any) text += "; ";
    any = true;
    const std::string name = TReportPage::Attr(user, "x-name");
    // A blank name would leave a gap between two separators, so a grey placeholder stands in and
    // the user still shows in the list.
    if (name.find_first_not_of(" \t\r\n") != std::string::npos) text += HtmlEscape(name);
    else text += page.Grey("_EMPTY_STRING");
  }
  return any ? text : page.Grey("_NO_ITEMS");
}

std::string LevelText(VZelXmlNode* transition, bool upward, int decimals, const std::string& postfix)
{
  if (!transition) return postfix;
  int level = TReportPage::IntOr(TReportPage::Attr(*transition, "level"), 0);
  // Levels from 32768 up are taken as negative 16-bit numbers: 65531 becomes -5.
  if (level >= 32768) level -= 65536;
  const int hyst = TReportPage::IntOr(TReportPage::Attr(*transition, "hyst"), 0);
  // With level -5 and hyst 2 the value is -3 going up and -7 going down, before decimals is
  // applied.
  return ScaledIntToText(upward ? level + hyst : level - hyst, decimals) + postfix;
}

std::string DelayText(VZelXmlNode* delay)
{
  if (!delay) return {};
  const std::string h = HtmlEscape(TReportPage::Attr(*delay, "H"));
  const std::string m = HtmlEscape(TReportPage::Attr(*delay, "M"));
  const std::string s = HtmlEscape(TReportPage::NumberAsShown(TReportPage::Attr(*delay, "S")));
  // Hours are left out when absent or exactly "0", and nothing is padded. With a comma as
  // separator, minutes 5 and seconds 2.5 give "5:2,5" for hours 0 and "1:5:2,5" for hours 1.
  return !h.empty() && h != "0" ? h + ":" + m + ":" + s : m + ":" + s;
}

// ---------------------------------------------------------------------------------------------
// Blocks of the older units' reports

void WriteConditionalRow(TReportPage& page, const std::string& key, const std::string& value, bool active, int gaps)
{
  page.RowBegin();
  page.Gap(gaps);
  // The key is translated here, but value must come in escaped. Both cells go by the same flag, so
  // a row is grey as a whole.
  page.Cell(active ? "param_name" : "param_name_inactive", page.T(key) + ":");
  page.Cell(active ? "param_value" : "param_value_inactive", value);
  page.RowEnd();
}

void WritePhoneBook(TReportPage& page, const std::string& listPath, const std::string& itemName, bool sendEvents,
                    const reportitems::TGroupText& group)
{
  static constexpr reportitems::TRow rows[] = {{"PB_NUMBER", "Phone"},
                                               {"PB_ACCEPT", "AcceptSMSFrom", reportitems::TValue::Flag},
                                               {"PB_SEND_EVENTS", "SendEventsTo", reportitems::TValue::Flag}};
  // WriteItems compares with GetUpperName, so a name with lower-case letters would match nothing
  // and the phone book would look empty.
  const std::string wanted = TReportPage::Upper(itemName);
  // The send-events row has to stay last in the table, as leaving it out means taking just the
  // first two rows.
  reportitems::WriteListSection(page, "CAPTION_PHONEBOOK", listPath, wanted.c_str(),
                                {std::span(rows).first(sendEvents ? 3 : 2)}, group);
}
