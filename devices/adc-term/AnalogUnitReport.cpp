#include "devices/adc-term/AnalogUnitReport.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <vector>

namespace analogreport {

namespace {

void GapRowAnalog(TReportPage& page, int gaps, const std::string& key, const std::string& value)
{
  page.RowBegin();
  page.Gap(gaps);
  page.Label(key);
  page.Value(value);
  page.RowEnd();
}

// The users row after a message text, in the classes of that text's row.
void UsersRowAnalog(TReportPage& page, int gaps, bool active, const std::string& users)
{
  page.RowBegin();
  page.Gap(gaps);
  page.Cell(active ? "param_name" : "param_name_inactive", "&nbsp;&nbsp;" + page.T("EV_USERS") + ":");
  page.Cell(active ? "param_value" : "param_value_inactive", users);
  page.RowEnd();
}

// An integer attribute; false when it is absent or no integer.
bool IntAttributeAnalog(const VZelXmlNode& node, const std::string& name, int64_t& value)
{
  const std::string text = TReportPage::Attr(node, name);
  // IntOr gives its default only for a text that is no integer; two defaults tell that case apart.
  const int a = TReportPage::IntOr(text, 0), b = TReportPage::IntOr(text, 1);
  value = a;
  return a == b;
}

// The users of an item's event: item n (its "name", counted from 1) sends event
// first + step(n - 1) + offset. An item without such a number has no events ("?"), also where the
// sum would land on another item's event.
std::string ItemEventUsersAnalog(TReportPage& page, const VZelXmlNode& item, int first, int step, int offset)
{
  int64_t n = 0;
  if (!IntAttributeAnalog(item, "name", n) || n < 1) return "?";
  return EventUsers(page, first + step * (n - 1) + offset);
}

VZelXmlNode* ChildNamedAnalog(VZelXmlNode* node, const char* upperName)
{
  if (!node) return nullptr;
  for (int i = 0; i < node->GetChildCount(); ++i)
    if (node->GetChild(i)->GetUpperName() == upperName) return node->GetChild(i);
  return nullptr;
}

void FirstItemRowAnalog(TReportPage& page, const std::string& group, const std::string& key, const std::string& value)
{
  page.RowBegin();
  page.Group(group);
  page.Gap();
  page.Label(key);
  page.Value(value);
  page.RowEnd();
}

} // namespace

void General(TReportPage& page)
{
  olderreport::GeneralBegin(page);
  page.Row("GEN_POWER_SAVE_MODE", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/PowerSaveMode")));
  page.Row("GEN_AUTH_BY_PIN", page.YN(TReportPage::Decoded(&page.Root, "configuration/General/AuthenticationByPIN")));
  page.Row("GEN_VALIDITY_PERIOD", page.E("configuration/General/ValidityPeriod"));
  page.FixedEnd();
}

void Events(TReportPage& page, bool users)
{
  struct Message {
    const char* textElement;
    const char* textKey;
    int event;
  };
  struct Switch {
    const char* element;
    const char* key;
    Message messages[2];
  };
  // The switch-on/off texts belong to events 132/133, the power-up/down texts to 130/131.
  static const Switch switches[] = {
      {"SendSwitchReport",
       "EV_SEND_DEVICE_SWITCH",
       {{"MsgOnSwitchOn", "EV_TEXT_DEVICE_ON", 132}, {"MsgOnSwitchOff", "EV_TEXT_DEVICE_OFF", 133}}},
      {"SendPowerReport",
       "EV_SEND_DEVICE_POWER",
       {{"MsgOnPowerUp", "EV_TEXT_MAIN_POWER_ON", 130}, {"MsgOnPowerDown", "EV_TEXT_MAIN_POWER_OFF", 131}}},
  };
  page.Heading("CAPTION_EVENTS");
  page.FixedBegin();
  VZelXmlNode* general = page.Find(&page.Root, "configuration/General");
  VZelXmlNode* texts = page.Find(general, "InitStrings");
  const int gaps = users ? 0 : 1;
  for (const Switch& s : switches) {
    const std::string on = TReportPage::Decoded(general, s.element);
    GapRowAnalog(page, gaps, s.key, page.YN(on));
    const bool active = TReport::IsTrue(on);
    for (const Message& m : s.messages) {
      WriteConditionalRow(page, m.textKey, page.E(texts, m.textElement), active, gaps);
      if (users) UsersRowAnalog(page, 0, active, EventUsers(page, m.event));
    }
  }
  page.FixedEnd();
}

void DigitalInputs(TReportPage& page, bool users)
{
  if (!users) {
    olderreport::DigitalInputs(page);
    return;
  }
  // Input n sends event 2(n - 1) on L->H and 2(n - 1) + 1 on H->L.
  olderreport::DigitalInputs(page, false, [](TReportPage& p, VZelXmlNode& item, bool lh, bool active) {
    UsersRowAnalog(p, 2, active, ItemEventUsersAnalog(p, item, 0, 2, lh ? 0 : 1));
  });
}

void DigitalOutputs(TReportPage& page)
{
  page.Heading("CAPTION_DOUT");
  VZelXmlNode& list = page.Need("configuration/DigitalOutputs");
  if (list.GetChildCount() > 1) olderreport::DigitalOutputItems(page, list, true, true);
  else page.EmptyList();
  page.Line("");
}

void AnalogInputs(TReportPage& page, bool users)
{
  struct Transition {
    const char* sendElement;
    const char* textElement;
    const char* sendKey;
    const char* textKey;
    int event; // input n's event is 64 + 4(n - 1) + this
  };
  static const Transition transitions[] = {
      {"SendOnTransitionLM", "TextOnTransitionLM", "AIN_SEND_LM", "AIN_TEXT_LM", 0},
      {"SendOnTransitionML", "TextOnTransitionML", "AIN_SEND_ML", "AIN_TEXT_ML", 3},
      {"SendOnTransitionMH", "TextOnTransitionMH", "AIN_SEND_MH", "AIN_TEXT_MH", 1},
      {"SendOnTransitionHM", "TextOnTransitionHM", "AIN_SEND_HM", "AIN_TEXT_HM", 2},
  };
  page.Heading("CAPTION_AIN");
  VZelXmlNode& list = page.Need("configuration/AnalogInputs");
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    page.ItemBegin();
    FirstItemRowAnalog(page, HtmlEscape(TReportPage::Attr(*item, "name", "?")), "AIN_NAME", page.E(item, "Name"));
    GapRowAnalog(page, 1, "AIN_STATE_L", page.E(item, "StateL"));
    GapRowAnalog(page, 2, "AIN_STATE_M", page.E(item, "StateM"));
    GapRowAnalog(page, 2, "AIN_STATE_H", page.E(item, "StateH"));
    GapRowAnalog(page, 2, "AIN_LEVEL_CL1", page.E(item, "Level1"));
    GapRowAnalog(page, 2, "AIN_HYST_CL1", page.E(item, "Hyst1"));
    GapRowAnalog(page, 2, "AIN_LEVEL_CL2", page.E(item, "Level2"));
    GapRowAnalog(page, 2, "AIN_HYST_CL2", page.E(item, "Hyst2"));
    for (const Transition& t : transitions) {
      const std::string send = TReportPage::Decoded(item, t.sendElement);
      GapRowAnalog(page, 2, t.sendKey, page.YN(send));
      const bool active = TReport::IsTrue(send);
      WriteConditionalRow(page, t.textKey, page.E(item, t.textElement), active, 2);
      if (users) UsersRowAnalog(page, 2, active, ItemEventUsersAnalog(page, *item, 64, 4, t.event));
    }
    GapRowAnalog(page, 2, "AIN_NEGATE", page.YN(TReportPage::Decoded(item, "Negate")));
    // Word-level inputs store the two mentions under other names.
    const char* value = ChildNamedAnalog(item, "INSTATEMESSAGE") ? "InStateMessage" : "ValueInState";
    const char* state = ChildNamedAnalog(item, "INSTATEMESSAGESTATE") ? "InStateMessageState" : "MentionInState";
    GapRowAnalog(page, 2, "AIN_SHOW_IN_STATE_VALUE", page.YN(TReportPage::Decoded(item, value)));
    GapRowAnalog(page, 2, "AIN_SHOW_IN_STATE_STATE", page.YN(TReportPage::Decoded(item, state)));
    page.ItemEnd(true);
  }
  if (list.GetChildCount() == 0) page.EmptyList();
  page.Line("");
}

void Counters(TReportPage& page)
{
  page.Heading("CAPTION_CNT");
  VZelXmlNode& list = page.Need("configuration/Counters");
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    page.ItemBegin();
    FirstItemRowAnalog(page, HtmlEscape(TReportPage::Attr(*item, "name", "?")), "CNT_NAME", page.E(item, "Name"));
    GapRowAnalog(page, 1, "CNT_SHOW_IN_STATE", page.YN(TReportPage::Decoded(item, "InStateMessage")));
    page.ItemEnd(true);
  }
  if (list.GetChildCount() == 0) page.EmptyList();
  page.Line("");
}

