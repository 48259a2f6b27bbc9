#include "devices/adc-term/AnalogUnitReport.h"

#include "devices/legacy/TReport_01DA01_01_10.h"
#include "foundation/XmlUtils.h"
#include "reports/ReportItems.h"
#include "reports/ReportPage.h"
#include "reports/ReportSections.h"

#include <string_view>
#include <utility>
#include <vector>

namespace analogreport {

namespace {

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

} // namespace

void General(TReportPage& page)
{
  static constexpr reportitems::TRow validity[] = {{"GEN_VALIDITY_PERIOD", "configuration/General/ValidityPeriod"}};
  olderreport::GeneralBegin(page, olderreport::kPowerSaveAndPinRows);
  reportitems::WriteFixedRows(page, validity);
  page.FixedEnd();
}

void Events(TReportPage& page, bool users)
{
  static constexpr reportitems::TSwitchRow switches[] = {
      {"SendSwitchReport", "EV_SEND_DEVICE_SWITCH", "MsgOnSwitchOn", "EV_TEXT_DEVICE_ON", "MsgOnSwitchOff",
       "EV_TEXT_DEVICE_OFF"},
      {"SendPowerReport", "EV_SEND_DEVICE_POWER", "MsgOnPowerUp", "EV_TEXT_MAIN_POWER_ON", "MsgOnPowerDown",
       "EV_TEXT_MAIN_POWER_OFF"},
  };
  // The texts in order belong to events 132, 133 (switch on/off) and 130, 131 (power up/down).
  static constexpr int events[] = {132, 133, 130, 131};
  reportitems::TAfterRow after;
  if (users)
    after = [](TReportPage& p, VZelXmlNode&, size_t text, bool active) {
      UsersRowAnalog(p, 0, active, EventUsers(p, events[text]));
    };
  page.Heading("CAPTION_EVENTS");
  page.FixedBegin();
  VZelXmlNode* general = page.Find(&page.Root, "configuration/General");
  reportitems::WriteSwitchRows(page, general, page.Find(general, "InitStrings"), switches, users ? 0 : 1, after);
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

void DigitalOutputs(TReportPage& page) { olderreport::DigitalOutputs(page, true, true); }

void AnalogInputs(TReportPage& page, bool users)
{
  using reportitems::TValue;
  // Input n's transition event is 64 + 4(n - 1) + the row's offset.
  static constexpr std::pair<const char*, int> events[] = {
      {"AIN_TEXT_LM", 0}, {"AIN_TEXT_ML", 3}, {"AIN_TEXT_MH", 1}, {"AIN_TEXT_HM", 2}};
  static constexpr reportitems::TRow rows[] = {
      {"AIN_NAME", "Name"},
      {"AIN_STATE_L", "StateL"},
      {"AIN_STATE_M", "StateM"},
      {"AIN_STATE_H", "StateH"},
      {"AIN_LEVEL_CL1", "Level1"},
      {"AIN_HYST_CL1", "Hyst1"},
      {"AIN_LEVEL_CL2", "Level2"},
      {"AIN_HYST_CL2", "Hyst2"},
      {"AIN_SEND_LM", "SendOnTransitionLM", TValue::Flag},
      {"AIN_TEXT_LM", "TextOnTransitionLM", TValue::Conditional},
      {"AIN_SEND_ML", "SendOnTransitionML", TValue::Flag},
      {"AIN_TEXT_ML", "TextOnTransitionML", TValue::Conditional},
      {"AIN_SEND_MH", "SendOnTransitionMH", TValue::Flag},
      {"AIN_TEXT_MH", "TextOnTransitionMH", TValue::Conditional},
      {"AIN_SEND_HM", "SendOnTransitionHM", TValue::Flag},
      {"AIN_TEXT_HM", "TextOnTransitionHM", TValue::Conditional},
      {"AIN_NEGATE", "Negate", TValue::Flag},
      // Word-level inputs store the two mentions under other names.
      {"AIN_SHOW_IN_STATE_VALUE", "ValueInState", TValue::Flag, "InStateMessage"},
      {"AIN_SHOW_IN_STATE_STATE", "MentionInState", TValue::Flag, "InStateMessageState"},
  };
  reportitems::TAfterRow after;
  if (users)
    after = [](TReportPage& p, VZelXmlNode& item, size_t row, bool active) {
      for (const auto& [key, offset] : events)
        if (std::string_view(rows[row].key) == key)
          UsersRowAnalog(p, 2, active, ItemEventUsersAnalog(p, item, 64, 4, offset));
    };
  reportitems::WriteListSection(page, "CAPTION_AIN", "configuration/AnalogInputs", nullptr, {rows, 1, 2, true}, {},
                                after);
}

void Counters(TReportPage& page)
{
  static constexpr reportitems::TRow rows[] = {
      {"CNT_NAME", "Name"}, {"CNT_SHOW_IN_STATE", "InStateMessage", reportitems::TValue::Flag}};
  reportitems::WriteListSection(page, "CAPTION_CNT", "configuration/Counters", nullptr, {rows, 1, 2, true});
}

void UserAccounts(TReportPage& page)
{
  static constexpr reportitems::TRow rows[] = {{"US_NAME", "name"},
                                               {"US_PHONE", "phone"},
                                               {"US_PREFIX", "prefix"},
                                               {"US_CODE", "code", reportitems::TValue::Secret}};
  // One user is a list too: the table of a first configuration often holds just one.
  const auto number = [](VZelXmlNode& item) {
    int64_t id = 0;
    return IntAttributeAnalog(item, "globalid", id) ? std::to_string(id + 1) : std::string("?");
  };
  reportitems::WriteListSection(page, "CAPTION_USERS", "configuration/GlobalUserList", "USER", {rows}, number);
}

void Write(TReportPage& page, bool users)
{
  WriteOpening(page);
  General(page);
  Events(page, users);
  DigitalInputs(page, users);
  DigitalOutputs(page);
  AnalogInputs(page, users);
  Counters(page);
  // The configurations with user lists keep their users in the accounts, the others in a phone book.
  if (users) UserAccounts(page);
  else WritePhoneBook(page, "configuration/PhoneNumbers", "User");
  WriteFooter(page);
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
