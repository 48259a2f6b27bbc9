// The 30-D3-82 end to end: the program run unattended on a pseudo-terminal served by kx-devsim
// holding a new configuration of the terminal, over the older layout's protocol; and a terminal read
// back over it.
#include "Term30Rig.h"

#include "devices/a-series/PtyRig.h"

namespace kxtest {
namespace {

// The settings leave one rig in two forms, a memory image and saved XML. The program writes the
// XML to the simulated device, whose memory must then begin with that same image.
TEST(TermProgram, AnUnattendedWriteLeavesTheLaidOutImageInTheDevice)
{
  std::vector<uint8_t> image;
  std::string xml;
  {
    Term30Rig rig;
    ASSERT_EQ(rig.New(), 0);
    VPluggedMemoryMap30__D3__82& term = rig.Term();
    term.Settings.StationName->SetValue("WELL 3");
    term.Settings.PIN->SetValue("2468");
    term.Inputs[30].Name->SetValue("GATE");
    term.Outputs[4].Name->SetValue("PUMP");
    // 0x81 sets the lowest and the highest bit of the fourth byte, so both ends of a byte have to
    // survive the XML and the write.
    term.DinInvert.Bytes[3].Byte->LoadValue(0x81);
    term.AnalogInputs[2].StateM->SetValue("OK");
    rig.Accept();
    image = rig.Image();
    xml = rig.SaveXml();
  }
  const UnattendedWrite w = WriteUnattended({"--type", "30-D3-82"}, xml, "kxterm.xml");
  EXPECT_EQ(w.exitCode, ExitSuccess) << w.errors.toStdString();
  const QByteArray& written = w.memory;
  // Asserted, not just expected, because the next line takes image.size() bytes from the start of
  // this memory. Bytes after the image are not compared.
  ASSERT_EQ(written.size(), 2048);
  EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + long(image.size())), image);
}

TEST(TermProgram, AProtocol2ReadEndsWithOneAndGivesTheSameSettings)
{
  // The rig and the module that reads back get the same folder list, so both work with the same
  // scales and their settings can be compared.
  const std::vector<std::string> noDescriptors{"/nonexistent/kx-descriptors"};
  std::vector<uint8_t> image;
  std::string xml;
  {
    Term30Rig rig(noDescriptors);
    ASSERT_EQ(rig.New(), 0);
    VPluggedMemoryMap30__D3__82& term = rig.Term();
    term.Settings.StationName->SetValue("WELL 3");
    term.Inputs[31].Name->SetValue("GATE");
    term.AnalogInputs[8].StateM->SetValue("OK");
    rig.Accept();
    image = rig.Image();
    xml = rig.SaveXml();
  }
  OlderFrameLogHolder frames;
  const ReadBack back = ReadBackOverPty(image, {"--type", "30-D3-82", "--version", "1.0", "--protocol", "2"},
                                        {KXTermModuleClass(noDescriptors, frames.Fake())});
  EXPECT_EQ(back.exitCode, ExitSuccess);
  EXPECT_EQ(back.results, std::vector<std::string>{"EepReadOK"});
  EXPECT_EQ(SettingsOf(back.xml), SettingsOf(xml));
}

} // namespace
} // namespace kxtest
