// The terminals end to end: the program run unattended on a pseudo-terminal served by kx-devsim
// holding a new configuration of the type and version.
#include "Term31Rig.h"

#include "devices/a-series/PtyRig.h"
#include "model/VSVBA_TelNum.h"

namespace kxtest {
namespace {

using Kxterm = VPluggedMemoryMap31__D3__82;

struct KxtermPtyCase {
  const char* type;
  const char* version;
  uint32_t code;
  int major, minor;
};

// A configuration with a few settings that differ from a new one.
std::string ChangedKxtermConfiguration(const KxtermPtyCase& c, std::vector<uint8_t>& image)
{
  Term31Rig rig;
  EXPECT_EQ(rig.New(c.code, c.major, c.minor), 0);
  Kxterm& m = rig.Module();
  bool error = false;
  m.Settings.StationName->SetValue("TRAM 7");
  m.Settings.PIN->SetValue("2468");
  m.Settings.Phones[0].Number->SetValue(TelNumOpenTextToBytes("+420602123456", error));
  m.Settings.Accept.Byte->LoadValue(0x01);
  m.Settings.Outputs[4].Name->SetValue("SIREN");
  if (m.GprsApn) m.GprsApn->SetValue("internet");
  if (!m.Events.empty()) m.Events[0x81].sendTo.Byte->LoadValue(0x01);
  rig.Accept();
  image = rig.Image();
  std::string xml = rig.SaveXml();
  // The GPRS mode as a file saved in English holds it; the program reads it in any language.
  if (const size_t at = xml.find("<GprsEnable>"); at != std::string::npos)
    xml.replace(at, xml.find("</GprsEnable>") - at, "<GprsEnable>Data call (CSD)");
  return xml;
}

class KxtermProgram : public ::testing::TestWithParam<KxtermPtyCase> {};

TEST_P(KxtermProgram, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  const KxtermPtyCase c = GetParam();
  std::vector<uint8_t> image;
  const UnattendedWrite w =
      WriteUnattended({"--type", c.type, "--version", c.version}, ChangedKxtermConfiguration(c, image), "terminal.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  ASSERT_GE(written.size(), qsizetype(image.size()));
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + long(image.size())), image);
}

// Every type and version is written and read back by the module contract suite; one changed
// configuration goes through the program.
INSTANTIATE_TEST_SUITE_P(Types, KxtermProgram,
                         ::testing::Values(KxtermPtyCase{"31-D3-82", "3.00", Kxterm::Type31, 3, 0}));

} // namespace
} // namespace kxtest
