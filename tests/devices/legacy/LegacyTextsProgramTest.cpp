// The older units' texts from a file through the program, unattended against kx-devsim: each text
// reaches the device under its own unit's rule, or the run ends with 2 and names its element.
#include "KX6v1Rig.h"
#include "Kx4xRig.h"

#include "devices/a-series/PtyRig.h"
#include "foundation/XmlUtils.h"

namespace kxtest {
namespace {

// A new configuration of the type with the texts given (UTF-8) at their paths below the root.
std::string DocumentWith(DeviceRig& rig, uint32_t type, int major, int minor,
                         const std::vector<std::pair<const char*, const char*>>& texts)
{
  EXPECT_EQ(rig.New(type, major, minor), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  for (const auto& [path, text] : texts) {
    VZelXmlNode* e = root.FindPath(path, false);
    EXPECT_NE(e, nullptr) << path;
    if (e) e->SetTextIn(text, 65001);
  }
  return root.SaveToString();
}

struct OlderUnit {
  const char* name;
  const char* type;
  const char* version;
  uint32_t code;
  int major, minor;
  int firstRow = 1;  // the number the page gives the first row
};

void PrintTo(const OlderUnit& u, std::ostream* out) { *out << u.name; }

class OlderMessages : public ::testing::TestWithParam<OlderUnit> {};

// The older units keep both input messages to plain letters: a Czech L->H message is refused as its
// H->L message is, each named, and nothing is written.
TEST_P(OlderMessages, TheLHMessageIsTakenAsTheHLMessageIs)
{
  const OlderUnit& u = GetParam();
  const std::vector<std::pair<const char*, const char*>> texts{
      {"configuration/DigitalInputs/DigitalInput[name=1]/TextOnTransitionLH", "Dveře otevřeny"},
      {"configuration/DigitalInputs/DigitalInput[name=2]/TextOnTransitionHL", "Dveře otevřeny"}};
  std::string xml;
  if (u.code == VPluggedMemoryMapA0__D3__02::Type) {
    KX6v1Rig rig;
    xml = DocumentWith(rig, u.code, u.major, u.minor, texts);
  } else {
    OlderRig rig;
    xml = DocumentWith(rig, u.code, u.major, u.minor, texts);
  }
  const UnattendedWrite w = WriteUnattended({"--type", u.type, "--version", u.version}, xml, "older.xml");
  EXPECT_EQ(w.exitCode, 2) << w.errors.toStdString();
  const std::string errors = w.errors.toStdString();
  // Named as the inputs' page names them: the row and the column.
  EXPECT_NE(errors.find("Digital inputs, row " + std::to_string(u.firstRow) + ", column \u201CMessage L->H\u201D"),
            std::string::npos)
      << errors;
  EXPECT_NE(errors.find("Digital inputs, row " + std::to_string(u.firstRow + 1) + ", column \u201CMessage H->L\u201D"),
            std::string::npos)
      << errors;
  EXPECT_FALSE(w.memory.contains("Dvere")) << "written";
}

INSTANTIATE_TEST_SUITE_P(Units, OlderMessages,
                         ::testing::Values(OlderUnit{"KX2", "01-DA-02", "2.00", 0x01DA02, 2, 0, 0},
                                           OlderUnit{"KX4", "03-D3-02", "1.05", 0x03D302, 1, 5},
                                           OlderUnit{"KX6v1", "A0-D3-02", "1.00", 0xA0D302, 1, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

// The 08-D3-02 sends its temperature messages as written: a Czech one reaches the device in its
// code page.
TEST(Kx4xTexts, ATemperatureMessageReachesTheDeviceInItsCodePage)
{
  Kx4xRig rig;
  const std::string xml = DocumentWith(rig, VPluggedMemoryMap08__D3__02::Type08, 7, 0,
                                       {{"configuration/General/Temperature/MessageTextMH", "Příliš teplo"}});
  const UnattendedWrite w = WriteUnattended({"--type", "08-D3-02"}, xml, "kx4x.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  EXPECT_TRUE(w.memory.contains(QByteArray("P\xF8\xEDli\x9A teplo", 12) + '\0'));
}

} // namespace
} // namespace kxtest
