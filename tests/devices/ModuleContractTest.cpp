// What every device module promises, proven the same way for every type, version and variant of the
// program's table of modules: the raw and XML files give back what was saved, a report shows every
// document text as text, the proposed file name is safe, and a configuration written into kx-devsim
// over each protocol the type speaks reads back the same through the program's read path.
#include "AddressedGroups.h"
#include "TableFrames.h"
#include "TableRows.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"
#include "devices/a-series/PtyRig.h"
#include "support/GoldenFile.h"
#include "support/TestPaths.h"

#include "controller/TReport.h"
#include "controller/ui/AppServices.h"
#include "devices/ui/DeviceFrames.h"
#include "devices/adc-term/AnalogUnitBuild.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/a-series/NewLayoutMap.h"
#include "lists/UserTreeRules.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VGlobalUserList.h"
#include "lists/VUserList.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "lists/VMostGlobalUserList.h"
#include "foundation/LocaleFormats.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelLanguage.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingVarByteArray.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "tools/devsim/NewImageIndex.h"

#include <QBuffer>
#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <array>
#include <cstring>
#include <map>
#include <memory>
#include <set>

#include <regex>

namespace kxtest {
namespace {

// A document without the time it was saved at.
std::string WithoutTime(std::string xml)
{
  const size_t a = xml.find("<WrittenOn>"), b = xml.find("</WrittenOn>");
  return a == std::string::npos || b == std::string::npos ? xml : xml.erase(a, b - a);
}

class ModuleContract : public ::testing::TestWithParam<TableRow> {
protected:
  const DeviceTypeRow& Row() const { return GetParam().row; }
  // A controller that holds nothing again. The rig in hand goes first: rigs install the program's
  // services over those before them and put those back as they go, so one started before the other
  // ends would leave the new rig's loads to the services of the rig before.
  void Renew(std::unique_ptr<RowRig>& rig)
  {
    rig.reset();
    rig = std::make_unique<RowRig>(Row());
  }
  // A new configuration of the row, built by the row's own module.
  void New(RowRig& rig)
  {
    ASSERT_EQ(rig.New(Row()), CreateeepGoOn);
    EXPECT_EQ(rig.CurrentName(), GetParam().module->name);
    const VConfigByteArray_EEPROMid_& id = rig.controller->GetImage().Identity();
    EXPECT_EQ(id.TypeCode() | uint32_t(rig.controller->GetImage().OptionsByte) << 24, Row().type);
    EXPECT_EQ(id.MajorVersion << 8 | id.MinorVersion, Row().version);
  }
};

TEST_P(ModuleContract, ANewConfigurationSavedAsEepLoadsToTheSameImage)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> image = rig.Image();
  const std::string file = rig.SaveEep();
  RowRig back(Row());
  ASSERT_TRUE(back.LoadEep(file));
  EXPECT_EQ(back.CurrentName(), GetParam().module->name);
  EXPECT_EQ(back.Image(), image);
}

TEST_P(ModuleContract, ANewConfigurationSavedAsXmlLoadsToTheSameImageAndDocument)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();
  RowRig back(Row());
  ASSERT_TRUE(back.LoadXml(xml));
  EXPECT_EQ(back.CurrentName(), GetParam().module->name);
  EXPECT_EQ(back.Image(), image);
  EXPECT_EQ(back.SaveXml(), xml);
}

// Every text of the document: element texts and attribute values that are empty or hold a letter (numbers
// and the words true and false stay, so the report still reads the document); the identity stays too.
int MarkEveryText(VZelXmlNode& node, const std::string& mark)
{
  static const std::regex attribute(R"( ([A-Za-z_][-\w]*)=")");
  auto text = [](const std::string& v) {
    std::string lower;
    for (char c : v) lower += char(std::tolower(static_cast<unsigned char>(c)));
    const bool letter =
        std::any_of(v.begin(), v.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; });
    return lower != "true" && lower != "false" && (v.empty() || letter);
  };
  int marked = 0;
  const std::string tag = node.StartTag();
  std::vector<std::string> names;
  for (auto it = std::sregex_iterator(tag.begin(), tag.end(), attribute); it != std::sregex_iterator(); ++it)
    names.push_back((*it)[1]);
  for (const std::string& name : names) {
    const std::string value = node.GetAttribute(name);
    if (!text(value)) continue;
    node.SetAttribute(name, value + mark, false);
    ++marked;
  }
  if (node.GetChildCount() == 0 && node.Parent() && node.Parent()->GetUpperName() != "INFORMATION") {
    if (text(node.GetText())) {
      node.SetText(node.GetText() + mark);
      ++marked;
    }
  }
  for (int i = 0; i < node.GetChildCount(); ++i) marked += MarkEveryText(*node.GetChild(i), mark);
  return marked;
}

TEST_P(ModuleContract, AReportShowsEveryDocumentTextAsText)
{
  TempSettings settings;
  LanguageState state;
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName("English");
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  ASSERT_GT(MarkEveryText(*root.FindPath("configuration", false), "<b>&<i>"), 0);
  root.FindPath("information/DeviceName", true)->SetText("<script>x</script>");
  TReport* report = rig.Current().Report;
  ASSERT_NE(report, nullptr);
  std::vector<std::string> lines;
  EXPECT_TRUE(report->Generate(root, lines, language));
  const std::string page = ReportText(lines);
  EXPECT_NE(page.find("&lt;b&gt;&amp;&lt;i&gt;"), std::string::npos);
  for (const char* raw : {"<b>", "<i>", "<script>", "&amp;amp;"}) EXPECT_EQ(page.find(raw), std::string::npos) << raw;
}

// The numbers and times with a fraction that value cells of a report page begin with, a unit (a text
// of the language) after them or not ("0,0" of "0,0 s", "0:0:0.1", "16,0" of "16,0 A"), in page order.
std::vector<std::string> FractionCells(const std::string& page)
{
  static const std::regex cell(R"(<td class="param_value[^"]*"[^>]*>([^<]*)</td>)");
  static const std::regex number(R"(^([+-]?\d+(:\d+)*[.,]\d+)( [^0-9].*)?$)");
  std::vector<std::string> found;
  std::smatch m;
  for (auto it = std::sregex_iterator(page.begin(), page.end(), cell); it != std::sregex_iterator(); ++it)
    if (const std::string text = (*it)[1]; std::regex_match(text, m, number)) found.push_back(m[1]);
  return found;
}

// The page of a new configuration of the row in a language, with the decimal separator its window uses.
std::string NewConfigurationsPage(const DeviceTypeRow& row, const char* languageName, int lcid)
{
  VZelLanguage language;
  language.Start();
  language.SelectLanguageByName(languageName);
  TZelFormatSettings separators = ZelFormatSettings();
  TZelLocaleFormats formats = ZelLocaleFormats();
  LoadLocaleFormats(lcid, separators, formats);
  SetZelFormatSettings(separators);
  RowRig rig(row);
  EXPECT_EQ(rig.New(row), CreateeepGoOn);
  rig.controller->UpdateXml();
  std::vector<std::string> lines;
  TReport* report = rig.Current().Report;
  EXPECT_TRUE(report && report->Generate(rig.controller->GetXml(), lines, language));
  return ReportText(lines);
}

// Pulse lengths, delays and every other number with a fraction read in a Czech report as the Czech
// window shows them: with the decimal comma, the very values the English page writes with a point.
TEST_P(ModuleContract, ACzechReportWritesFractionsWithTheWindowsComma)
{
  TempSettings settings;
  LanguageState state;
  const std::vector<std::string> english = FractionCells(NewConfigurationsPage(Row(), "English", 0x0409));
  const std::vector<std::string> czech = FractionCells(NewConfigurationsPage(Row(), "\u010Ce\u0161tina", 0x0405));
  std::vector<std::string> expected;
  for (std::string text : english) {
    EXPECT_EQ(text.find(','), std::string::npos) << text;
    std::replace(text.begin(), text.end(), '.', ',');
    expected.push_back(text);
  }
  EXPECT_EQ(czech, expected);
}

TEST_P(ModuleContract, TheProposedFileNameIsSafeAndNeverEmptyOrHidden)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  VPluggedMemoryMap& m = rig.Current();
  for (const char* station :
       {"", "WELL 7", ".", "..", "../../etc/x", ".hidden", "a/b\\c:d|e?f*g", "<>\"'", "\x01\x7f"}) {
    if (m.StationName) m.StationName->SetValue(station);
    const std::string name = m.DefaultFileName();
    EXPECT_FALSE(name.empty()) << station;
    EXPECT_EQ(SafeFileName(name), name) << station;
    EXPECT_NE(name.front(), '.') << station;
  }
}

