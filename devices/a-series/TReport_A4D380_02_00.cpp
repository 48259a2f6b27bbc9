/*
 * Writes device settings reports as HTML rows, section by section, from the configuration tree the
 * page holds. The report object sets the accepted ranges, the language section and the order of
 * the sections, and the analog section asks it back which inputs to show. The digital input,
 * analog input and numbered event writers are free functions, so another report can call those it
 * needs. They share no state but the page, where every row or item opened has to be closed before
 * the next part starts. The reserved-input count read from the tree ties the digital inputs to the
 * numbered events.
 */
#include "devices/a-series/TReport_A4D380_02_00.h"

#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "reports/ReportItems.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"
#include "reports/ReportText.h"

#include <climits>
#include <iterator>
#include <stdexcept>

TReport_A4D380_02_00::TReport_A4D380_02_00(bool expansion) : Expansion(expansion)
{
  // The values stand in pairs of lowest and highest, the type's low byte first: 0x80 to 0x81 takes
  // in the device with and without expansion, and the closing 2, 2 admits major version 2 only.
  Ranges = {0x80, 0x81, 0xD3, 0xD3, 0xA4, 0xA4, 0, 255, 2, 2};
}

std::string TReport_A4D380_02_00::LanguageSection() const
{
  return Expansion ? "TReport.A4D381.02.00" : "TReport.A4D380.02.00";
}

// Without the expansion board inputs 1, 2 and 13 pass, with it 1 to 13. Number 0, which the analog
// section uses for an input without a readable number, is refused either way.
bool TReport_A4D380_02_00::ShowsAnalogInput(int number) const
{
  // 3 to 12 are the expansion board's; 13 is the supply input.
  return number >= 1 && number <= 13 && (Expansion || number <= 2 || number == 13);
}

void TReport_A4D380_02_00::Write(TReportPage& page)
{
  WriteOpening(page);
  WriteGeneral(page);
  WriteEvents(page);
  WriteUserList(page);
  WriteDigitalInputs(page);
  WriteDigitalOutputs(page);
  // The report passes itself because the section asks it which inputs and which kind rows to show.
  WriteAnalogInputs(page, *this);
  if (Expansion) WriteAnalogOutputs(page);
  WriteNumberedEvents(page);
  WriteAdvanced(page);
  WriteFooter(page);
}

TReport_A8D381_01_00::TReport_A8D381_01_00(bool expansion) : TReport_A4D380_02_00(expansion)
{
  // The base constructor has already filled Ranges, so only the third pair, both bounds of the
  // type's leading byte, is replaced here.
  Ranges[4] = Ranges[5] = 0xA8;
}

// The choice does not depend on the expansion flag, unlike in the base class.
bool TReport_A8D381_01_00::ShowsAnalogInput(int number) const { return number == 1 || number == 2 || number == 9; }

