// What a file gives inside a list it replaces whole (a user table, a phone list, an event's users and
// actions) and that has no place there is told as an element of the configuration without a match is:
// an unattended write ends with 2 before it connects, its line naming the place as the page does. An
// event's "Enabled" takes what the writer writes and nothing else; an attribute given twice and a
// damaged tag end the write the same way.
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"

#include "controller/ui/AppServices.h"
#include "devices/ui/DeviceFrames.h"

#include "foundation/XmlUtils.h"
#include "support/DevsimPty.h"
#include "DocumentPlace.h"
#include "support/UnattendedWrite.h"

#include <QFile>
#include <QTemporaryDir>

#include <cstring>

#include "controller/VUniModule.h"

namespace kxtest {
namespace unplaced {
namespace {

std::vector<ModuleClass> ProgramModules()
{
  static AppServices services;
  return DeviceModuleClasses(ProgramDeviceFrames(services));
}

struct UnplacedRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* simulator;  // kx-devsim's --type
  const char* version;    // and --version
  const char* path;       // the list's item (made when missing, keyed as its last step says)
  const char* attribute;  // added to it as written, e.g. Bogus="x"
  const char* element;    // added into it as written, e.g. <CallPulse>1</CallPulse>
  std::vector<const char*> said;  // what the line on standard error says of each
};

void PrintTo(const UnplacedRow& r, std::ostream* out) { *out << r.name; }

// A new configuration of the row's type whose list item holds the row's attribute and element, with a
// user named "Jan Novak" where the item is a user of a table.
std::string DocumentWith(const UnplacedRow& r)
{
  DeviceRig rig(ProgramModules());
  EXPECT_EQ(rig.New(r.type, r.major, r.minor), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  VZelXmlNode* e = ElementAt(root, r.path);
  const std::string path = r.path;
  if (path.find("/UserList/User[id=") != std::string::npos && e->GetAttribute("phone").empty()) {
    e->SetAttribute("name", "Jan Novak", true);
    e->SetAttribute("phone", "+420777000111", true);
    e->SetAttribute("code", "5555", true);
  }
  if (path.find("GlobalUserList/User[") != std::string::npos) {
    e->SetAttribute("globalID", "0", true);
    for (const auto& [name, text] : {std::pair{"Name", "Jan Novak"}, {"Phone", "+420777000111"}, {"Code", "5555"}})
      ElementAt(*e, name)->SetText(text);
  }
  std::string xml = root.SaveToString();
  // The item's start tag as the writer gave it, with the row's additions.
  const std::string tag = "<" + e->StartTag();
  const size_t at = xml.find(tag);
  EXPECT_NE(at, std::string::npos) << tag;
  if (at == std::string::npos) return xml;
  size_t end = at + tag.size();
  if (*r.attribute) xml.insert(end, std::string(" ") + r.attribute), end += std::strlen(r.attribute) + 1;
  if (*r.element) {
    if (xml.compare(end, 2, "/>") == 0) xml.replace(end, 2, std::string(">") + r.element + "</" + e->GetName() + ">");
    else xml.insert(end + 1, r.element);
  }
  return xml;
}

// Refused before the device is connected: 2, the line, and the device holds what it held.
void ExpectRefusedUnwritten(const QStringList& simulator, const UnattendedWrite& run)
{
  const std::string errors = run.errors.toStdString();
  EXPECT_EQ(run.exitCode, ExitFailure) << errors;
  EXPECT_FALSE(run.memory.isEmpty());
  EXPECT_EQ(run.memory, UntouchedMemory(simulator));
}

class UnplacedItems : public ::testing::TestWithParam<UnplacedRow> {};

TEST_P(UnplacedItems, EndTheWriteUnwrittenNamingEach)
{
  const UnplacedRow& r = GetParam();
  const std::string xml = DocumentWith(r);
  const QStringList simulator{"--type", r.simulator, "--version", r.version};
  const UnattendedWrite run = WriteUnattended(simulator, xml, "unplaced.xml", "en_US.UTF-8");
  const std::string errors = run.errors.toStdString();
  ExpectRefusedUnwritten(simulator, run);
  EXPECT_NE(errors.find("Nothing was written to the device."), std::string::npos) << errors;
  for (const char* said : r.said) EXPECT_NE(errors.find(said), std::string::npos) << said << "\n" << errors;
}

constexpr uint32_t A4 = 0xA4D380, A0 = 0xA0D302, Adc19 = 0x19D382, Term30 = 0x30D382, Term33 = 0x33D382,
                   A2 = 0xA2D380, Ostrel23 = 0x23D382, Tr08 = 0x08D302, Kx2 = 0x01DA02, Kx4 = 0x03D302;

INSTANTIATE_TEST_SUITE_P(
    Table, UnplacedItems,
    ::testing::Values(
        // The user tables: as the Users page names the user.
        UnplacedRow{"A4UserTable", A4, 2, 0, "A4-D3-80", "2.00", "configuration/UserList/User[id=0]", "Bogus=\"x\"",
                    "<CallPulse>1</CallPulse>",
                    {"User Jan Novak, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "User Jan Novak, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used"}},
        UnplacedRow{"A0UserTable", A0, 3, 0, "A0-D3-02", "3.00", "configuration/UserList/User[id=0]", "Bogus=\"x\"",
                    "<CallPulse>1</CallPulse>", {"Bogus\xE2\x80\x9D: not used", "CallPulse\xE2\x80\x9D: not used"}},
        // The analog units and terminals of version 2, the A2 and the older units keep their users as
        // phone rows, merged: named by the row and the column as the page shows them (the 30-D3-82's
        // file counts its rows from T0, its page from T1; the 01-DA's both from T0). An accept given
        // twice is its column's.
        UnplacedRow{"Adc19PhoneRow", Adc19, 2, 0, "19-D3-82", "2.00", "configuration/PhoneNumbers/User[name=T1]",
                    "prozvoneni=\"$01\" Bogus=\"x\"", "<CallPulse>1</CallPulse><AcceptSMSFrom>1</AcceptSMSFrom>",
                    {"Phone T1, \xE2\x80\x9Cprozvoneni\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                     "Phone T1, column \xE2\x80\x9C" "Commands\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"Ostrel23PhoneRow", Ostrel23, 2, 0, "23-D3-82", "2.00", "configuration/PhoneNumbers/User[name=T2]",
                    "Bogus=\"x\"", "<SendEventsTo>True</SendEventsTo>",
                    {"Phone T2, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T2, column \xE2\x80\x9C" "Send the state\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"A0v1PhoneRow", A0, 1, 0, "A0-D3-02", "1.00", "configuration/Phones/Phone[name=T3]", "Bogus=\"x\"",
                    "<AcceptSMSFrom>True</AcceptSMSFrom>",
                    {"Phone T3, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T3, column \xE2\x80\x9C" "Accept SMS\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"Term33PhoneRow", Term33, 3, 0, "33-D3-82", "3.00", "configuration/PhoneNumbers/User[name=T1]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse><AcceptSMSFrom>1</AcceptSMSFrom>",
                    {"Phone T1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                     "Phone T1, column \xE2\x80\x9C" "Accept commands\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"A2PhoneRow", A2, 1, 40, "A2-D3-80", "1.40", "configuration/PhoneNumbers/User[name=T8]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"Phone T8, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T8, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used"}},
        UnplacedRow{"Term30PhoneRow", Term30, 1, 0, "30-D3-82", "1.00", "configuration/PhoneNumbers/User[name=T0]",
                    "prozvoneni=\"$01\" Bogus=\"x\"", "<CallPulse>1</CallPulse><SendEventsTo>True</SendEventsTo>",
                    {"Phone T1, \xE2\x80\x9Cprozvoneni\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                     "Phone T1, column \xE2\x80\x9C" "Events\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"Kx2PhoneRow", Kx2, 2, 0, "01-DA-02", "2.00", "configuration/Phones/Phone[name=T0]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse><Prefix>A</Prefix>",
                    {"Phone T0, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T0, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                     "Phone T0, column \xE2\x80\x9CMessage prefix\xE2\x80\x9D: given a second time"}},
        UnplacedRow{"Kx4PhoneRow", Kx4, 1, 5, "03-D3-02", "1.05", "configuration/Phones/Phone[name=T1]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse><Phone>+420601</Phone>",
                    {"Phone T1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Phone T1, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                     "Phone T1, column \xE2\x80\x9CPhone number\xE2\x80\x9D: given a second time"}},
        // The phone lists of the 08-D3-02: named by the list's window; another element is no number.
        UnplacedRow{"Tr08PhoneList", Tr08, 7, 0, "08-D3-02", "7.00",
                    "configuration/DigitalInputs/DigitalInput[name=1]/Phones", "Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"List for digital input 1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "List for digital input 1, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used"}},
        // The A series' actions and their users, and its lists of users: named by the list's caption
        // (the numbered events count from 0 on the page, from 1 in the file).
        UnplacedRow{"A4Event", A4, 2, 0, "A4-D3-80", "2.00", "configuration/NumberedEvents/Event[id=1]", "Bogus=\"x\"",
                    "<SMS Bogus=\"y\"><User id=\"0\" Extra=\"z\"/><Text>Hi</Text><Tones>1</Tones></SMS>",
                    {"Numbered event 0, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Numbered event 0, \xE2\x80\x9C" "SMS/@Bogus\xE2\x80\x9D: not used",
                     "Numbered event 0, \xE2\x80\x9C" "SMS/User/@Extra\xE2\x80\x9D: not used",
                     "Numbered event 0, \xE2\x80\x9C" "SMS/Tones\xE2\x80\x9D: not used"}},
        UnplacedRow{"A4NotifiedUsers", A4, 2, 0, "A4-D3-80", "2.00", "configuration/UserLists/UsersNotify",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"Send copies of STATUS, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                     "Send copies of STATUS, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used"}}),
    [](const auto& info) { return std::string(info.param.name); });

// An analog unit of version 3 keeps its users in a table, each event its users as a list: what they give
// without a place is named by the user as the Users page names them, and by the event.
TEST(UnplacedItemsOfAnAnalogUnit, NameTheUserAsThePageDoesAndTheEventsList)
{
  QFile fixture(QString::fromStdString(AnalogUnitFixturesDir()) + "/19D382-v3.xml");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  std::string xml = fixture.readAll().toStdString();
  const std::pair<std::string, std::string> edits[] = {
      {"<User globalID=\"0\">", "<User globalID=\"0\" prozvoneni=\"$01\" Bogus=\"x\"><CallPulse>1</CallPulse>"},
      {"<Event id=\"0\"><UserList>", "<Event id=\"0\"><UserList Bogus=\"y\"><Other/>"},
      {"<User globalID=\"1\"/>", "<User globalID=\"1\" Extra=\"z\"/>"}};
  for (const auto& [from, to] : edits) {
    const size_t at = xml.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    xml.replace(at, from.size(), to);
  }
  const QStringList simulator{"--type", "19-D3-82", "--version", "3.00"};
  const UnattendedWrite run = WriteUnattended(simulator, xml, "users.xml", "en_US.UTF-8");
  const std::string errors = run.errors.toStdString();
  ExpectRefusedUnwritten(simulator, run);
  EXPECT_NE(errors.find("Nothing was written to the device."), std::string::npos) << errors;
  for (const char* said : {"User Alice & Bob, \xE2\x80\x9Cprozvoneni\xE2\x80\x9D: not used",
                           "User Alice & Bob, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                           "User Alice & Bob, \xE2\x80\x9C" "CallPulse\xE2\x80\x9D: not used",
                           "Users for the L->H change of digital input 1, \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used",
                           "Users for the L->H change of digital input 1, \xE2\x80\x9COther\xE2\x80\x9D: not used",
                           "Users for the L->H change of digital input 2, \xE2\x80\x9CUser/@Extra\xE2\x80\x9D: not used"})
    EXPECT_NE(errors.find(said), std::string::npos) << said << "\n" << errors;
}

// Two users of one name and one phone are told apart by their places in the table, in the A series'
// table and in the analog units'.
TEST(UnplacedItemsOfTwinUsers, NameEachByItsPlace)
{
  DeviceRig rig(ProgramModules());
  ASSERT_EQ(rig.New(A4, 2, 0), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  for (const char* path : {"configuration/UserList/User[id=0]", "configuration/UserList/User[id=1]"}) {
    VZelXmlNode* user = ElementAt(root, path);
    for (const auto& [name, value] :
         {std::pair{"name", "Jan Novak"}, {"phone", "+420777000111"}, {"code", "5555"}, {"Bogus", "x"}})
      user->SetAttribute(name, value, true);
  }
  QFile fixture(QString::fromStdString(AnalogUnitFixturesDir()) + "/19D382-v3.xml");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  std::string analog = fixture.readAll().toStdString();
  for (const char* id : {"0", "1"}) {
    const std::string from = std::string("<User globalID=\"") + id + "\">";
    const size_t at = analog.find(from), end = analog.find("</User>", at);
    ASSERT_NE(end, std::string::npos) << from;
    analog.replace(at, end - at, std::string("<User globalID=\"") + id + "\" Bogus=\"x\"><Name>Alice &amp; Bob</Name>" +
                                     "<Phone>+420601000001</Phone><Prefix></Prefix><Code>1234</Code>");
  }
  const struct {
    QStringList simulator;
    std::string xml;
    std::string user;
  } cases[] = {{{"--type", "A4-D3-80", "--version", "2.00"}, root.SaveToString(), "Jan Novak (+420777000111)"},
               {{"--type", "19-D3-82", "--version", "3.00"}, analog, "Alice & Bob (+420601000001)"}};
  for (const auto& c : cases) {
    const UnattendedWrite run = WriteUnattended(c.simulator, c.xml, "twins.xml", "en_US.UTF-8");
    const std::string errors = run.errors.toStdString();
    ExpectRefusedUnwritten(c.simulator, run);
    for (const char* place : {" [U0]", " [U1]"})
      EXPECT_NE(errors.find("User " + c.user + place + ", \xE2\x80\x9C" "Bogus\xE2\x80\x9D: not used"), std::string::npos)
          << errors;
  }
}

struct EnabledRow {
  const char* name;
  const char* tag;   // in place of the event's start tag
  const char* said;  // what the line says
};

void PrintTo(const EnabledRow& r, std::ostream* out) { *out << r.name; }

class EventEnabled : public ::testing::TestWithParam<EnabledRow> {};

TEST_P(EventEnabled, TakesOnlyWhatTheWriterWritesAndEndsTheWriteOtherwise)
{
  const EnabledRow& r = GetParam();
  DeviceRig rig(ProgramModules());
  ASSERT_EQ(rig.New(A4, 2, 0), CreateeepGoOn);
  std::string xml = rig.SaveXml();
  const std::string event = "<Event id=\"23\" Enabled=\"1\"/>";
  const size_t at = xml.find(event);
  ASSERT_NE(at, std::string::npos) << xml;
  xml.replace(at, event.size(), r.tag);
  const QStringList simulator{"--type", "A4-D3-80", "--version", "2.00"};
  const UnattendedWrite run = WriteUnattended(simulator, xml, "enabled.xml", "en_US.UTF-8");
  const std::string errors = run.errors.toStdString();
  ExpectRefusedUnwritten(simulator, run);
  EXPECT_NE(errors.find(r.said), std::string::npos) << errors;
}

INSTANTIATE_TEST_SUITE_P(
    Table, EventEnabled,
    ::testing::Values(
        EnabledRow{"False", "<Event id=\"23\" Enabled=\"False\"/>",
                   "Numbered event 22, \xE2\x80\x9C" "Enabled\xE2\x80\x9D = \"False\": invalid value"},
        EnabledRow{"Empty", "<Event id=\"23\" Enabled=\"\"/>",
                   "Numbered event 22, \xE2\x80\x9C" "Enabled\xE2\x80\x9D = \"\": invalid value"},
        // The first applies, the second is told.
        EnabledRow{"Twice", "<Event id=\"23\" Enabled=\"0\" Enabled=\"1\"/>",
                   "Numbered event 22, \xE2\x80\x9C" "Enabled\xE2\x80\x9D: given a second time, the first applies"},
        // A tag cut off before the next: refused where it stands, never read by guess.
        EnabledRow{"CutBeforeTheNextTag", "<Event id=\"23\" Enabled=  <Event id=\"25\" Enabled=\"0\"/>",
                   "A tag in the file is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace unplaced
} // namespace kxtest