// A module with a device-wide user table declares, for its own row, the table's format and what each
// byte of a user's rights stands for: as many bytes as the table writes in each group, each an item
// of the row's configuration (or the further rights, or none), none twice.
TEST_P(ModuleContract, ItsUsersRightsLayoutCoversEveryRightsByte)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const auto* module = dynamic_cast<const VNewLayoutMap*>(&rig.Current());
  if (!module) GTEST_SKIP() << "no device-wide user table";
  const VMostGlobalUserList* users = module->UserList();
  ASSERT_NE(users, nullptr);
  const conversion::TUserForm form = module->UserForm(Row().type & 0xFFFFFF, Row().version >> 8);
  EXPECT_NE(form.family, conversion::TFamily::Other);
  EXPECT_EQ(form.userVariant, users->Variant());
  EXPECT_EQ(form.userVariant, module->BuiltUserForm().userVariant);
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  ASSERT_TRUE(doc->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, errorPos)) << error;
  static const std::map<std::string, std::string> kLists = {{"DigitalInput", "DigitalInputs"},
                                                            {"SpecialInput", "DigitalInputs"},
                                                            {"DigitalOutput", "DigitalOutputs"},
                                                            {"AnalogInput", "AnalogInputs"},
                                                            {"AnalogOutput", "AnalogOutputs"}};
  for (int g = 0; g < conversion::kRightsGroups; ++g) {
    const std::vector<conversion::TPlace>& places = form.rights[size_t(g)];
    EXPECT_EQ(int(places.size()), users->GroupSize(g)) << "group " << g;
    std::set<std::pair<std::string, int>> seen;
    for (const conversion::TPlace& p : places) {
      if (p.element.empty()) continue;
      EXPECT_TRUE(seen.insert({p.element, p.name}).second) << p.element << " " << p.name << " twice";
      if (g == 4) {
        EXPECT_EQ(p.element.rfind("Extra", 0), 0u) << p.element;
        continue;
      }
      const auto list = kLists.find(p.element);
      ASSERT_NE(list, kLists.end()) << p.element;
      const std::string path = "configuration/" + list->second + "/" + p.element + "[name=" + std::to_string(p.name) + "]";
      const VZelXmlNode* inputs = doc->FindPath("configuration/" + list->second, false);
      const VZelXmlNode* item = inputs ? inputs->FindChildByAttribute("name", Utf8ToWide(std::to_string(p.name))) : nullptr;
      EXPECT_TRUE(item && item->GetName() == p.element) << path << " of group " << g;
    }
  }
}

// An .eep whose address word of a group is moved back into the area before the group, or past the
// image's end: the load refuses it as a damaged file, or mends it so that every setting is as saved;
// never does a setting take bytes of another area.
TEST_P(ModuleContract, AnEepWithAGroupsAddressMovedIsRefusedOrMended)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const std::string file = rig.SaveEep();
  const std::vector<uint8_t> image = rig.Image();
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  const size_t data = 2 + size_t(Word(bytes, 0));
  RowRig back(Row());
  ASSERT_TRUE(back.LoadEep(file));
  // The groups as the file places them, where the walk finds their words: six spread over the layout,
  // the first and the last among them, and the first array.
  std::vector<AddressedGroup> groups, chosen;
  for (const AddressedGroup& g : AddressedGroupWalk(back.controller->GetImage()).Groups())
    if (g.word >= 0 && g.length > 0 && Word(bytes, data + size_t(g.word)) == g.address) groups.push_back(g);
  const size_t count = std::min<size_t>(groups.size(), 6);
  for (size_t k = 0; k < count; ++k) chosen.push_back(groups[count == 1 ? 0 : k * (groups.size() - 1) / (count - 1)]);
  const auto array = std::find_if(groups.begin(), groups.end(), [](const AddressedGroup& g) { return g.array; });
  if (array != groups.end()) chosen.push_back(*array);
  // Each damaged file goes into a controller that holds nothing, as a file opened first does: a refused
  // load has no configuration of its own to put back, which would cost twice the load.
  auto fresh = std::make_unique<RowRig>(Row());
  int damaged = 0;
  for (const AddressedGroup& g : chosen) {
    for (const int moved : {g.address - 1, int(bytes.size() - data) + 1}) {
      std::string bad = file;
      bad[data + size_t(g.word)] = char(moved & 0xFF);
      bad[data + size_t(g.word) + 1] = char(moved >> 8);
      const std::string where = "the word at " + std::to_string(g.word) + " moved from " + std::to_string(g.address) +
                                " to " + std::to_string(moved);
      if (fresh->LoadEep(bad)) {
        EXPECT_EQ(fresh->Image(), image) << where;
        Renew(fresh);
      } else {
        EXPECT_EQ(fresh->controller->GetImage().LastEepFault().kind, VConfigByteArray::EepFault::Kind::Layout) << where;
        EXPECT_LT(fresh->controller->GetCurrentIndex(), 0) << where << ": the refused load left a configuration";
      }
      ++damaged;
    }
  }
  EXPECT_GT(damaged, 0) << "no addressed group found";
}