namespace {

// The input section and the numbered events both take the count from this one element, so the
// marks on the inputs and the number of events agree.
int ReservedInputs(TReportPage& page)
{
  return TReportPage::NeedInt(TReportPage::Decoded(&page.Root, "configuration/General/VDigInCfg"),
                              "configuration/General/VDigInCfg");
}

// The rows of one transition of a digital input: its delay, then its actions or the reserved mark.
void WriteTransition(TReportPage& page, VZelXmlNode& input, VZelXmlNode* list, const char* key, const char* delay,
                     const char* ownList, bool reserved)
{
  page.RowBegin();
  page.Gap(2);
  page.Label(key);
  page.Label("DIN_DELAY");
  page.Value(page.N(&input, delay));
  page.RowEnd();
  if (!reserved) {
    WriteInputActions(page, list);
    return;
  }
  // The reserved mark is written whether or not the input's own list is enabled; the flag only
  // picks the cell's class. A missing list counts as disabled, which is also the case when the
  // list came from the special events.
  VZelXmlNode* own = page.Find(&input, ownList);
  const bool enabled = own && TReport::IsTrue(TReportPage::Attr(*own, "Enabled"));
  page.RowBegin();
  page.Gap(3);
  page.Line(std::string("      <td class=\"") + (enabled ? "param_name" : "param_name_inactive") +
            "\" colspan=\"2\">" + page.Grey("DIN_RESERVED") + "</td>");
  page.RowEnd();
}

// The value must be ready for HTML: callers escape any document text in it beforehand.
void TextRow(TReportPage& page, int gaps, const char* key, const std::string& value)
{
  page.RowBegin();
  page.Gap(gaps);
  page.Label(key);
  page.Value2(value);
  page.RowEnd();
}

std::string KindText(TReportPage& page, int kind, int hidden)
{
  std::string key;
  if (kind >= 0 && kind <= 4) key = std::string("AIN_KIND_").append(std::to_string(kind));
  else if (kind == 255) key = "AIN_KIND_FF";
  else return {};
  // A hidden value of 0 or more selects a variant of the text: kind 2 with hidden 1 gives
  // AIN_KIND_2_1, while -1 leaves AIN_KIND_2.
  if (hidden >= 0) key.append(1, '_').append(std::to_string(hidden));
  return page.T(key);
}

void WriteZones(TReportPage& page, VZelXmlNode& input, VZelXmlNode& zones, int decimals, const std::string& postfix)
{
  // Holds the number of the next state, so the result depends on states and transitions
  // alternating in document order.
  int zone = 1;
  for (int i = 0; i < zones.GetChildCount(); ++i) {
    VZelXmlNode& child = *zones.GetChild(i);
    const std::string name = child.GetUpperName();
    if (name == "STATE") {
      page.RowBegin();
      page.Gap(2);
      page.Cell("param_name", page.T("AIN_STATE") + " " + std::to_string(zone) + ":");
      page.Value2(page.A(&child, "Name"));
      page.RowEnd();
      ++zone;
    } else if (name == "TRANSITION") {
      // After the first state zone is 2, so the transition that follows has k = 1 and is labelled
      // 1->2 upward and 2->1 downward.
      const int k = zone - 1;
      const std::string up = std::to_string(k) + "->" + std::to_string(zone);
      const std::string down = std::to_string(zone) + "->" + std::to_string(k);
      for (bool upward : {true, false}) {
        page.RowBegin();
        page.Gap(2);
        page.Cell("param_name", page.T(upward ? "AIN_TRANS_UP" : "AIN_TRANS_DOWN") + " " + (upward ? up : down) + ":");
        page.Label(upward ? "AIN_TRANS_UP_LEVEL" : "AIN_TRANS_DOWN_LEVEL");
        page.Value(LevelText(&child, upward, decimals, postfix));
        page.RowEnd();
        page.RowBegin();
        page.Gap(3);
        page.Cell("param_name", page.T(upward ? "AIN_TRANS_UP_DELAY" : "AIN_TRANS_DOWN_DELAY") + " " +
                                    (upward ? up : down) + ":");
        page.Value(DelayText(page.Find(&child, upward ? "DelayLH" : "DelayHL")));
        page.RowEnd();
        // Action lists are numbered from 0 but states from 1, hence k - 1: the transition between
        // states 1 and 2 uses ActionsLH0 and ActionsHL0. A transition without a list shows only
        // its level and delay.
        if (VZelXmlNode* list = page.Find(&input, (upward ? "ActionsLH" : "ActionsHL") + std::to_string(k - 1)))
          WriteZoneActions(page, list);
      }
    }
  }
}

} // namespace

