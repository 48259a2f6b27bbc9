// A user table as another tool or a hand writes it: users listed in another order than their ids, or
// with gaps in them, keep every list and right the file gives them (the device gets the bytes of the
// same file in order); an id given twice is a load line naming the user that gives it again. And an
// attribute a list has no place for is told at the load and not written back by the save.
#include "ProgramModules.h"
#include "devices/a-series/DeviceRig.h"
#include "DocumentPlace.h"
#include "platform/UiText.h"
#include "support/TestPaths.h"

#include <QFile>

#include <gtest/gtest.h>

#include <array>
#include <cstring>

namespace kxtest {
namespace userids {
namespace {

struct TableRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* options;  // the variant, as the New menu gives it
  bool rights;          // the table keeps rights
};

void PrintTo(const TableRow& r, std::ostream* out) { *out << r.name; }

struct Person {
  const char* name;
  const char* phone;
  const char* code;
  const char* rights;  // group 0
};

const Person kPeople[3] = {{"Jan Novak", "+420777000111", "1111", "01,01,01,01,01,01,01,01,01,01,01"},
                           {"Eva Dvorakova", "+420777000222", "2222", "02,02,02,02,02,02,02,02,02,02,02"},
                           {"Petr Maly", "+420777000333", "3333", "03,03,03,03,03,03,03,03,03,03,03"}};

// A new configuration of the row holding the three people, listed in `order`, each under its id of
// `ids`: Eva gets copies of STATUS, Jan and Petr may configure, numbered event 0 sends Petr an SMS.
std::string FileOf(const TableRow& r, const std::array<const char*, 3>& ids, const std::array<int, 3>& order)
{
  DeviceRig rig(kxtest::ProgramModules());
  EXPECT_EQ(rig.controller->Createeep(r.type, r.options, uint8_t(r.major), uint8_t(r.minor), CreateeepNew, nullptr),
            CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  VZelXmlNode* users = ElementAt(root, "configuration/UserList");
  for (int k : order) {
    const Person& p = kPeople[k];
    VZelXmlNode* u = users->AddChild(std::string("User id=\"") + ids[size_t(k)] + "\"");
    u->SetAttribute("name", p.name, true);
    u->SetAttribute("phone", p.phone, true);
    u->SetAttribute("code", p.code, true);
    if (r.rights) u->AddChild("rights group=\"0\"")->SetText(p.rights);
  }
  const auto member = [&](const std::string& path, int k) {
    ElementAt(root, path)->AddChild(std::string("User id=\"") + ids[size_t(k)] + "\"");
  };
  member("configuration/UserLists/UsersNotify", 1);
  member("configuration/UserLists/UsersCanConfig", 0);
  member("configuration/UserLists/UsersCanConfig", 2);
  VZelXmlNode* sms = ElementAt(root, "configuration/NumberedEvents/Event[id=1]")->AddChild("SMS");
  sms->AddChild(std::string("User id=\"") + ids[2] + "\"");
  sms->AddChild("Text")->SetText("Alarm");
  return root.SaveToString();
}

struct LoadedFile {
  std::vector<uint8_t> image;
  std::vector<TLoadProblem> problems;
  std::string lines;  // the load's lines as the window shows them
};

LoadedFile Load(const std::string& xml)
{
  DeviceRig rig(kxtest::ProgramModules());
  rig.window.language.texts["LoadProblemUserItem"] = "User %1, %2";
  EXPECT_TRUE(rig.LoadXml(xml));
  return {rig.Image(), rig.controller->LoadProblems(),
          platform::UiToQString(rig.controller->LoadProblemsText({})).toStdString()};
}

std::string Where(const std::vector<TLoadProblem>& problems)
{
  std::string text;
  for (const TLoadProblem& p : problems) text += p.where + " ";
  return text;
}

class UserTableById : public ::testing::TestWithParam<TableRow> {};

TEST_P(UserTableById, EachPersonKeepsEveryListAndRightOrTheLoadNamesTheUser)
{
  const TableRow& r = GetParam();
  const LoadedFile inOrder = Load(FileOf(r, {"0", "1", "2"}, {0, 1, 2}));
  ASSERT_TRUE(inOrder.problems.empty()) << Where(inOrder.problems);
  for (const auto& [ids, order] : {std::pair{std::array<const char*, 3>{"0", "1", "2"}, std::array<int, 3>{2, 0, 1}},
                                   std::pair{std::array<const char*, 3>{"0", "5", "9"}, std::array<int, 3>{0, 1, 2}},
                                   std::pair{std::array<const char*, 3>{"3", "6", "8"}, std::array<int, 3>{1, 2, 0}}}) {
    SCOPED_TRACE(std::string(ids[0]) + ids[1] + ids[2]);
    const LoadedFile other = Load(FileOf(r, ids, order));
    EXPECT_TRUE(other.problems.empty()) << Where(other.problems);
    EXPECT_EQ(other.image, inOrder.image);
  }
  // Eva repeats Jan's id: the lists naming 0 stay Jan's, and the line names Eva.
  const LoadedFile twice = Load(FileOf(r, {"0", "0", "1"}, {0, 1, 2}));
  ASSERT_EQ(twice.problems.size(), 1u) << Where(twice.problems);
  EXPECT_EQ(twice.problems[0].kind, TLoadProblem::lpTwice);
  EXPECT_EQ(twice.problems[0].where, "configuration/UserList/User[id=0]/@id");
  EXPECT_NE(twice.lines.find("User Eva Dvorakova, id"), std::string::npos) << twice.lines;
}

INSTANTIATE_TEST_SUITE_P(Table, UserTableById,
                         ::testing::Values(TableRow{"A0_D3_02_300", 0xA0D302, 3, 0, "", false},
                                           TableRow{"A4_D3_80_200", 0xA4D380, 2, 0, "", true},
                                           TableRow{"B5_12_F0_300_T", 0xB512F0, 3, 0, "-T", true}),
                         [](const auto& info) { return std::string(info.param.name); });

std::string AnalogUnitFile()
{
  QFile fixture(QString::fromStdString(AnalogUnitFixturesDir()) + "/19D382-v3.xml");
  EXPECT_TRUE(fixture.open(QIODevice::ReadOnly));
  return fixture.readAll().toStdString();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to, bool all)
{
  for (size_t at = text.find(from); at != std::string::npos; at = all ? text.find(from, at + to.size()) : std::string::npos)
    text.replace(at, from.size(), to);
  return text;
}

// The 19-D3-82 3.00 keeps its users by "globalID" and each event's users as a list of them.
TEST(GlobalUserTableById, EachPersonKeepsEveryEventOrTheLoadNamesTheUser)
{
  const std::string file = AnalogUnitFile();
  const LoadedFile inOrder = Load(file);
  const std::string second = "<User globalID=\"1\"><Name></Name><Phone>+420601000002</Phone>";
  const size_t at = file.find(second), end = file.find("</User>", at) + 7;
  ASSERT_NE(at, std::string::npos);
  std::string swapped = file;
  const std::string user1 = file.substr(at, end - at);
  swapped.erase(at, end - at);
  swapped.insert(swapped.find("<User globalID=\"0\">"), user1);
  const std::string gap = Replaced(file, "globalID=\"2\"", "globalID=\"7\"", true);
  for (const std::string& other : {swapped, gap}) {
    const LoadedFile loaded = Load(other);
    EXPECT_EQ(Where(loaded.problems), Where(inOrder.problems));
    EXPECT_EQ(loaded.image, inOrder.image);
  }
  const LoadedFile twice = Load(Replaced(file, second, Replaced(second, "\"1\"", "\"0\"", false), false));
  // The lists that named id 1 name no user now: each is told as well.
  ASSERT_FALSE(twice.problems.empty());
  EXPECT_EQ(twice.problems[0].kind, TLoadProblem::lpTwice);
  EXPECT_EQ(twice.problems[0].where, "configuration/GlobalUserList/User[globalid=0]/@globalID");
  EXPECT_NE(twice.lines.find("User (+420601000002), globalID"), std::string::npos) << twice.lines;
}

// A new configuration of a type whose element at path (made when missing) holds an attribute Bogus="x".
std::string NewFileWithBogus(uint32_t type, int major, int minor, const std::string& path)
{
  DeviceRig rig(kxtest::ProgramModules());
  EXPECT_EQ(rig.New(type, major, minor), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  ElementAt(root, path)->SetAttribute("Bogus", "x", true);
  return root.SaveToString();
}

// An attribute a list has no place for: told at the load, not written back by the save, so the saved
// file loads to the same configuration with nothing to tell.
struct UnplacedAttributeRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* path;  // the list's element
};

void PrintTo(const UnplacedAttributeRow& r, std::ostream* out) { *out << r.name; }

class UnplacedListAttribute : public ::testing::TestWithParam<UnplacedAttributeRow> {};

TEST_P(UnplacedListAttribute, IsToldOnceAndNotWrittenBack)
{
  const UnplacedAttributeRow& r = GetParam();
  const std::string file = NewFileWithBogus(r.type, r.major, r.minor, r.path);
  std::string saved;
  std::vector<uint8_t> image;
  {
    DeviceRig rig(kxtest::ProgramModules());
    ASSERT_TRUE(rig.LoadXml(file));
    const std::vector<TLoadProblem>& problems = rig.controller->LoadProblems();
    ASSERT_EQ(problems.size(), 1u) << Where(problems);
    EXPECT_EQ(problems[0].where, std::string(r.path) + "/@Bogus");
    image = rig.Image();
    saved = rig.SaveXml();
  }
  EXPECT_EQ(saved.find("Bogus"), std::string::npos);
  const LoadedFile again = Load(saved);
  EXPECT_TRUE(again.problems.empty()) << Where(again.problems);
  EXPECT_EQ(again.image, image);
}

constexpr uint32_t A4 = 0xA4D380, Adc19 = 0x19D382, Tr08 = 0x08D302;

INSTANTIATE_TEST_SUITE_P(
    Table, UnplacedListAttribute,
    ::testing::Values(UnplacedAttributeRow{"UserTable", A4, 2, 0, "configuration/UserList"},
                      UnplacedAttributeRow{"NotifiedUsers", A4, 2, 0, "configuration/UserLists/UsersNotify"},
                      UnplacedAttributeRow{"ActionList", A4, 2, 0, "configuration/NumberedEvents/Event[id=1]"},
                      UnplacedAttributeRow{"ModemInits", A4, 2, 0, "configuration/General/ModemInits"},
                      UnplacedAttributeRow{"GlobalUserTable", Adc19, 3, 0, "configuration/GlobalUserList"},
                      UnplacedAttributeRow{"EventUsers", Adc19, 3, 0, "configuration/Events/Event[id=0]/UserList"},
                      UnplacedAttributeRow{"PhoneList", Tr08, 7, 0,
                                           "configuration/DigitalInputs/DigitalInput[name=1]/Phones"}),
    [](const auto& info) { return std::string(info.param.name); });

// A line of a load about a list's item names the item as the window shows it, not by the document's
// path: the modem commands by their label, an analog input's tables by the input and the table, an
// event of the analog units by the window of its users, a terminal's event by its code and text.
struct NamedItemRow {
  const char* name;
  uint32_t type;
  int major, minor;
  const char* path;  // the element that gets an attribute it has no place for (made when missing)
  const char* said;  // what the line says of it
};

void PrintTo(const NamedItemRow& r, std::ostream* out) { *out << r.name; }

class LoadLineNames : public ::testing::TestWithParam<NamedItemRow> {};

TEST_P(LoadLineNames, TheItemAsTheWindowShowsIt)
{
  const NamedItemRow& r = GetParam();
  const std::string file = NewFileWithBogus(r.type, r.major, r.minor, r.path);
  DeviceRig rig(kxtest::ProgramModules());
  rig.window.language.texts = {{"LoadProblemRowItem", "%1, %2"},
                               {"LoadProblemElement", "not used"},
                               {"NotCarriedAnalogInput", "Analog input %1"},
                               {"NotCarriedAnalogOutput", "Analog output %1"},
                               {"NotCarriedField_TypeAndLin", "conversion table"},
                               {"NotCarriedField_StatesEvents", "state names"},
                               {"LoadProblemSendEvent", "Event %1: %2"}};
  ASSERT_TRUE(rig.LoadXml(file));
  const std::string lines = platform::UiToQString(rig.controller->LoadProblemsText({})).toStdString();
  EXPECT_NE(lines.find(std::string(r.said) + ": not used"), std::string::npos) << lines;
  EXPECT_EQ(lines.find("configuration/"), std::string::npos) << lines;
}

INSTANTIATE_TEST_SUITE_P(
    Table, LoadLineNames,
    ::testing::Values(
        NamedItemRow{"ModemInits", A4, 2, 0, "configuration/General/ModemInits", "LabelModemInits, Bogus"},
        NamedItemRow{"AnalogTable", A4, 2, 0, "configuration/AnalogInputs/AnalogInput[name=1]/TypeAndLin/Transformation/trans",
                     ", conversion table, Transformation/trans/@Bogus"},
        NamedItemRow{"AnalogStates", A4, 2, 0, "configuration/AnalogInputs/AnalogInput[name=1]/StatesEvents/State",
                     ", state names, State/@Bogus"},
        NamedItemRow{"AnalogOutputStates", 0xA4D381, 2, 0, "configuration/AnalogOutputs/AnalogOutput[name=1]/StatesEvents/State",
                     "Analog output AOut1, state names, State/@Bogus"},
        NamedItemRow{"AnalogUnitEvent", Adc19, 3, 0, "configuration/Events/Event[id=0]", "HintDigInLHevent, Bogus"},
        NamedItemRow{"TerminalEvent", 0x33D382, 3, 0, "configuration/SendEvents/SendEvent[code=20]",
                     "Event 20: SendEvent20, Bogus"}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace userids
} // namespace kxtest