// An .eep whose address word of a group reads 0xFFFF, as an erased memory holds, while the other
// groups are placed: the load refuses it as a damaged file, or tells what it changed; never are the
// group's settings (an older unit's texts) taken as blank in silence.
TEST_P(ModuleContract, AnEepWithAGroupsAddressErasedIsRefusedOrTold)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const std::string file = rig.SaveEep();
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  const size_t data = 2 + size_t(Word(bytes, 0));
  RowRig back(Row());
  ASSERT_TRUE(back.LoadEep(file));
  const AddressedGroupWalk walk(back.controller->GetImage());
  const std::vector<uint8_t> saved(bytes.begin() + std::ptrdiff_t(data), bytes.end());
  std::vector<uint8_t> resummed = saved;
  walk.Resum(resummed);
  ASSERT_EQ(resummed, saved) << "the walk's check sums are not the file's";
  std::vector<int> placed;
  for (const AddressedGroup& g : walk.Groups())
    if (!g.array && g.word >= 0 && Word(bytes, data + size_t(g.word)) == g.address) placed.push_back(g.word);
  std::sort(placed.begin(), placed.end());
  placed.erase(std::unique(placed.begin(), placed.end()), placed.end());
  // Every word of an older layout (its texts' groups); four spread over a newer one, the first and the
  // last among them.
  std::vector<int> words = placed;
  if (back.controller->GetImage().NewLayout && placed.size() > 4) {
    words.clear();
    for (size_t k = 0; k < 4; ++k) words.push_back(placed[k * (placed.size() - 1) / 3]);
  }
  EXPECT_FALSE(words.empty()) << "no addressed group found";
  auto fresh = std::make_unique<RowRig>(Row());
  for (const int word : words) {
    // The file as a tool that wrote the word would leave it: its check sums agree.
    std::vector<uint8_t> image = saved;
    image[size_t(word)] = image[size_t(word) + 1] = 0xFF;
    walk.Resum(image);
    std::string bad = file.substr(0, data);
    bad.append(image.begin(), image.end());
    const std::string where = "the word at " + std::to_string(word) + " erased";
    if (fresh->LoadEep(bad)) {
      EXPECT_FALSE(fresh->controller->LoadChanges().empty()) << where << ": loaded and nothing told";
      Renew(fresh);
    } else {
      EXPECT_EQ(fresh->controller->GetImage().LastEepFault().kind, VConfigByteArray::EepFault::Kind::Layout) << where;
      EXPECT_LT(fresh->controller->GetCurrentIndex(), 0) << where << ": the refused load left a configuration";
    }
  }
}

// Every address word of a layout that points somewhere, with the start of the table that holds it:
// the groups' and arrays' words, the user table's, the phone lists' and the action lists'.
void PlacedWords(VEepSettingGroup& group, const std::vector<uint8_t>& image, std::map<int, int>& words)
{
  int table = -1;
  std::vector<int> own;
  for (VEepSetting* child : group.Children()) {
    if (auto* inner = dynamic_cast<VEepSettingGroup*>(child)) {
      if (inner->Enabled) PlacedWords(*inner, image, words);
      continue;
    }
    const auto* word = dynamic_cast<const VESAddr*>(child);
    if (!word || word->WordAt() < 0 || size_t(word->WordAt()) + 2 > image.size()) continue;
    const int value = Word(image, size_t(word->WordAt()));
    if (value == 0 || value == 0xFFFF) continue;
    table = table < 0 ? word->WordAt() : std::min(table, word->WordAt());
    own.push_back(word->WordAt());
  }
  for (const int w : own) words[w] = table;
}

// Each address word in turn pointed at 0, at the start of its own table and into the header, the file's
// check sums made again as a tool that wrote the word would: the load refuses the file naming that word,
// or gives the image of the good file. Never does a group, a user table part or a list take the bytes of
// the address table, the header or a group of another kind.
TEST_P(ModuleContract, AnEepWithAnAddressWordIntoATableOrTheHeaderIsRefusedByNameOrLoadsAsTheGoodFile)
{
  RowRig rig(Row());
  New(rig);
  if (HasFatalFailure()) return;
  const std::string file = rig.SaveEep();
  const std::vector<uint8_t> good = rig.Image();
  const std::vector<uint8_t> bytes(file.begin(), file.end());
  const size_t data = 2 + size_t(Word(bytes, 0));
  RowRig back(Row());
  ASSERT_TRUE(back.LoadEep(file));
  VConfigByteArray& held = back.controller->GetImage();
  const std::vector<uint8_t> saved(bytes.begin() + std::ptrdiff_t(data), bytes.end());
  // The words as the load met them, before the walk below measures every node where its turn would
  // come (the words of records the file leaves out among them).
  std::map<int, int> placed;
  PlacedWords(held.Root(), saved, placed);
  const AddressedGroupWalk walk(held);
  ASSERT_FALSE(placed.empty()) << "no address word found";
  // Every word of a layout of up to 32 (the older layouts' tables); 32 spread over a larger one, the
  // first and the last among them, so the row's entry stays cheap.
  std::vector<std::pair<int, int>> all(placed.begin(), placed.end()), words;
  const size_t count = std::min<size_t>(all.size(), 32);
  for (size_t k = 0; k < count; ++k) words.push_back(all[count == 1 ? 0 : k * (all.size() - 1) / (count - 1)]);
  const int header = held.HeaderLength / 2;
  auto fresh = std::make_unique<RowRig>(Row());
  int refused = 0;
  for (const auto& [word, table] : words) {
    std::set<int> targets{0, table, header};
    targets.erase(Word(saved, size_t(word)));
    for (const int target : targets) {
      std::vector<uint8_t> image = saved;
      image[size_t(word)] = uint8_t(target);
      image[size_t(word) + 1] = uint8_t(target >> 8);
      walk.Resum(image);
      std::string bad = file.substr(0, data);
      bad.append(image.begin(), image.end());
      const std::string where = "the word at " + std::to_string(word) + " pointed at " + std::to_string(target);
      if (fresh->LoadEep(bad)) {
        EXPECT_EQ(fresh->Image(), good) << where;
        Renew(fresh);
        continue;
      }
      ++refused;
      const VConfigByteArray::EepFault& fault = fresh->controller->GetImage().LastEepFault();
      EXPECT_EQ(fault.kind, VConfigByteArray::EepFault::Kind::Layout) << where;
      EXPECT_LT(fresh->controller->GetCurrentIndex(), 0) << where << ": the refused load left a configuration";
      // The word damaged, where it points and where it stands in the file: what the user mends.
      EXPECT_EQ(fault.word, word) << where;
      EXPECT_EQ(fault.address, target) << where;
      EXPECT_EQ(fault.wordInFile, int64_t(data) + word) << where;
    }
  }
  EXPECT_GT(refused, 0);
}

// The name each row proposes: the station name without what no file name may hold, else the model's.
TEST(ModuleTable, EveryRowProposesTheStationNameElseItsModel)
{
  std::string names;
  for (const TableRow& r : TableRows()) {
    RowRig rig(r.row);
    ASSERT_EQ(rig.New(r.row), CreateeepGoOn) << RowName(r);
    VPluggedMemoryMap& m = rig.Current();
    names += RowName(r);
    for (const char* station : {"", "PUMP 1", "=Pump 1.<a>", "<Pump>.\"North\" 'A'", "../x/y\\z:w.\x01q", ".."}) {
      if (m.StationName) m.StationName->SetValue(station);
      names += " | " + m.DefaultFileName();
    }
    names += '\n';
  }
  EXPECT_TRUE(MatchesGolden(DevicesGoldenDir() + "/proposed_file_names.txt", names));
}

INSTANTIATE_TEST_SUITE_P(Table, ModuleContract, ::testing::ValuesIn(TableRows()),
                         [](const auto& info) { return RowName(info.param); });