void WriteDigitalInputs(TReportPage& page, bool internalInputs, bool reservedInputs)
{
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"DIN_NAME", "Name"},
                                               {"DIN_STATE_L", "StateL"},
                                               {"DIN_STATE_H", "StateH"},
                                               {"DIN_SHOW_IN_STATE", "InStateMessage", TValue::Flag},
                                               {"DIN_NEGATE", "Negate", TValue::Flag}};
  // With reservedInputs false the count is not even looked up, so a configuration without that
  // element can still be reported, and no input is marked.
  const int reserved = reservedInputs ? ReservedInputs(page) : 0;
  VZelXmlNode& inputs = page.Need("configuration/DigitalInputs");
  VZelXmlNode* specials = page.Find(&page.Root, "configuration/SpecialEvents");
  page.Heading("CAPTION_DIN");
  // Looks at the children before any are filtered out, so a list whose inputs are all skipped gets
  // a heading but no empty mark.
  if (inputs.GetChildCount() == 0) page.EmptyList();
  for (int i = 0; i < inputs.GetChildCount(); ++i) {
    VZelXmlNode& input = *inputs.GetChild(i);
    const std::string kind = input.GetUpperName();
    if (kind != "DIGITALINPUT" && (kind != "SPECIALINPUT" || !internalInputs)) continue;
    const int n = TReportPage::IntOr(TReportPage::Attr(input, "name"), -1);
    const std::string label = TReportPage::Attr(input, "x-name", TReportPage::Attr(input, "name", "?"));
    VZelXmlNode* lh = page.Find(&input, "ActionsLH");
    VZelXmlNode* hl = page.Find(&input, "ActionsHL");
    if (kind == "SPECIALINPUT" && !lh && !hl) {
      // The internal inputs show the special events that stand for their transitions.
      const auto special = [&](const char* name) -> VZelXmlNode* {
        // The special events are optional until an internal input without lists of its own needs
        // one, so their absence is raised here and not at the start.
        if (!specials) throw std::runtime_error("special input without configuration/SpecialEvents");
        return page.Find(specials, name);
      };
      if (label == "PWW") {
        lh = special("PowerOn");
        hl = special("PowerOff");
      } else if (label == "PWB") {
        lh = special("BoxpwrOn");
        hl = special("BoxpwrOff");
      } else if (label == "BAT") {
        // Only the falling transition has a special event here; lh stays null and its rows are
        // left out.
        hl = special("LowBattery");
      }
    }
    // Reserved inputs are counted from 1: a count of 3 marks inputs 1 to 3 and leaves input 4 its
    // actions, and a count of 0 marks none.
    const bool isReserved = !(reserved < 1 || reserved < n);
    // The transitions follow the input's own rows.
    const auto transitions = [&](TReportPage& p, VZelXmlNode& item, size_t row, bool) {
      // The callback gets the index of the row, and only the last one, index 4 of the five, lets
      // the transitions through.
      if (row + 1 != std::size(rows)) return;
      if (lh) WriteTransition(p, item, lh, "DIN_LH", "TransitionTimeLH", "ActionsLH", isReserved);
      if (hl) WriteTransition(p, item, hl, "DIN_HL", "TransitionTimeHL", "ActionsHL", isReserved);
    };
    reportitems::WriteItem(page, input, {rows, 1, 2, true, true}, HtmlEscape(label), transitions);
  }
  page.Line("");
}

