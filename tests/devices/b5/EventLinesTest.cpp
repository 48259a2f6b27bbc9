// An event the list of what an import did not carry names is the one the page shows by that name: a
// numbered event's file id is one more than the page's number, the B5 version 3's first event is the
// call, and a special event goes by its page's words in every language.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "NewerFrameLogs.h"
#include "devices/a-series/A4Rig.h"
#include "devices/a-series/KX6Rig.h"
#include "devices/legacy/KX6v1Rig.h"

#include "controller/NotCarried.h"
#include "controller/RowsShown.h"
#include "foundation/LanguageLines.h"
#include "foundation/XmlUtils.h"

#include <QFile>

#include <cctype>
#include <map>

namespace kxtest {
namespace {

class EventRig : public NewerFrameLogs, public OlderFrameLogHolder, public DeviceRig {
public:
  EventRig()
      : DeviceRig({A4ModuleClassWithFakeFrame(aSeries), KX6ModuleClassWithFakeFrame(kx6),
                   B5ModuleClassWithFakeFrame(b5), B5v3ModuleClass(b5v3), KX6v1ModuleClass(Fake())})
  {
    // The page's captions and the list's own words, apart.
    window.language.texts = {{"HintVDigInActions", "Numbered event %1"},
                             {"HintVDigInAction0", "Call to the device"},
                             {"NotCarriedNumberedEvent", "NUMBERED %1"},
                             {"NotCarriedRecipient", "RECIPIENT %1"}};
  }
  std::vector<std::string> NotCarried() const
  {
    std::vector<std::string> lines;
    for (const TLoadProblem& p : controller->LoadProblems())
      if (p.kind == TLoadProblem::lpNotCarried) lines.push_back(p.where);
    return lines;
  }
};

struct EventLinesCase {
  const char* label;
  uint32_t type;
  int major, minor;
  const char* options;
  std::string line;  // what the list says of the held events with the file's ids 1 and 24
};

void PrintTo(const EventLinesCase& c, std::ostream* os) { *os << c.label; }

class EventLines : public ::testing::TestWithParam<EventLinesCase> {};

// A held configuration whose numbered events with the file's ids 1 and 24 send an SMS to a user the
// imported older file does not know: the import replaces the events' actions and names the user
// with the events as the held device's page shows them.
TEST_P(EventLines, AnEventIsNamedAsItsPageShowsIt)
{
  const EventLinesCase& c = GetParam();
  EventRig rig;
  ASSERT_EQ(rig.controller->Createeep(c.type, c.options, c.major, c.minor, CreateeepNew, nullptr), CreateeepGoOn);
  std::unique_ptr<VZelXmlNode> held = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t at = 0;
  ASSERT_TRUE(held->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, at)) << error;
  VZelXmlNode* users = held->FindPath("configuration/UserList", false);
  ASSERT_NE(users, nullptr);
  users->Clear(false);
  VZelXmlNode* user = users->AddChild("User");
  for (const auto& [name, value] : {std::pair{"id", "0"}, {"name", "Held Zero"}, {"phone", "+420601111000"}, {"code", "4000"}})
    user->SetAttribute(name, value, true);
  VZelXmlNode* events = held->FindPath("configuration/NumberedEvents", false);
  ASSERT_NE(events, nullptr);
  for (const char* id : {"1", "24"}) {
    VZelXmlNode* event = events->SelectChild(std::string("Event[id=") + id + "]");
    ASSERT_NE(event, nullptr) << id;
    event->Clear(false);
    event->SetAttribute("Enabled", "1", true);
    VZelXmlNode* sms = event->AddChild("SMS");
    sms->AddChild("User")->SetAttribute("id", "0", true);
    sms->AddChild("Text")->SetText("HELD");
  }
  ASSERT_TRUE(rig.LoadXml(held->SaveToString()));
  const std::string older = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap>
  <information><Device>A0-D3-02</Device><Version>1.0</Version></information>
  <configuration>
    <Phones><Phone name="Other"><Phone>+420602222000</Phone></Phone></Phones>
  </configuration>
</EEPROMmap>
)";
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(older));
  ASSERT_TRUE(rig.controller->LoadImported());
  EXPECT_EQ(rig.NotCarried(), std::vector<std::string>{c.line});
}