// The program offers for a new configuration exactly the types and versions of the table's rows
// marked offered; the others only the simulator serves.
TEST(ModuleTable, TheNewConfigurationMenuOffersTheRowsMarkedOffered)
{
  ControllerFixtureBase fakes;
  for (const DeviceModuleEntry& m : DeviceModuleTable()) fakes.window.enabledModules[m.name] = 1;
  FakeCommChannel channel;
  TKXADCdect controller(&channel, fakes.Services(), DeviceModuleClasses());
  std::set<std::pair<uint32_t, uint32_t>> menu, offered, served;
  for (const NewConfigurationItem& item : controller.BuildNewConfigurationMenu())
    for (const NewConfigurationItem::Version& v : item.versions)
      EXPECT_TRUE(menu.insert({item.tag, v.tag}).second) << item.caption << " " << v.caption << " twice";
  for (const TableRow& c : TableRows()) (c.row.offered ? offered : served).insert({c.row.type, c.row.version});
  EXPECT_EQ(menu, offered);
  // A type and version offered in no variant: the simulator's only.
  for (const auto& s : offered) served.erase(s);
  EXPECT_EQ(served, (std::set<std::pair<uint32_t, uint32_t>>{{0x07D302, 0x0700},
                                                              {0x07D302 | VPluggedMemoryMap08__D3__02::EightInputs, 0x0700},
                                                              {0x19D382, 0x0300},
                                                              {0x23D382, 0x0300},
                                                              {0xB51280, 0x0100}}));
}

// ---------------------------------------------------------------------------------------------
// The unattended write through the program

// kx-devsim serving the row, speaking its type's first protocol.
QStringList RowSimulator(const DeviceTypeRow& row)
{
  QStringList args{"--type", QString::fromStdString(devsim::SimTypeText(row.type)), "--version",
                   QString::fromStdString(devsim::SimVersionText(row.version))};
  if (!row.variant.empty()) args << "--variant" << QString::fromStdString(row.variant);
  return args;
}

// A configuration of the row that the simulator's new one is not: another station name. Its .eep file,
// its document as a file, and as the rig shows it.
struct RowFiles {
  std::string eep, document, xml;
};

RowFiles ChangedRow(const DeviceTypeRow& row)
{
  RowRig rig(row);
  RowFiles files;
  EXPECT_EQ(rig.New(row), CreateeepGoOn);
  // Without a change, a write that sent nothing would read back as the file.
  if (VSettingVarByteArray* station = rig.Current().StationName) station->SetValue("WELL 9");
  else if (auto* kx4x = dynamic_cast<VPluggedMemoryMap08__D3__02*>(&rig.Current())) kx4x->Kx4x.PIN->SetValue("4711");
  else ADD_FAILURE() << "the row's configuration has nothing changed";
  rig.controller->SettingsRoot()->RequestAccept();
  QBuffer eep;
  eep.open(QIODevice::WriteOnly);
  EXPECT_TRUE(rig.controller->SaveEep(eep));
  files.eep = eep.data().toStdString();
  files.xml = files.document = rig.SaveXml();
  // The rig's services have no language: the terminals' GPRS mode shows as its key, where the program
  // writes the text of its item (which it reads in any language).
  if (const size_t at = files.document.find("<GprsEnable>GprsEnable_0<"); at != std::string::npos)
    files.document.replace(at, std::strlen("<GprsEnable>GprsEnable_0"), "<GprsEnable>Data call (CSD)");
  return files;
}

// The settings the device's memory holds, as the row's module reads them. (Texts that no document
// holds, such as the B5's battery texts, come from the program's language files and may differ in
// length from those made here.)
std::string HeldSettings(const DeviceTypeRow& row, const QByteArray& memory)
{
  RowRig rig(row);
  EXPECT_EQ(rig.New(row), CreateeepGoOn);
  EXPECT_GT(rig.Interpret(std::vector<uint8_t>(memory.begin(), memory.end())), 0);
  return SettingsOf(WithoutTime(rig.SaveXml()));
}

class ProgramWrite : public ::testing::TestWithParam<TableRow> {
protected:
  const DeviceTypeRow& Row() const { return GetParam().row; }
  // A device tells its variant only on protocols 4 and 5; an .eep names none, so the rows of a variant
  // are written there.
  bool VariantOnTheLine() const
  {
    const std::vector<int>& protocols = GetParam().module->protocols;
    return !Row().options.empty() && std::find(protocols.begin(), protocols.end(), 4) != protocols.end();
  }
  void WriteAndCheck(const std::string& file, const std::string& name, const RowFiles& files, bool overProtocol4 = false)
  {
    QStringList simulator = RowSimulator(Row()), program;
    if (overProtocol4) {
      simulator << "--protocol" << "4" << "--password" << "1234";
      program << "/PASSWORD=1234";
    }
    // The program in one language whatever the machine's: the texts no document holds come from it.
    const UnattendedWrite w =
        WriteUnattended(simulator, file, QString::fromStdString(name), "cs_CZ.UTF-8", 120000, program);
    EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
    ASSERT_FALSE(w.memory.isEmpty()) << "kx-devsim saved no memory";
    EXPECT_EQ(HeldSettings(Row(), w.memory), SettingsOf(WithoutTime(files.xml)));
  }
  // The row's changed configuration, made once for both of its writes (the rig's clock is fixed, so a
  // second making gives the same files).
  const RowFiles& Files() const
  {
    static std::map<std::string, RowFiles> made;
    const std::string name = RowName(GetParam());
    auto it = made.find(name);
    if (it == made.end()) it = made.emplace(name, ChangedRow(Row())).first;
    return it->second;
  }
};

TEST_P(ProgramWrite, AnUnattendedWriteOfItsEepEndsWithOneAndTheDeviceHoldsIt)
{
  const RowFiles& files = Files();
  WriteAndCheck(files.eep, "row.eep", files, VariantOnTheLine());
}

TEST_P(ProgramWrite, AnUnattendedWriteOfItsDocumentEndsWithOneAndTheDeviceHoldsIt)
{
  const RowFiles& files = Files();
  WriteAndCheck(files.document, "row.xml", files);
}

// What a unit of the row may hold where kx-devsim's new one holds what the page offers: memory
// addresses and their bytes. A new 08-D3-02 holds the pulse length 0; a unit also takes attempts,
// temperature bounds and redirection inputs that the page never offers.
std::map<size_t, uint8_t> HeldBeyondThePage(const TableRow& row)
{
  if (std::string(row.module->name) != "08__D3__02") return {};
  constexpr size_t options = 64;
  return {{options + 9, 0},     // pulse length
          {options + 10, 200},  // SMS send attempts
          {options + 11, 0x9C}, // low bound -100 °C
          {options + 13, 126},  // high bound
          {options + 36, 40},   // source of the first redirection: input 41
          {options + 37, 200}}; // its destination
}

// What the row's unit holds, read by the row's module, saved as a document and written back by the
// program: the write ends with 1 and the unit holds what it held, so the document takes every value the
// unit serves.
TEST_P(ProgramWrite, ItsOwnMemoryReadAndSavedAsADocumentWritesBackAsItWas)
{
  QStringList simulator = RowSimulator(Row());
  QByteArray held = UntouchedMemory(simulator);
  ASSERT_FALSE(held.isEmpty()) << "kx-devsim saved no memory";
  const std::map<size_t, uint8_t> beyond = HeldBeyondThePage(GetParam());
  QTemporaryDir dir;
  if (!beyond.empty()) {
    for (const auto& [at, value] : beyond) {
      ASSERT_LT(at, size_t(held.size()));
      held[qsizetype(at)] = char(value);
    }
    const QString image = dir.filePath("held.img");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly) && file.write(held) == held.size());
    file.close();
    // The image names the unit's memory; its variant is the row's module's business.
    simulator = QStringList{"--type", simulator[1], "--version", simulator[3], "--image", image};
    ASSERT_EQ(UntouchedMemory(simulator), held);
  }
  RowRig rig(Row());
  ASSERT_EQ(rig.New(Row()), CreateeepGoOn);
  ASSERT_GT(rig.Interpret(std::vector<uint8_t>(held.begin(), held.end())), 0);
  std::string document = rig.SaveXml();
  // As the program writes the terminals' GPRS mode, by its item's text (see ChangedRow).
  if (const size_t at = document.find("<GprsEnable>GprsEnable_0<"); at != std::string::npos)
    document.replace(at, std::strlen("<GprsEnable>GprsEnable_0"), "<GprsEnable>Data call (CSD)");
  const UnattendedWrite w = WriteUnattended(simulator, document, "read.xml", "cs_CZ.UTF-8", 120000);
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  ASSERT_FALSE(w.memory.isEmpty()) << "kx-devsim saved no memory";
  EXPECT_EQ(HeldSettings(Row(), w.memory), HeldSettings(Row(), held));
  for (const auto& [at, value] : beyond) EXPECT_EQ(uint8_t(w.memory[qsizetype(at)]), value) << "at " << at;
}

