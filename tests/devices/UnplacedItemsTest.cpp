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

// The memory of a simulator nobody wrote to, as it saves it when it ends.
QByteArray UntouchedMemory(const QStringList& simulator)
{
  QTemporaryDir dir;
  const QString memory = dir.filePath("memory.bin");
  DevsimPty sim(QStringList(simulator) << "--save" << memory);
  sim.Stop();
  QFile saved(memory);
  return saved.open(QIODevice::ReadOnly) ? saved.readAll() : QByteArray();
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
                   A2 = 0xA2D380, Tr08 = 0x08D302, Kx2 = 0x01DA02, Kx4 = 0x03D302;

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
        // The analog units and terminals of version 2 and the A2 keep their users as phone rows, merged.
        UnplacedRow{"Adc19PhoneRow", Adc19, 2, 0, "19-D3-82", "2.00", "configuration/PhoneNumbers/User[name=T1]",
                    "prozvoneni=\"$01\" Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"User[name=T1]/@prozvoneni: not used", "User[name=T1]/@Bogus: not used",
                     "User[name=T1]/CallPulse: not used"}},
        UnplacedRow{"Term33PhoneRow", Term33, 3, 0, "33-D3-82", "3.00", "configuration/PhoneNumbers/User[name=T1]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>", {"/@Bogus: not used", "/CallPulse: not used"}},
        UnplacedRow{"A2PhoneRow", A2, 1, 40, "A2-D3-80", "1.40", "configuration/PhoneNumbers/User[name=T1]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>", {"/@Bogus: not used", "/CallPulse: not used"}},
        // The phone rows of the older units, merged: an attribute as an element without a match.
        UnplacedRow{"Term30PhoneRow", Term30, 1, 0, "30-D3-82", "1.00", "configuration/PhoneNumbers/User[name=T0]",
                    "prozvoneni=\"$01\" Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"User[name=T0]/@prozvoneni: not used", "User[name=T0]/@Bogus: not used",
                     "User[name=T0]/CallPulse: not used"}},
        UnplacedRow{"Kx2PhoneRow", Kx2, 2, 0, "01-DA-02", "2.00", "configuration/PhoneNumbers/Phone[name=T0]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>", {"/@Bogus: not used", "/CallPulse: not used"}},
        UnplacedRow{"Kx4PhoneRow", Kx4, 1, 5, "03-D3-02", "1.05", "configuration/PhoneNumbers/Phone[name=T1]",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>", {"/@Bogus: not used", "/CallPulse: not used"}},
        // The phone lists of the 08-D3-02: another element is no number.
        UnplacedRow{"Tr08PhoneList", Tr08, 7, 0, "08-D3-02", "7.00",
                    "configuration/DigitalInputs/DigitalInput[name=1]/Phones", "Bogus=\"x\"", "<CallPulse>1</CallPulse>",
                    {"Phones/@Bogus: not used", "Phones/CallPulse: not used"}},
        // An event's users of the analog units, and the A series' actions and their users.
        UnplacedRow{"A4Event", A4, 2, 0, "A4-D3-80", "2.00", "configuration/NumberedEvents/Event[id=1]", "Bogus=\"x\"",
                    "<SMS Bogus=\"y\"><User id=\"0\" Extra=\"z\"/><Text>Hi</Text><Tones>1</Tones></SMS>",
                    {"Event[id=1]/@Bogus: not used", "SMS/@Bogus: not used", "SMS/User/@Extra: not used",
                     "SMS/Tones: not used"}},
        UnplacedRow{"A4NotifiedUsers", A4, 2, 0, "A4-D3-80", "2.00", "configuration/UserLists/UsersNotify",
                    "Bogus=\"x\"", "<CallPulse>1</CallPulse>", {"UsersNotify/@Bogus: not used", "UsersNotify/CallPulse: not used"}}),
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
                           "Event[id=0]/UserList/@Bogus: not used", "Event[id=0]/UserList/Other: not used",
                           "/@Extra: not used"})
    EXPECT_NE(errors.find(said), std::string::npos) << said << "\n" << errors;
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
        EnabledRow{"False", "<Event id=\"23\" Enabled=\"False\"/>", "Event[id=23]/@Enabled = \"False\": invalid value"},
        EnabledRow{"Empty", "<Event id=\"23\" Enabled=\"\"/>", "Event[id=23]/@Enabled = \"\": invalid value"},
        // The first applies, the second is told.
        EnabledRow{"Twice", "<Event id=\"23\" Enabled=\"0\" Enabled=\"1\"/>",
                   "Event[id=23]/@Enabled: given a second time, the first applies"},
        // A tag cut off before the next: refused where it stands, never read by guess.
        EnabledRow{"CutBeforeTheNextTag", "<Event id=\"23\" Enabled=  <Event id=\"25\" Enabled=\"0\"/>",
                   "A tag in the file is damaged"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace unplaced
} // namespace kxtest