const EventLinesCase kEventLinesCases[] = {
    {"A4D380", 0xA4D380, 2, 0, "", "RECIPIENT Held Zero: Numbered event 0, Numbered event 23"},
    {"KX6v2", 0xA0D302, 2, 0, "", "RECIPIENT Held Zero: Numbered event 0, Numbered event 23"},
    {"B5v201", 0xB512F0, 2, 1, "-A", "RECIPIENT Held Zero: Numbered event 0, Numbered event 23"},
    // Version 3's event 0 is the call to the device.
    {"B5v300", 0xB512F0, 3, 0, "-A", "RECIPIENT Held Zero: Call to the device, Numbered event 23"},
};

// The texts of a language file's sections "Texts" and "EEPROM", by key.
std::map<std::string, std::string> EventLinesTexts(const char* file)
{
  QFile lng(QString::fromLatin1(file));
  EXPECT_TRUE(lng.open(QIODevice::ReadOnly)) << file;
  const VZelLanguageLines language(lng.readAll().toStdString());
  std::map<std::string, std::string> texts;
  std::string section;
  for (const std::string& line : language.Lines()) {
    if (line.rfind('[', 0) == 0) section = line.substr(1, line.find(']') - 1);
    const size_t eq = line.find("=\"");
    if ((section == "Texts" || section == "EEPROM") && eq != std::string::npos && line.back() == '"')
      texts[line.substr(0, eq)] = line.substr(eq + 2, line.size() - eq - 3);
  }
  return texts;
}

// Each special event of the type's configuration, told not carried, by its page's caption ("Low
// credit" as "Event: low credit"; "BOX power failure" keeps its capitals), in each language.
TEST_P(EventLines, ASpecialEventIsNamedAsItsPageShowsIt)
{
  const EventLinesCase& c = GetParam();
  for (const char* file : {":/lang/Czech.lng", ":/lang/English.lng", ":/lang/Swedish.lng"}) {
    SCOPED_TRACE(file);
    EventRig rig;
    rig.window.language.texts = EventLinesTexts(file);
    ASSERT_EQ(rig.controller->Createeep(c.type, c.options, c.major, c.minor, CreateeepNew, nullptr), CreateeepGoOn);
    const auto* rows = dynamic_cast<const IRowsShown*>(rig.controller->CurrentModule());
    VZelXmlNode* events = rig.controller->GetXml().FindPath("configuration/SpecialEvents", false);
    ASSERT_TRUE(rows && events);
    ASSERT_GT(events->GetChildCount(), 0);
    for (int i = 0; i < events->GetChildCount(); ++i) {
      const std::string path = "configuration/SpecialEvents/" + events->GetChild(i)->GetName();
      std::string page, item, column;
      ASSERT_TRUE(rows->RowShown(path, page, item, column)) << path;
      // Lower-cased after "Event: " unless the word is all capitals.
      if (page.size() > 1 && std::isupper(uint8_t(page[0])) && !std::isupper(uint8_t(page[1])))
        page[0] = char(std::tolower(uint8_t(page[0])));
      std::string expected = rig.window.language.texts["NotCarriedEvent"];
      ASSERT_NE(expected.find("%1"), std::string::npos) << expected;
      expected.replace(expected.find("%1"), 2, page);
      EXPECT_EQ(NotCarriedLines(rig.controller->GetXml(), nullptr, {path}, &VUniModule::Text),
                std::vector<std::string>{expected});
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Held, EventLines, ::testing::ValuesIn(kEventLinesCases),
                         [](const ::testing::TestParamInfo<EventLinesCase>& info) { return std::string(info.param.label); });

} // namespace
} // namespace kxtest