INSTANTIATE_TEST_SUITE_P(Table, ProgramWrite, ::testing::ValuesIn(TableRows()),
                         [](const auto& info) { return RowName(info.param); });

// An unattended write of a .eep whose group's address word points back into the settings before the
// group (the 08-D3-02's third text pointer into the option bytes, the A4's input array one byte back),
// or reads as erased among placed ones (the 08-D3-02's input messages), ends with 2 and the file's
// reason, and the device keeps what it held.
TEST(DamagedEepUnattended, AnAddressMovedBackEndsTwoAndWritesNothing)
{
  struct Case {
    uint32_t type;
    uint16_t version;
    size_t word;   // the address word's image offset
    int address;   // its damaged value; -1: one byte back
  };
  for (const Case& c : {Case{0x08D302, 0x0700, 4, 0x54}, Case{0xA4D380, 0x0200, 22, -1},
                        Case{0x08D302, 0x0700, 0, 0xFFFF}}) {
    const std::vector<TableRow> rows = TableRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TableRow& r) { return r.row.type == c.type && r.row.version == c.version; });
    ASSERT_NE(row, rows.end());
    std::string file = ChangedRow(row->row).eep;
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    const size_t at = 2 + size_t(Word(bytes, 0)) + c.word;
    const int was = Word(bytes, at);
    const int moved = c.address < 0 ? was - 1 : c.address;
    ASSERT_NE(moved, was) << RowName(*row);
    file[at] = char(moved & 0xFF);
    file[at + 1] = char(moved >> 8);
    const QStringList simulator = RowSimulator(row->row);
    const UnattendedWrite run = WriteUnattended(simulator, file, "damaged.eep", "en_US.UTF-8");
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, ExitFailure) << RowName(*row) << ": " << errors;
    EXPECT_NE(errors.find("cannot be read as settings of this device type"), std::string::npos) << errors;
    EXPECT_FALSE(run.memory.isEmpty()) << RowName(*row);
    EXPECT_EQ(run.memory, UntouchedMemory(simulator)) << RowName(*row);
  }
}

// An unattended write of a .eep whose settings do not match their check sum (a CRC-16 word of the
// A4, the older layout's additive byte after its address words) ends with 2 and the line naming the
// file, and the device keeps what it held.
TEST(DamagedEepUnattended, ACheckSumThatDoesNotMatchEndsTwoAndWritesNothing)
{
  struct Case {
    uint32_t type;
    uint16_t version;
    size_t sum;  // the image offset of a check sum's byte
  };
  for (const Case& c : {Case{0xA4D380, 0x0200, 2}, Case{0x30D382, 0x0100, 42}}) {
    const std::vector<TableRow> rows = TableRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TableRow& r) { return r.row.type == c.type && r.row.version == c.version; });
    ASSERT_NE(row, rows.end());
    std::string file = ChangedRow(row->row).eep;
    const std::vector<uint8_t> bytes(file.begin(), file.end());
    file[2 + size_t(Word(bytes, 0)) + c.sum] ^= 0x01;
    RowRig loaded(row->row);
    ASSERT_TRUE(loaded.LoadEep(file)) << RowName(*row);
    ASSERT_TRUE(loaded.controller->LoadChecksumMismatch()) << RowName(*row) << ": no check sum at " << c.sum;
    const QStringList simulator = RowSimulator(row->row);
    const UnattendedWrite run = WriteUnattended(simulator, file, "changed.eep", "en_US.UTF-8");
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, ExitFailure) << RowName(*row) << ": " << errors;
    EXPECT_NE(errors.find("changed.eep do not match its check sum"), std::string::npos) << errors;
    EXPECT_NE(errors.find("Nothing was written"), std::string::npos) << errors;
    EXPECT_FALSE(run.memory.isEmpty()) << RowName(*row);
    EXPECT_EQ(run.memory, UntouchedMemory(simulator)) << RowName(*row);
  }
}

// An unattended write of an analog unit's .eep whose user table's names, phones or prefixes word reads 0,
// where the address table begins, its check byte mended: it ends with 2, names the word, and the unit keeps
// what it held (it never takes the address table as its users' names, numbers or message prefixes).
TEST(DamagedEepUnattended, AUserTableWordIntoTheAddressTableEndsTwoNamingIt)
{
  struct Case {
    uint32_t type;
    VGlobalUserXXX2Eep* (VGlobalUserList::*pool)();
  };
  for (const Case& c : {Case{0x19D382, &VGlobalUserList::GetNamesEep}, Case{0x19D382, &VGlobalUserList::GetPhonesEep},
                        Case{0x23D382, &VGlobalUserList::GetPrefixesEep}}) {
    const std::vector<TableRow> rows = TableRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TableRow& r) { return r.row.type == c.type && r.row.version == 0x0300; });
    ASSERT_NE(row, rows.end());
    const std::string good = ChangedRow(row->row).eep;
    RowRig rig(row->row);
    ASSERT_TRUE(rig.LoadEep(good)) << RowName(*row);
    auto* unit = dynamic_cast<VAnalogUnitMap*>(&rig.Current());
    ASSERT_TRUE(unit && unit->Unit.Users) << RowName(*row);
    const int word = (unit->Unit.Users->*c.pool)()->GetAddrWord()->WordAt();
    ASSERT_GE(word, 0);
    std::vector<uint8_t> bytes(good.begin(), good.end());
    const size_t data = 2 + size_t(Word(bytes, 0));
    std::vector<uint8_t> image(bytes.begin() + std::ptrdiff_t(data), bytes.end());
    image[size_t(word)] = image[size_t(word) + 1] = 0;
    AddressedGroupWalk(rig.controller->GetImage()).Resum(image);
    std::string file = good.substr(0, data);
    file.append(image.begin(), image.end());
    const QStringList simulator = RowSimulator(row->row);
    const UnattendedWrite run = WriteUnattended(simulator, file, "damaged.eep", "en_US.UTF-8");
    const std::string errors = run.errors.toStdString();
    EXPECT_EQ(run.exitCode, ExitFailure) << RowName(*row) << ": " << errors;
    EXPECT_NE(errors.find("The address word at byte " + std::to_string(word) + " of the settings"), std::string::npos)
        << errors;
    EXPECT_FALSE(run.memory.isEmpty()) << RowName(*row);
    EXPECT_EQ(run.memory, UntouchedMemory(simulator)) << RowName(*row);
  }
}