void WriteAnalogInputs(TReportPage& page, const TReport_A4D380_02_00& report)
{
  page.Heading("CAPTION_AIN");
  VZelXmlNode& inputs = page.Need("configuration/AnalogInputs");
  if (inputs.GetChildCount() == 0) page.EmptyList();
  // Indexed by the number of decimals, so 2 gives XXX.XX; a number outside 0 to 4 shows the
  // postfix alone.
  static const char* const patterns[] = {"XXXXX", "XXXX.X", "XXX.XX", "XX.XXX", "X.XXXX"};
  using reportitems::TValue;
  static constexpr reportitems::TRow rows[] = {{"AIN_NAME", "Name"},
                                               {"AIN_REMEMBER", "Remember", TValue::Flag},
                                               {"AIN_SHOWS_IN_STATE", "SendState", TValue::Flag},
                                               {"AIN_SHOWV_IN_STATE", "SendValue", TValue::Flag}};
  for (int i = 0; i < inputs.GetChildCount(); ++i) {
    VZelXmlNode& input = *inputs.GetChild(i);
    if (input.GetUpperName() != "ANALOGINPUT") continue;
    const int n = TReportPage::IntOr(TReportPage::Attr(input, "name"), 0);
    if (!report.ShowsAnalogInput(n)) continue;
    std::string label = TReportPage::Attr(input, "x-name");
    if (label.empty()) label = TReportPage::Attr(input, "name").empty() ? "?" : "A" + TReportPage::Attr(input, "name");
    VZelXmlNode* transformation = page.Find(&input, "TypeAndLin/Transformation");
    const int hidden = transformation ? TReportPage::IntOr(TReportPage::Attr(*transformation, "x-hidden"), -1) : -1;
    const int kind = TReportPage::IntOr(TReportPage::Decoded(&input, "TypeAndLin/Jumpers"), 0);
    const int decimals = TReportPage::IntOr(TReportPage::Decoded(&input, "ValueFormat/PointOfs"), 0);
    const std::string postfixText = TReportPage::Decoded(&input, "ValueFormat/Postfix");
    // The separating space belongs to the postfix, so an input without one gets no trailing space.
    const std::string postfix = postfixText.empty() ? std::string() : " " + HtmlEscape(postfixText);

    // The kind row, where the input has one, stands after the name.
    const auto kindRow = [&](TReportPage& p, VZelXmlNode&, size_t row, bool) {
      if (row != 0 || !report.ShowsKindRow(kind, hidden)) return;
      p.RowBegin();
      p.Gap();
      p.Label("AIN_KIND");
      if (kind == 255 || (kind >= 0 && kind <= 4)) p.Value2(KindText(p, kind, hidden));
      p.RowEnd();
    };
    page.ItemBegin();
    // Only the rows are written here, inside an item opened by hand, because the format, filter,
    // zones and transformation must join the same item before ItemEnd.
    reportitems::WriteRows(page, input, {rows, 2, 2, false, true}, HtmlEscape(label), kindRow);
    TextRow(page, 2, "AIN_FORMAT", (decimals >= 0 && decimals <= 4 ? patterns[decimals] : "") + postfix);
    if (page.Find(&input, "Filter")) {
      const std::string key = "AIN_FILTER_" + TReportPage::Decoded(&input, "Filter");
      const std::string text = page.Language.TranslateText(key);
      // A key no language knows comes back as itself, with the document's text in it: that is
      // document text, escaped whole.
      const std::string filter = text == key ? HtmlEscape(key) : TReportPage::LanguageHtml(text);
      // An empty translation suppresses the whole row.
      if (!filter.empty()) TextRow(page, 2, "AIN_FILTER", filter);
    }
    VZelXmlNode* zones = page.Find(&input, "StatesEvents");
    // Fewer than two children cannot hold a state together with a transition, so nothing is
    // written for them.
    if (zones && zones->GetChildCount() >= 2) WriteZones(page, input, *zones, decimals, postfix);
    if (transformation) {
      page.RowBegin();
      page.Gap(2);
      page.Cell("param_name", page.T("AIN_TRANSFORMATION"));
      page.Cell("param_name", "");
      page.Value("");
      page.RowEnd();
      for (int t = 0; t < transformation->GetChildCount(); ++t) {
        VZelXmlNode& point = *transformation->GetChild(t);
        if (point.GetUpperName() != "TRANS") continue;
        page.RowBegin();
        page.Gap(3);
        // The arrow is added after escaping, since its entity would otherwise be escaped too.
        page.Value(HtmlEscape(TReportPage::Attr(point, "x-orig")) + " -&gt;");
        page.Value(HtmlEscape(TReportPage::Attr(point, "x-fixed")));
        page.RowEnd();
      }
    }
    page.ItemEnd();
  }
  page.Line("");
}

void WriteNumberedEvents(TReportPage& page)
{
  // A count of 1 yields no events. From 32 on the shift would overflow an int, so the number of
  // events is capped at INT_MAX.
  const int reserved = ReservedInputs(page);
  // Reserved inputs address the events in binary: 2 inputs give 2 events, 3 give 4, 8 give 128.
  const int count = reserved < 2 ? 0 : reserved - 1 < 31 ? 1 << (reserved - 1) : INT_MAX;
  page.Heading("CAPTION_NUMBERED_EVENTS");
  page.FixedBegin();
  // The order of the list matters: the reserved inputs fill the first placeholder, the resulting
  // number of events the second.
  page.Row("NEV_COUNT", FillPlaceholders(page.T("NEV_COUNT_VALUE"), 'd', {std::to_string(reserved), std::to_string(count)}));
  page.FixedEnd();
  VZelXmlNode& events = page.Need("configuration/NumberedEvents");
  if (events.GetChildCount() == 0) page.EmptyList();
  for (int i = 0; i < events.GetChildCount(); ++i) {
    VZelXmlNode& event = *events.GetChild(i);
    if (event.GetUpperName() != "EVENT") continue;
    const std::string idText = TReportPage::Attr(event, "id", "-1");
    const int id = TReportPage::NeedInt(idText, "event id");
    if (id > count) continue;
    WriteNumberedEventItem(page, event);
  }
  page.Line("");
}
