// Files the program and its tests keep, and files it writes itself, load into the program's modules
// with nothing it would leave out or change: an unattended write of any of them goes ahead.
#include "ProgramModules.h"
#include "devices/a-series/DeviceRig.h"
#include "controller/VUniModule.h"
#include "foundation/XmlUtils.h"
#include "support/TestPaths.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <map>

#include <gtest/gtest.h>

namespace {

std::vector<std::string> ProblemPlaces(const std::vector<TLoadProblem>& problems)
{
  std::vector<std::string> places;
  for (const TLoadProblem& p : problems) {
    // Report fixtures hold two texts on purpose, to prove a report shows a file's text as given: the
    // analog units' station name with markup (escaped by the report; "&" has no place in it, so the
    // text is not taken), and the A4/A8 analog input 1's unit "°C" (its field takes plain signs).
    // The devices take neither as written, which a load must report.
    if ((p.kind == TLoadProblem::lpValue && p.text == "Water & Works <1>") ||
        (p.kind == TLoadProblem::lpPlain && p.text == "\xC2\xB0" "C"))
      continue;
    places.push_back(p.where + "=" + p.text);
  }
  return places;
}

// With the program's modules (a configuration built aside has no frame): an untouched B5 imported
// into an A4 leaves nothing the user gave; a named output the A4 lacks is told by its page name.
TEST(ProgramFiles, AnImportTellsOnlyWhatTheUserLoses)
{
  kxtest::DeviceRig source(kxtest::ProgramModules());
  ASSERT_EQ(source.controller->Createeep(0xB512F0, "-A", 2, 1, CreateeepNew, nullptr), CreateeepGoOn);
  std::string file = source.SaveXml();
  for (const bool named : {false, true}) {
    if (named) {
      const size_t at = file.find("<Name/>", file.find("<DigitalOutput name=\"6\""));
      ASSERT_NE(at, std::string::npos);
      file.replace(at, 7, "<Name>PUMP</Name>");
    }
    kxtest::DeviceRig rig(kxtest::ProgramModules());
    rig.window.language.texts = {{"NotCarriedOutput", "OUT %1"}};
    ASSERT_EQ(rig.New(0xA4D380), CreateeepGoOn);
    rig.messages.answers = {1};  // import
    ASSERT_TRUE(rig.LoadXml(file));
    EXPECT_EQ(ProblemPlaces(rig.controller->LoadProblems()),
              named ? std::vector<std::string>{"OUT Y6: NotCarriedField_Name="} : std::vector<std::string>{});
  }
}

// An import into an analog unit keeps the events' users that the file's table holds too, found by who
// they are as the device holds them, and names each one it drops so that no two people share a line.
struct AnalogKeptCase {
  const char* label;
  std::vector<std::pair<std::string, std::string>> held, file;  // users: name (UTF-8), phone
  std::map<std::string, std::string> kept;                      // held user -> who they are afterwards
  std::vector<std::string> named;                                // the users named as dropped
};

void PrintTo(const AnalogKeptCase& c, std::ostream* out) { *out << c.label; }

std::string UserTable(const std::vector<std::pair<std::string, std::string>>& users)
{
  std::string table = "<GlobalUserList>";
  for (size_t k = 0; k < users.size(); ++k)
    table += "<User globalID=\"" + std::to_string(k) + "\"><Name>" + users[k].first + "</Name><Phone>" +
             users[k].second + "</Phone><Prefix></Prefix><Code></Code></User>";
  return table + "</GlobalUserList>";
}

// The events' users of a document, by event (those naming someone): each as "name phone" of the
// document's table.
std::map<std::string, std::vector<std::string>> EventUsers(VZelXmlNode& root)
{
  std::vector<std::string> table;
  VZelXmlNode* users = root.FindPath("configuration/GlobalUserList", false);
  for (int c = 0; users && c < users->GetChildCount(); ++c)
    table.push_back(users->GetChild(c)->FindChild("Name")->GetText() + " " +
                    users->GetChild(c)->FindChild("Phone")->GetText());
  std::map<std::string, std::vector<std::string>> out;
  VZelXmlNode* events = root.FindPath("configuration/Events", false);
  for (int e = 0; events && e < events->GetChildCount(); ++e) {
    VZelXmlNode* list = events->GetChild(e)->FindChild("UserList");
    std::vector<std::string>& reached = out[events->GetChild(e)->GetAttribute("id")];
    for (int u = 0; list && u < list->GetChildCount(); ++u) {
      const size_t at = size_t(std::stoi(list->GetChild(u)->GetAttribute("globalID")));
      reached.push_back(at < table.size() ? table[at] : "?");
    }
  }
  std::erase_if(out, [](const auto& event) { return event.second.empty(); });
  return out;
}

class AnalogImportKeeps : public ::testing::TestWithParam<AnalogKeptCase> {};

TEST_P(AnalogImportKeeps, WhomTheDeviceHoldsByNameAndPhone)
{
  const AnalogKeptCase& c = GetParam();
  QFile fixture(QString::fromStdString(kxtest::AnalogUnitFixturesDir()) + "/19D382-v3.xml");
  ASSERT_TRUE(fixture.open(QIODevice::ReadOnly));
  std::string held = fixture.readAll().toStdString();
  const size_t from = held.find("<GlobalUserList>"), to = held.find("</GlobalUserList>");
  ASSERT_NE(to, std::string::npos);
  held.replace(from, to + 17 - from, UserTable(c.held));
  // A file of the sister type that gives the table and no events.
  const std::string file = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><information>"
                           "<Device>23-D3-82</Device><Version>3.0</Version></information><configuration>" +
                           UserTable(c.file) + "</configuration></EEPROMmap>\n";
  kxtest::DeviceRig rig(kxtest::ProgramModules());
  rig.window.language.texts = {{"NotCarriedRecipient", "RECIPIENT %1"}};
  ASSERT_TRUE(rig.LoadXml(held));
  rig.controller->UpdateXml();
  const std::map<std::string, std::vector<std::string>> before = EventUsers(rig.controller->GetXml());
  rig.messages.answers = {1};  // import into the configuration held
  ASSERT_TRUE(rig.LoadXml(file));
  ASSERT_TRUE(rig.controller->LoadImported());
  rig.controller->UpdateXml();
  std::map<std::string, std::vector<std::string>> expected;
  for (const auto& [event, users] : before)
    for (const std::string& who : users)
      if (c.kept.count(who)) expected[event].push_back(c.kept.at(who));
  EXPECT_EQ(EventUsers(rig.controller->GetXml()), expected);
  std::vector<std::string> named;
  for (const TLoadProblem& p : rig.controller->LoadProblems())
    if (p.kind == TLoadProblem::lpNotCarried && p.where.rfind("RECIPIENT ", 0) == 0) {
      named.push_back(p.where.substr(0, p.where.find(": ")));
      // Each event by the window of its users, never by the file's list and element.
      EXPECT_EQ(p.where.find("NotCarried_Events"), std::string::npos) << p.where;
      EXPECT_NE(p.where.find("Hint"), std::string::npos) << p.where;
    }
  std::sort(named.begin(), named.end());
  EXPECT_EQ(named, c.named);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AnalogImportKeeps,
    ::testing::Values(
        // The unit has no "Å": the configuration holds "Asa Both"; the file writes "Åsa Both", first.
        AnalogKeptCase{"FoldedName",
                       {{"Held Zero", "+420601111000"}, {"Asa Both", "+420601222000"}, {"Held Two", "+420601333000"}},
                       {{"\xC3\x85sa Both", "+420601222000"}, {"File One", "+420602111000"}},
                       {{"Asa Both +420601222000", "Asa Both +420601222000"}},
                       {"RECIPIENT Held Two", "RECIPIENT Held Zero"}},
        // Two users of one name dropped: each named with the phone, never one line for both.
        AnalogKeptCase{"SharedName",
                       {{"Jan Novak", "+420601111000"}, {"Jan Novak", "+420601222000"}, {"Both", "+420601333000"}},
                       {{"Both", "+420601333000"}, {"File One", "+420602111000"}},
                       {{"Both +420601333000", "Both +420601333000"}},
                       {"RECIPIENT Jan Novak (+420601111000)", "RECIPIENT Jan Novak (+420601222000)"}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(ProgramFiles, EverySampleAndFixtureLoadsWithoutAProblem)
{
  QStringList files{kxtest::SampleA4D380()};
  for (const std::string& dir : {kxtest::A4ReportsDir(), kxtest::OlderFixturesDir(), kxtest::AnalogUnitFixturesDir(),
                                 kxtest::TerminalFixturesDir()})
    for (const QString& name : QDir(QString::fromStdString(dir)).entryList({"*.xml"}, QDir::Files, QDir::Name))
      files << QString::fromStdString(dir) + "/" + name;
  EXPECT_GE(files.size(), 9);
  for (const QString& path : files) {
    SCOPED_TRACE(path.toStdString());
    kxtest::DeviceRig rig(kxtest::ProgramModules());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ASSERT_TRUE(rig.controller->LoadXml(file));
    EXPECT_EQ(ProblemPlaces(rig.controller->LoadProblems()), std::vector<std::string>{});
  }
}

TEST(ProgramFiles, ANewConfigurationOfEveryTypeLoadsBackWithoutAProblem)
{
  kxtest::DeviceRig lister(kxtest::ProgramModules());
  for (int k = 0; k < lister.controller->ModuleCount(); ++k) {
    VPluggedMemoryMap& module = *lister.controller->Module(k);
    for (int t = 0; module.DeviceType(t) != kNoMoreTypes; ++t) {
      const uint32_t type = module.DeviceType(t);
      for (int v = 0; module.DeviceVersion(type, v) != kNoMoreVersions; ++v) {
        const int version = module.DeviceVersion(type, v);
        SCOPED_TRACE(std::to_string(type) + " " + std::to_string(version));
        kxtest::DeviceRig rig(kxtest::ProgramModules());
        ASSERT_EQ(rig.New(type, version >> 8, version & 0xFF), 0);
        const std::string xml = rig.SaveXml();
        kxtest::DeviceRig back(kxtest::ProgramModules());
        ASSERT_TRUE(back.LoadXml(xml));
        EXPECT_EQ(ProblemPlaces(back.controller->LoadProblems()), std::vector<std::string>{});
      }
    }
  }
}

} // namespace