// A .eep whose word of an event's user list (read where the event table's lists lie) or of a user subset
// (a record of the device-wide user table) points at 0, at the word itself or into the header, its check
// sums mended: the load refuses it naming that word, so the device never looks for those users elsewhere.
TEST(DamagedEepWords, AUserListOrSubsetWordPointingAwayIsRefusedNamingIt)
{
  struct Case {
    uint32_t type;
    uint16_t version;
  };
  for (const Case& c : {Case{0x19D382, 0x0300}, Case{0xA4D380, 0x0200}}) {
    const std::vector<TableRow> rows = TableRows();
    const auto row = std::find_if(rows.begin(), rows.end(),
                                  [&](const TableRow& r) { return r.row.type == c.type && r.row.version == c.version; });
    ASSERT_NE(row, rows.end());
    std::string good;
    {
      RowRig rig(row->row);
      ASSERT_EQ(rig.New(row->row), CreateeepGoOn);
      // An event with a recipient, so its list has a body and a word.
      if (auto* unit = dynamic_cast<VAnalogUnitMap*>(&rig.Current())) {
        ASSERT_TRUE(unit->Unit.Users && unit->Unit.Users->AddUser());
        ASSERT_TRUE(unit->Unit.MessageUsers[0] && unit->Unit.MessageUsers[0]->AddMember(0));
        rig.controller->SettingsRoot()->RequestAccept();
      }
      good = rig.SaveEep();
    }
    RowRig back(row->row);
    ASSERT_TRUE(back.LoadEep(good)) << RowName(*row);
    int word = -1;
    if (auto* unit = dynamic_cast<VAnalogUnitMap*>(&back.Current()))
      word = unit->Unit.MessageUsers[0]->GetEep()->GetAddrWord()->WordAt();
    else if (auto* a4 = dynamic_cast<VPluggedMemoryMapA4__D3__80*>(&back.Current()))
      word = a4->Settings.UsersCanConfig->GetEep()->GetAddrWord()->WordAt();
    ASSERT_GE(word, 0) << RowName(*row);
    const std::vector<uint8_t> bytes(good.begin(), good.end());
    const size_t data = 2 + size_t(Word(bytes, 0));
    const std::vector<uint8_t> saved(bytes.begin() + std::ptrdiff_t(data), bytes.end());
    const AddressedGroupWalk walk(back.controller->GetImage());
    for (const int target : {0, word, back.controller->GetImage().HeaderLength / 2}) {
      std::vector<uint8_t> image = saved;
      image[size_t(word)] = uint8_t(target);
      image[size_t(word) + 1] = uint8_t(target >> 8);
      walk.Resum(image);
      std::string bad = good.substr(0, data);
      bad.append(image.begin(), image.end());
      const std::string where = RowName(*row) + ": the word at " + std::to_string(word) + " pointed at " +
                                std::to_string(target);
      auto fresh = std::make_unique<RowRig>(row->row);
      ASSERT_FALSE(fresh->LoadEep(bad)) << where;
      const VConfigByteArray::EepFault& fault = fresh->controller->GetImage().LastEepFault();
      EXPECT_EQ(fault.kind, VConfigByteArray::EepFault::Kind::Layout) << where;
      EXPECT_EQ(fault.word, word) << where;
      EXPECT_EQ(fault.address, target) << where;
    }
  }
}

// The address word of the group that holds part, when a group with a word of its own holds it.
const VESAddr* GroupWordOf(VEepSettingGroup& group, const VEepSetting& part)
{
  for (VEepSetting* child : group.Children()) {
    if (child == &part) {
      auto* dak = dynamic_cast<VESGDakGroup*>(&group);
      return dak ? dak->GetAddressSetting() : nullptr;
    }
    if (auto* inner = dynamic_cast<VEepSettingGroup*>(child))
      if (const VESAddr* word = GroupWordOf(*inner, part)) return word;
  }
  return nullptr;
}

// A .eep of every layout with actions, one SMS of its first numbered event told to a user: the word inside
// the action's bytes that gives its users' record, pointed into the header, into the address table, one
// byte past that record or at the user's own record, its check sums mended, is refused naming that word
// (in the settings and in the file). 0, which the program writes for an action without a record, loads as
// an action without users.
TEST(DamagedEepWords, AnActionsUserListWordAtNoRecordIsRefusedNamingItAndZeroIsNoUsers)
{
  enum Aim { IntoTheHeader, IntoTheAddressTable, OneByteOffTheRecord, AtTheUsersRecord, Zero };
  int layouts = 0;
  for (const TableRow& row : TableRows()) {
    std::string good;
    {
      RowRig rig(row.row);
      ASSERT_EQ(rig.New(row.row), CreateeepGoOn) << RowName(row);
      auto* module = dynamic_cast<VNewLayoutMap*>(&rig.Current());
      if (!module) continue;
      VActionList* list = module->ActionList(0x1000);
      ASSERT_NE(list, nullptr) << RowName(row);
      VMostGlobalUserList& table = list->Table();
      const int user = AddTreeUser(table);
      auto* sms = static_cast<VActionWithUsers*>(list->InsertAction(0, std::make_unique<VActionSMS>(*list, table)));
      ASSERT_NE(sms, nullptr) << RowName(row);
      sms->SetText("DOOR");
      table.Subsets()[size_t(sms->SubsetIndex())].Members = {user};
      table.ChildChanged(nullptr, false);
      list->ChildChanged(nullptr, false);
      rig.controller->SettingsRoot()->RequestAccept();
      good = rig.SaveEep();
    }
    ++layouts;
    RowRig back(row.row);
    ASSERT_TRUE(back.LoadEep(good)) << RowName(row);
    auto& module = dynamic_cast<VNewLayoutMap&>(back.Current());
    VActionList& list = *module.ActionList(0x1000);
    ASSERT_EQ(list.ActionCount(), 1) << RowName(row);
    const std::vector<uint8_t> bytes(good.begin(), good.end());
    const size_t data = 2 + size_t(Word(bytes, 0));
    const std::vector<uint8_t> saved(bytes.begin() + std::ptrdiff_t(data), bytes.end());
    // The body where the file's event table puts it: entry count, flags, then the action's length and type
    // bytes before its word.
    const int word = Word(saved, size_t(list.GetRef()->WordAt())) + 4;
    const int record = Word(saved, size_t(word));
    const auto& told = *static_cast<const VActionWithUsers*>(list.Actions().front());
    ASSERT_EQ(list.Table().Subsets()[size_t(told.SubsetIndex())].Members, std::vector<int32_t>{0}) << RowName(row);
    VConfigByteArray& held = back.controller->GetImage();
    std::map<int, int> placed;
    PlacedWords(held.Root(), saved, placed);
    ASSERT_FALSE(placed.empty()) << RowName(row);
    // The group that holds the user table has its word in the address table; the first user follows the
    // table's length and count words.
    const VESAddr* usersWord = GroupWordOf(held.Root(), *list.Table().GetEep());
    ASSERT_TRUE(usersWord && placed.count(usersWord->WordAt())) << RowName(row);
    const int addressTable = placed[usersWord->WordAt()];
    const int firstUser = Word(saved, size_t(usersWord->WordAt())) + 4;
    const AddressedGroupWalk walk(held);
    for (const Aim aim : {IntoTheHeader, IntoTheAddressTable, OneByteOffTheRecord, AtTheUsersRecord, Zero}) {
      const int target = aim == IntoTheHeader         ? held.HeaderLength / 2
                         : aim == IntoTheAddressTable ? addressTable
                         : aim == OneByteOffTheRecord ? record + 1
                         : aim == AtTheUsersRecord    ? firstUser
                                                      : 0;
      std::vector<uint8_t> image = saved;
      image[size_t(word)] = uint8_t(target);
      image[size_t(word) + 1] = uint8_t(target >> 8);
      walk.Resum(image);
      std::string bad = good.substr(0, data);
      bad.append(image.begin(), image.end());
      const std::string where = RowName(row) + ": the action's word at " + std::to_string(word) + " pointed at " +
                                std::to_string(target);
      RowRig fresh(row.row);
      if (aim == Zero) {
        ASSERT_TRUE(fresh.LoadEep(bad)) << where;
        const VActionList& none = *dynamic_cast<VNewLayoutMap&>(fresh.Current()).ActionList(0x1000);
        ASSERT_EQ(none.ActionCount(), 1) << where;
        const auto& sms = *static_cast<const VActionWithUsers*>(none.Actions().front());
        EXPECT_EQ(sms.Text(), "DOOR") << where;
        EXPECT_TRUE(none.Table().Subsets()[size_t(sms.SubsetIndex())].Members.empty()) << where;
        continue;
      }
      ASSERT_FALSE(fresh.LoadEep(bad)) << where;
      const VConfigByteArray::EepFault& fault = fresh.controller->GetImage().LastEepFault();
      EXPECT_EQ(fault.kind, VConfigByteArray::EepFault::Kind::Layout) << where;
      EXPECT_LT(fresh.controller->GetCurrentIndex(), 0) << where << ": the refused load left a configuration";
      EXPECT_EQ(fault.word, word) << where;
      EXPECT_EQ(fault.wordInFile, int64_t(data) + word) << where;
      EXPECT_EQ(fault.address, target) << where;
    }
  }
  // The A0-D3-02's, the A4-D3-80's and the B5-12-F0's layouts keep actions.
  EXPECT_GE(layouts, 3);
}