void UserAccounts(TReportPage& page)
{
  page.Heading("CAPTION_USERS");
  VZelXmlNode& list = page.Need("configuration/GlobalUserList");
  // One user is a list too: the table of a first configuration often holds just one.
  bool any = false;
  for (int i = 0; i < list.GetChildCount(); ++i) {
    VZelXmlNode* item = list.GetChild(i);
    if (item->GetUpperName() != "USER") continue;
    any = true;
    int64_t id = 0;
    const std::string number = IntAttributeAnalog(*item, "globalid", id) ? std::to_string(id + 1) : "?";
    page.ItemBegin();
    FirstItemRowAnalog(page, number, "US_NAME", page.E(item, "name"));
    GapRowAnalog(page, 1, "US_PHONE", page.E(item, "phone"));
    GapRowAnalog(page, 2, "US_PREFIX", page.E(item, "prefix"));
    GapRowAnalog(page, 2, "US_CODE", page.Secret(item, "code"));
    page.ItemEnd();
  }
  if (!any) page.EmptyList();
  page.Line("");
}

std::string EventUsers(TReportPage& page, int64_t e)
{
  if (e < 0 || e > 255) return "?";
  VZelXmlNode* events = page.Find(&page.Root, "configuration/Events");
  VZelXmlNode* users = nullptr;
  for (int i = 0; events && i < events->GetChildCount(); ++i) {
    VZelXmlNode* event = events->GetChild(i);
    int64_t id = 0;
    if (event->GetUpperName() != "EVENT" || !IntAttributeAnalog(*event, "id", id) || id != e) continue;
    users = ChildNamedAnalog(event, "USERLIST");
    break;
  }
  std::string names;
  for (int i = 0; users && i < users->GetChildCount(); ++i) {
    VZelXmlNode* user = users->GetChild(i);
    int64_t u = 0;
    if (user->GetUpperName() != "USER" || !IntAttributeAnalog(*user, "globalid", u)) continue;
    if (!names.empty()) names += ", ";
    names += GlobalUserName(page, u);
  }
  return names.empty() ? page.T("_NO_ITEMS") : names;
}

std::string GlobalUserName(TReportPage& page, int64_t u)
{
  VZelXmlNode* table = page.Find(&page.Root, "configuration/GlobalUserList");
  for (int i = 0; table && i < table->GetChildCount(); ++i) {
    VZelXmlNode* user = table->GetChild(i);
    int64_t id = 0;
    if (user->GetUpperName() != "USER" || !IntAttributeAnalog(*user, "globalid", id) || id != u) continue;
    std::string text = TReportPage::Decoded(user, "name");
    if (text.empty()) text = TReportPage::Decoded(user, "phone");
    return text.empty() ? "?" : HtmlEscape(text);
  }
  return "?";
}

} // namespace analogreport
