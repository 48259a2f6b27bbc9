// Decimal places that a device, an .eep or a document holds on an analog input or output whose kind has
// places of its own: they are shown and written back as held, on every path a configuration comes in by, on every
// row of the device table and through the program run unattended.
#include "TableFrames.h"
#include "TableRows.h"
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"

#include "foundation/XmlUtils.h"
#include "foundation/ZelUtils.h"
#include "model/ValueCodings.h"
#include "support/UnattendedWrite.h"
#include "tools/devsim/NewImageIndex.h"

#include <QBuffer>

#include <algorithm>

namespace kxtest {
namespace {

// The kinds whose rules give the decimal places: the KTY, Ni 5000, logic, Pt100, Pt1000 and supply kinds.
bool KindGivesPlaces(int kind) { return (kind >= 2 && kind <= 6) || kind == 255; }

std::vector<VZelXmlNode*> Analogs(VZelXmlNode& document, const char* list, const char* upperName)
{
  std::vector<VZelXmlNode*> found;
  if (VZelXmlNode* l = document.FindPath(std::string("configuration/") + list, false))
    for (int i = 0; i < l->GetChildCount(); ++i)
      if (l->GetChild(i)->GetUpperName() == upperName) found.push_back(l->GetChild(i));
  return found;
}

std::vector<VZelXmlNode*> AnalogInputs(VZelXmlNode& document) { return Analogs(document, "AnalogInputs", "ANALOGINPUT"); }
// Every output kind gives 0 places.
std::vector<VZelXmlNode*> AnalogOutputs(VZelXmlNode& document)
{
  return Analogs(document, "AnalogOutputs", "ANALOGOUTPUT");
}

int KindOf(VZelXmlNode& input)
{
  const VZelXmlNode* jumpers = input.FindPath("TypeAndLin/Jumpers", false);
  return jumpers ? int(WholeDecimalDef(jumpers->GetText(), -1)) : -1;
}

// The document with 3 places on each input and output whose kind gives its own (none of them gives 3);
// how many that is.
int GiveThreePlaces(VZelXmlNode& document, bool supplyOnly = false)
{
  int given = 0;
  for (VZelXmlNode* input : AnalogInputs(document)) {
    const int kind = KindOf(*input);
    if (!KindGivesPlaces(kind) || (supplyOnly && kind != 255)) continue;
    input->FindPath("ValueFormat/PointOfs", true)->SetText("3");
    ++given;
  }
  if (!supplyOnly)
    for (VZelXmlNode* output : AnalogOutputs(document)) {
      output->FindPath("ValueFormat/PointOfs", true)->SetText("3");
      ++given;
    }
  return given;
}

// Each input's places as the held configuration's document gives them.
std::vector<std::string> PlacesOf(RowRig& rig)
{
  const std::unique_ptr<VZelXmlNode> document = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t at = 0;
  EXPECT_TRUE(document->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, at)) << error;
  std::vector<std::string> places;
  for (const auto& list : {AnalogInputs(*document), AnalogOutputs(*document)})
    for (VZelXmlNode* analog : list) {
      const VZelXmlNode* p = analog->FindPath("ValueFormat/PointOfs", false);
      places.push_back(analog->GetUpperName() + " " + analog->GetAttribute("name") + ": " + (p ? p->GetText() : "-"));
    }
  return places;
}

// A new configuration of the row whose document gives 3 places where the inputs' kinds give their own,
// loaded; how many inputs got them (0: the row has none such).
int NewWithThreePlaces(RowRig& rig, const DeviceTypeRow& row, bool supplyOnly = false,
                       std::vector<uint8_t>* fresh = nullptr)
{
  EXPECT_EQ(rig.New(row), CreateeepGoOn);
  if (fresh) *fresh = rig.Image();
  const std::unique_ptr<VZelXmlNode> document = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t at = 0;
  EXPECT_TRUE(document->LoadFromString(rig.SaveXml(), VZelXmlLoadMode::Rebuild, 0, error, at)) << error;
  const int given = GiveThreePlaces(*document, supplyOnly);
  if (given > 0) {
    EXPECT_TRUE(rig.LoadXml(document->SaveToString()));
  }
  return given;
}

// Where two images differ first, for a message shorter than the images; empty when they are equal.
std::string Difference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want)
{
  if (got == want) return {};
  const size_t at = size_t(std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first - got.begin());
  const auto byte = [](const std::vector<uint8_t>& v, size_t a) { return a < v.size() ? std::to_string(v[a]) : "none"; };
  return "byte " + std::to_string(at) + ": " + byte(got, at) + " instead of " + byte(want, at) + " (lengths " +
         std::to_string(got.size()) + ", " + std::to_string(want.size()) + ")";
}

class HeldDecimals : public ::testing::TestWithParam<TableRow> {};

TEST_P(HeldDecimals, AReadOrAnEepLoadThenAWriteLeavesTheImageByteForByte)
{
  const DeviceTypeRow& row = GetParam().row;
  RowRig source(row);
  std::vector<uint8_t> fresh;
  const int given = NewWithThreePlaces(source, row, false, &fresh);
  if (given == 0) GTEST_SKIP() << "no analog input whose kind gives its decimal places";
  if (HasFailure()) return;
  const std::vector<uint8_t> image = source.Image();
  ASSERT_NE(image, fresh) << "the document's places did not reach the image";
  const std::vector<std::string> places = PlacesOf(source);
  EXPECT_EQ(std::count_if(places.begin(), places.end(), [](const std::string& p) { return p.ends_with(": 3"); }),
            given);
  const std::string eep = source.SaveEep();

  // Read from a device holding the image, then written.
  RowRig read(row);
  ASSERT_EQ(read.New(row), CreateeepGoOn);
  ASSERT_GT(read.Interpret(image), 0);
  EXPECT_EQ(PlacesOf(read), places);
  EXPECT_EQ(Difference(read.Image(), image), "");

  // The .eep file loaded, then written and saved.
  RowRig loaded(row);
  ASSERT_TRUE(loaded.LoadEep(eep));
  EXPECT_EQ(PlacesOf(loaded), places);
  EXPECT_EQ(Difference(loaded.Image(), image), "");
  EXPECT_TRUE(loaded.SaveEep() == eep) << "the .eep saved again differs";
}

INSTANTIATE_TEST_SUITE_P(Table, HeldDecimals, ::testing::ValuesIn(TableRows()),
                         [](const auto& info) { return RowName(info.param); });

// An .eep whose supply input holds 3 places, written into kx-devsim by the program run unattended: the
// write succeeds and the device holds the 3 places.
TEST(HeldDecimalsUnattended, AnEepWithThreePlacesOnTheSupplyInputIsWrittenAsHeld)
{
  const DeviceTypeRow row{0xA4D380, 0x0200};
  RowRig rig(row);
  ASSERT_EQ(NewWithThreePlaces(rig, row, true), 1);
  const std::vector<std::string> places = PlacesOf(rig);
  ASSERT_EQ(std::count_if(places.begin(), places.end(), [](const std::string& p) { return p.ends_with(": 3"); }), 1);

  const UnattendedWrite w = WriteUnattended({"--type", "A4-D3-80", "--version", "2.00"}, rig.SaveEep(), "supply.eep");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  ASSERT_FALSE(w.memory.isEmpty()) << "kx-devsim saved no memory";
  RowRig held(row);
  ASSERT_EQ(held.New(row), CreateeepGoOn);
  ASSERT_GT(held.Interpret(std::vector<uint8_t>(w.memory.begin(), w.memory.end())), 0);
  EXPECT_EQ(PlacesOf(held), places);
}

} // namespace
} // namespace kxtest
