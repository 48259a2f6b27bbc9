// The analog inputs' tables of a loaded .eep: a table the input's kind and board replace is told by
// the load; a file the program saved itself loads without a word.
#include "A4Rig.h"
#include "PtyRig.h"

#include "analog/AnalogKinds.h"
#include "analog/VOneAnaInput7.h"
#include "foundation/XmlUtils.h"
#include "model/VESGroups.h"
#include "support/UnattendedWrite.h"

namespace kxtest {
namespace {

using A4 = VPluggedMemoryMapA4__D3__80;

// The inputs on the expansion board, by index.
std::vector<int> ExpansionInputs(A4Rig& rig)
{
  std::vector<int> inputs;
  for (int i = 0; i < rig.Module().AnalogInputCount(); ++i)
    if (VOneAnaInput7* in = rig.Module().AnalogInput(i); in && in->OnExpansion) inputs.push_back(i);
  return inputs;
}

// The base board's table of an input's kind, as long as the expansion board's: a voltage or current
// input's ends at the base board's counts, a sensor's the base board's standard table.
std::vector<TAinLinearPoint> BaseTable(const VOneAnaInput7& in)
{
  const int kind = in.Kind.GetValue();
  if (kind != 0 && kind != 1) return AinStandardTable(kind, false, 0);
  std::vector<TAinLinearPoint> points = in.Linear.Items;
  points.back().Orig = kind == 0 ? 3392 : 3277;
  return points;
}

// A new A4-D3-81's .eep whose expansion inputs carry the base board's tables of their kinds.
std::string BaseTablesOnTheExpansion(size_t& patched)
{
  A4Rig rig;
  EXPECT_EQ(rig.New(A4::TypeExpansion), CreateeepGoOn);
  std::string file = rig.SaveEep();
  const size_t data = file.size() - rig.Image().size();
  patched = 0;
  for (int i : ExpansionInputs(rig)) {
    const VOneAnaInput7& in = *rig.Module().AnalogInput(i);
    const std::vector<TAinLinearPoint> base = BaseTable(in);
    EXPECT_EQ(base.size(), in.Linear.Items.size()) << i;
    EXPECT_NE(base, in.Linear.Items) << i;
    if (base.size() != in.Linear.Items.size()) continue;
    ++patched;
    // Equal tables share one copy: patching it again writes the same bytes.
    size_t at = data + size_t(in.Linear.Address) + 1;
    for (const TAinLinearPoint& p : base)
      for (uint16_t w : {p.Orig, p.Fixed}) {
        file[at++] = char(w & 0xFF);
        file[at++] = char(w >> 8);
      }
  }
  // The checksum over the image after its first 20 bytes, as a device or another program keeps it.
  const uint16_t crc = Crc16Modbus(reinterpret_cast<const uint8_t*>(file.data()) + data + 20, int(file.size() - data - 20));
  file[data + 18] = char(crc & 0xFF);
  file[data + 19] = char(crc >> 8);
  return file;
}

TEST(A4EepTables, BaseBoardTablesOnTheExpansionAreToldOncePerInput)
{
  size_t patched = 0;
  const std::string file = BaseTablesOnTheExpansion(patched);
  ASSERT_GE(patched, 10u);
  A4Rig rig;
  rig.window.language.texts["TableToExpansion"] = "expansion %1";
  ASSERT_TRUE(rig.LoadEep(file));
  // The file is whole: only its tables are told.
  EXPECT_EQ(rig.window.appBoxes, std::vector<std::string>{});
  std::vector<std::string> expected;
  for (int i : ExpansionInputs(rig)) expected.push_back("expansion " + std::to_string(rig.Module().AnalogInput(i)->Number + 1));
  EXPECT_EQ(rig.controller->LoadChanges(), expected);
  // A change of the program's own: no load problem, which would stop a write.
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
  // What the load left is the program's own table, and loads again without a word.
  A4Rig again;
  ASSERT_TRUE(again.LoadEep(rig.SaveEep()));
  EXPECT_TRUE(again.controller->LoadChanges().empty());
}

// The same in a file's XML: each expansion input whose voltage table the file made for the base board
// (10 V at the base board's count) gets the expansion board's own table whole, never the file's values
// at the expansion board's count, and the load tells it as for an .eep.
TEST(A4XmlTables, BaseBoardTablesOnTheExpansionAreReplacedWholeAndTold)
{
  A4Rig first;
  ASSERT_EQ(first.New(A4::TypeExpansion), CreateeepGoOn);
  std::string xml = first.SaveXml();
  std::vector<std::vector<TAinLinearPoint>> own;
  size_t voltage = 0;
  for (int i : ExpansionInputs(first)) {
    own.push_back(first.Module().AnalogInput(i)->Linear.Items);
    voltage += first.Module().AnalogInput(i)->Kind.GetValue() == 0;
  }
  const std::string board = "orig=\"" + std::to_string(AinTableEndCount(0, true)) + "\" fixed=\"10000\"";
  const std::string base = "orig=\"3392\" fixed=\"1000\"";
  size_t patched = 0;
  for (size_t at = xml.find(board); at != std::string::npos; at = xml.find(board, at)) {
    xml.replace(at, board.size(), base);
    ++patched;
  }
  ASSERT_GE(voltage, 1u);
  ASSERT_EQ(patched, voltage) << xml;
  A4Rig rig;
  rig.window.language.texts["TableToExpansion"] = "expansion %1";
  ASSERT_TRUE(rig.LoadXml(xml));
  EXPECT_EQ(rig.window.appBoxes, std::vector<std::string>{});
  std::vector<std::string> expected;
  size_t k = 0;
  for (int i : ExpansionInputs(rig)) {
    const VOneAnaInput7& in = *rig.Module().AnalogInput(i);
    if (in.Kind.GetValue() == 0) expected.push_back("expansion " + std::to_string(in.Number + 1));
    EXPECT_EQ(in.Linear.Items, own[k++]) << i;
  }
  EXPECT_EQ(rig.controller->LoadChanges(), expected);
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
}

// A new A4-D3-81's document whose expansion inputs carry the base board's tables of their kinds, as
// the .eep above: sensors' standard tables too, not only voltage ones.
std::string BaseTablesOnTheExpansionXml(size_t& patched)
{
  A4Rig rig;
  EXPECT_EQ(rig.New(A4::TypeExpansion), CreateeepGoOn);
  rig.controller->UpdateXml();
  patched = 0;
  for (int i : ExpansionInputs(rig)) {
    const VOneAnaInput7& in = *rig.Module().AnalogInput(i);
    VZelXmlNode* table = in.XmlNode ? in.XmlNode->FindPath("TypeAndLin/Transformation", false) : nullptr;
    EXPECT_NE(table, nullptr) << i;
    if (!table) continue;
    table->Clear(false);
    for (const TAinLinearPoint& p : BaseTable(in)) {
      VZelXmlNode* point = table->AddChild("Trans");
      point->SetAttribute("orig", std::to_string(p.Orig), true);
      point->SetAttribute("fixed", std::to_string(p.Fixed), true);
    }
    ++patched;
  }
  return rig.controller->GetXml().SaveToString();
}

TEST(A4XmlTables, BaseBoardTablesOfEveryKindAreToldAsForAnEep)
{
  size_t patched = 0;
  const std::string xml = BaseTablesOnTheExpansionXml(patched);
  ASSERT_GE(patched, 10u);
  A4Rig rig;
  rig.window.language.texts["TableToExpansion"] = "expansion %1";
  ASSERT_TRUE(rig.LoadXml(xml));
  std::vector<std::string> expected;
  for (int i : ExpansionInputs(rig)) expected.push_back("expansion " + std::to_string(rig.Module().AnalogInput(i)->Number + 1));
  EXPECT_EQ(rig.controller->LoadChanges(), expected);
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
  A4Rig again;
  ASSERT_TRUE(again.LoadXml(rig.SaveXml()));
  EXPECT_EQ(again.controller->LoadChanges(), std::vector<std::string>{});
}

// Unattended, the same document is written and its output line tells the replacement.
TEST(A4XmlTables, TheUnattendedWriteTellsTheReplacementOnItsOutput)
{
  size_t patched = 0;
  const std::string xml = BaseTablesOnTheExpansionXml(patched);
  const UnattendedWrite run = WriteUnattended({"--type", "A4-D3-81", "--protocol", "3"}, xml, "base.xml", "en_US.UTF-8");
  EXPECT_EQ(run.exitCode, ExitSuccess) << run.errors.toStdString();
  EXPECT_EQ(run.output.count("replaced"), qsizetype(patched)) << run.output.toStdString();
}

class A4EepSaved : public ::testing::TestWithParam<uint32_t> {};

TEST_P(A4EepSaved, ANewConfigurationLoadsBackWithoutAWord)
{
  A4Rig rig;
  ASSERT_EQ(rig.New(GetParam()), CreateeepGoOn);
  const std::string eep = rig.SaveEep(), xml = rig.SaveXml();
  for (bool asEep : {true, false}) {
    A4Rig back;
    ASSERT_TRUE(asEep ? back.LoadEep(eep) : back.LoadXml(xml));
    EXPECT_EQ(back.controller->LoadChanges(), std::vector<std::string>{}) << asEep;
    EXPECT_TRUE(back.controller->LoadProblems().empty()) << asEep;
  }
}

INSTANTIATE_TEST_SUITE_P(Types, A4EepSaved, ::testing::Values(A4::TypeBase, A4::TypeExpansion));

// A configuration read from kx-devsim is told nothing, and its saved .eep loads without a word.
TEST(A4EepTables, AReadFromTheSimulatorAndItsSavedFileAreToldNothing)
{
  std::string eep;
  {
    Simulator sim({"--type", "0xA4D381", "--version", "0x0200"});
    ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
    PtyControllerBase pc(sim.path, {A4ModuleClassWithFakeFrame(std::make_shared<FakeFrame::Log>())});
    EXPECT_EQ(pc.Transfer(false), std::vector<std::string>{"EepReadOK"});
    EXPECT_EQ(pc.controller->LoadChanges(), std::vector<std::string>{});
    eep = SavedEep(*pc.controller);
  }
  ASSERT_FALSE(eep.empty());
  A4Rig back;
  ASSERT_TRUE(back.LoadEep(eep));
  EXPECT_FALSE(ExpansionInputs(back).empty());
  EXPECT_EQ(back.controller->LoadChanges(), std::vector<std::string>{});
}

} // namespace
} // namespace kxtest