// ---------------------------------------------------------------------------------------------
// End to end over a pseudo-terminal

struct LineRow {
  TableRow row;
  int protocol;
};

void PrintTo(const LineRow& c, std::ostream* out) { *out << RowName(c.row) << " protocol " << c.protocol; }

std::vector<LineRow> LineRows()
{
  std::vector<LineRow> rows;
  for (const TableRow& c : TableRows())
    for (int p : c.module->protocols) rows.push_back({c, p});
  return rows;
}

// The rows that speak a protocol, each named by its type alone: a type's rows of every protocol
// share the entry of its other per-type suites.
std::vector<LineRow> ProtocolRows(int protocol)
{
  std::vector<LineRow> rows;
  for (const LineRow& r : LineRows())
    if (r.protocol == protocol) rows.push_back(r);
  return rows;
}

// A plain read leaves nothing to save (the next read would ask to save what nobody edited), and
// neither does what the program keeps up to date for a file (the clock it would write).
void ExpectNothingToSave(PtyControllerBase& pc)
{
  const std::vector<bool>& saved = pc.window.saved;
  ASSERT_FALSE(saved.empty());
  EXPECT_TRUE(saved.back()) << "the read marks the configuration changed";
  const size_t before = saved.size();
  pc.controller->UpdateXml();
  EXPECT_TRUE(std::find(saved.begin() + long(before), saved.end(), false) == saved.end()) << "a look at it marks it changed";
}

class ModuleOverPty : public ::testing::TestWithParam<LineRow> {
protected:
  const DeviceTypeRow& Row() const { return GetParam().row.row; }
  // kx-devsim's new B5 3.00 holds the battery input's texts in Czech: the first read puts the
  // language's in (the rig's answers with its keys), tells it and leaves it to save.
  bool ToldOnFirstRead() const { return (Row().type & 0xFFFFFF) == 0xB512F0 && Row().version >= 0x0300; }
  std::vector<std::string> FirstRead() const
  {
    if (!ToldOnFirstRead()) return {"EepReadOK"};
    return {"LoadChanges\nB5__12__F0_overrideTold", "EepReadOK"};
  }
  QStringList SimulatorArgs() const
  {
    QStringList args{"--type", QString::fromStdString(devsim::SimTypeText(Row().type)), "--version",
                     QString::fromStdString(devsim::SimVersionText(Row().version)), "--protocol",
                     QString::number(GetParam().protocol), "--password", "1234"};
    if (!Row().variant.empty()) args << "--variant" << QString::fromStdString(Row().variant);
    return args;
  }
  // Reads the device with a controller of its own; the document and the image read, or empty when the read
  // failed.
  std::string ReadBack(const std::string& port, std::vector<uint8_t>& image)
  {
    PtyControllerBase pc(port, DeviceModuleClasses(RowRig::Frames(Row())));
    pc.options.password = "1234";
    const std::vector<std::string> result = pc.Transfer(false);
    EXPECT_EQ(result, std::vector<std::string>{"EepReadOK"});
    if (result != std::vector<std::string>{"EepReadOK"}) return {};
    EXPECT_EQ(DeviceModuleTable()[size_t(pc.controller->GetCurrentIndex())].name, GetParam().row.module->name);
    // The bytes as read, before anything the program keeps up to date (a clock it would write) moves.
    VConfigByteArray& held = pc.controller->GetImage();
    for (int a = 0; a < held.GetUsedLength(); ++a) image.push_back(held.GetShowingByte(a));
    ExpectNothingToSave(pc);
    const VConfigByteArray_EEPROMid_& id = pc.controller->GetImage().Identity();
    pc.controller->UpdateXml();
    // The 07/08-D3-02 tells only its three type bytes on the line: its 8-input unit reads as the
    // 24-input one, whose memory layout it shares, so nothing it holds is lost.
    const uint32_t low = Row().type & 0xFFFFFF;
    const uint32_t told = low == 0x07D302 || low == 0x08D302 ? low : Row().type;
    EXPECT_EQ(id.TypeCode() | uint32_t(pc.controller->GetImage().OptionsByte) << 24, told)
        << pc.controller->GetXml().FindPath("information/DeviceName", true)->GetText();
    EXPECT_EQ(id.MajorVersion << 8 | id.MinorVersion, Row().version);
    pc.controller->UpdateXml();
    return WithoutTime(pc.controller->GetXml().SaveToString());
  }
};

// kx-devsim serves the row's new configuration; the program reads it, writes it back with a station name of
// its own, and a read of its own gives the same settings.
TEST_P(ModuleOverPty, AConfigurationWrittenReadsBackTheSame)
{
  QTemporaryDir dir;
  const QString memory = dir.filePath("memory.bin");
  Simulator sim(SimulatorArgs(), memory);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start: " << sim.process.readAllStandardError().toStdString();
  std::string written;
  {
    PtyControllerBase pc(sim.path, DeviceModuleClasses(RowRig::Frames(Row())));
    pc.options.password = "1234";
    ASSERT_EQ(pc.Transfer(false), FirstRead());
    if (ToldOnFirstRead()) EXPECT_EQ(std::vector<bool>(pc.window.saved.end() - 2, pc.window.saved.end()), (std::vector<bool>{true, false}));
    else ExpectNothingToSave(pc);
    VPluggedMemoryMap& m = *pc.controller->CurrentModule();
    if (m.StationName) m.StationName->SetValue("CONTRACT 7");
    pc.controller->SettingsRoot()->RequestAccept();
    ASSERT_EQ(pc.Transfer(true), std::vector<std::string>{"EepWriteOK"});
    pc.controller->UpdateXml();
    written = WithoutTime(pc.controller->GetXml().SaveToString());
    EXPECT_EQ(m.StationName == nullptr, written.find("CONTRACT 7") == std::string::npos);
  }
  std::vector<uint8_t> image;
  EXPECT_EQ(ReadBack(sim.path, image), written);
  // What was read is what the device holds, byte for byte.
  sim.Stop();
  ASSERT_FALSE(image.empty());
  const QByteArray held = ReadFile(memory);
  ASSERT_GE(size_t(held.size()), image.size());
  EXPECT_EQ(std::vector<uint8_t>(held.begin(), held.begin() + long(image.size())), image);
}

// Transfers pressed one after another, each from the event loop the moment the connection of the one
// before starts to wind down (the device reset or logged out); each one's result messages, and how
// many of the presses met the wind-down.
struct BackToBack {
  std::vector<std::vector<std::string>> results;
  int metWindDown = 0;
};

BackToBack PressBackToBack(PtyControllerBase& pc, const std::vector<bool>& writes)
{
  BackToBack run;
  QObject guard;
  bool posted = false;
  const auto windingDown = [&] { return pc.controller->GetEngine()->GetConnState() == ConnStateDisconnecting; };
  const auto press = [&](bool write) {
    pc.messages.messages.clear();
    if (!write) {
      pc.controller->Read();
      return;
    }
    VPluggedMemoryMap& m = *pc.controller->CurrentModule();
    if (m.StationName) m.StationName->SetValue("QUICK 7");
    pc.controller->SettingsRoot()->RequestAccept();
    pc.controller->Write();
  };
  pc.window.onReadWriteEnabled = [&] {
    if (posted || pc.messages.messages.empty() || run.results.size() + 1 >= writes.size() || !windingDown()) return;
    posted = true;
    QTimer::singleShot(0, &guard, [&] {
      posted = false;
      run.metWindDown += windingDown();
      run.results.push_back(pc.messages.Texts());
      press(writes[run.results.size()]);
    });
  };
  press(writes.front());
  RunUntil([&] { return run.results.size() + 1 == writes.size() && !pc.messages.messages.empty(); }, 30000);
  pc.window.onReadWriteEnabled = nullptr;
  run.results.push_back(pc.messages.Texts());
  return run;
}

class BackToBackOverPty : public ModuleOverPty {};

// A user who presses Read or Write again at once gets the transfer, not a device that "stopped
// responding": the controller follows the engine into the new connection instead of closing the port
// under it.
TEST_P(BackToBackOverPty, ATransferPressedWhileTheConnectionWindsDownRuns)
{
  Simulator sim(SimulatorArgs());
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start: " << sim.process.readAllStandardError().toStdString();
  PtyControllerBase pc(sim.path, DeviceModuleClasses(RowRig::Frames(Row())));
  pc.options.password = "1234";
  const std::vector<std::string> read{"EepReadOK"}, written{"EepWriteOK"};
  const BackToBack run = PressBackToBack(pc, {false, false, true, false});
  EXPECT_EQ(run.results, (std::vector<std::vector<std::string>>{read, read, written, read}));
  // Protocol 3 ends a connection without a word to the device: there is nothing to meet.
  EXPECT_EQ(run.metWindDown, GetParam().protocol == 3 ? 0 : 3);
  VPluggedMemoryMap& m = *pc.controller->CurrentModule();
  if (m.StationName) {
    EXPECT_EQ(m.StationName->GetBytes(), "QUICK 7");
  }
}

// The 19-D3-82's event recipients, as read from the device, are what it holds, not an edit.
TEST(AnalogUnitOverPty, RecipientsReadLeaveNothingToSave)
{
  const DeviceTypeRow row{0x19D382, 0x0300, {}, {}};
  Simulator sim({"--type", "19-D3-82", "--version", "3.00"});
  ASSERT_FALSE(sim.path.empty());
  const auto recipients = [](VAnalogUnitMap& unit) {
    return std::array{unit.Unit.MessageUsers[0], unit.Unit.Inputs[0].UsersLH, unit.Unit.Analogs[0].UsersMH};
  };
  {
    PtyControllerBase pc(sim.path, DeviceModuleClasses(RowRig::Frames(row)));
    ASSERT_EQ(pc.Transfer(false), std::vector<std::string>{"EepReadOK"});
    auto* unit = dynamic_cast<VAnalogUnitMap*>(pc.controller->CurrentModule());
    ASSERT_TRUE(unit && unit->Unit.Users && unit->Unit.Users->AddUser());
    for (VUserList* list : recipients(*unit)) ASSERT_TRUE(list && list->AddMember(0));
    pc.controller->SettingsRoot()->RequestAccept();
    ASSERT_EQ(pc.Transfer(true), std::vector<std::string>{"EepWriteOK"});
  }
  PtyControllerBase pc(sim.path, DeviceModuleClasses(RowRig::Frames(row)));
  ASSERT_EQ(pc.Transfer(false), std::vector<std::string>{"EepReadOK"});
  auto* unit = dynamic_cast<VAnalogUnitMap*>(pc.controller->CurrentModule());
  ASSERT_TRUE(unit);
  for (VUserList* list : recipients(*unit)) EXPECT_EQ(list->GetMembers(), std::vector<uint8_t>{0});
  ExpectNothingToSave(pc);
}

std::string TypeName(const ::testing::TestParamInfo<LineRow>& info) { return RowName(info.param.row); }

constexpr std::array kLineProtocols{2, 3, 4, 5};

// A protocol a type speaks without a suite of its own would leave the type's transfers unproven.
TEST(ModuleOverPtyRows, EveryProtocolOfTheTableHasItsSuite)
{
  for (const LineRow& r : LineRows())
    EXPECT_NE(std::find(kLineProtocols.begin(), kLineProtocols.end(), r.protocol), kLineProtocols.end())
        << RowName(r.row) << " protocol " << r.protocol;
}

INSTANTIATE_TEST_SUITE_P(Protocol2, ModuleOverPty, ::testing::ValuesIn(ProtocolRows(2)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol3, ModuleOverPty, ::testing::ValuesIn(ProtocolRows(3)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol4, ModuleOverPty, ::testing::ValuesIn(ProtocolRows(4)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol5, ModuleOverPty, ::testing::ValuesIn(ProtocolRows(5)), TypeName);

// One type on each protocol: the 24-input 07-D3-02 on 2, the A4-D3-80 on 3, 4 and 5.
std::vector<LineRow> BackToBackRows(int protocol)
{
  std::vector<LineRow> rows;
  for (const LineRow& r : ProtocolRows(protocol))
    if ((r.row.row.type == 0x07D302 && r.row.row.variant.empty()) || r.row.row.type == 0xA4D380) rows.push_back(r);
  return rows;
}

INSTANTIATE_TEST_SUITE_P(Protocol2, BackToBackOverPty, ::testing::ValuesIn(BackToBackRows(2)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol3, BackToBackOverPty, ::testing::ValuesIn(BackToBackRows(3)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol4, BackToBackOverPty, ::testing::ValuesIn(BackToBackRows(4)), TypeName);
INSTANTIATE_TEST_SUITE_P(Protocol5, BackToBackOverPty, ::testing::ValuesIn(BackToBackRows(5)), TypeName);

} // namespace
} // namespace kxtest
