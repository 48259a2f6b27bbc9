// The older-layout families name their inputs and outputs in the live-values window as the newer ones
// do: a build hands the window the module's channels, which follow their settings, and the next build
// of another module takes them back.
#include "devices/DeviceModules.h"
#include "devices/a-series/DeviceRig.h"

#include "controller/ui/AppServices.h"
#include "devices/ui/DeviceFrames.h"
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"
#include "protocol/KxMonitoringView.h"

namespace kxtest {
namespace {

// Input 0's name and H text, output 0's name and pulse command, analog input 0's name; none where the
// unit has no such text.
struct LiveChannels {
  VSettingVarByteArray *inName = nullptr, *inStateH = nullptr;
  VSettingVarByteArray *outName = nullptr, *outPulse = nullptr;
  VSettingVarByteArray* analogName = nullptr;
};

// The cast is unchecked, so only cases whose module derives from VOlderLayoutMap may use this
// reader. The null analog name makes the test expect that analog input 0 does not exist.
LiveChannels KitRows(VPluggedMemoryMap& m)
{
  const TOlderSettings& s = static_cast<VOlderLayoutMap&>(m).Settings;
  return {s.Inputs[0].Name, s.Inputs[0].StateH, s.Outputs[0].Name, s.Outputs[0].Pulse, nullptr};
}
// Only the pulse command is filled in. The test then expects no digital input 0, and an output 0
// with an empty name and the pulse text "FIRE".
LiveChannels Kx4xRows(VPluggedMemoryMap& m)
{
  return {nullptr, nullptr, nullptr, static_cast<VPluggedMemoryMap08__D3__02&>(m).Kx4x.Outputs[0].Pulse, nullptr};
}
LiveChannels AnalogUnitRows(VPluggedMemoryMap& m)
{
  const TAnalogUnitSettings& u = static_cast<VAnalogUnitMap&>(m).Unit;
  return {u.Inputs[0].Name, u.Inputs[0].StateH, u.Outputs[0].Name, u.Outputs[0].Pulse, u.Analogs[0].Name};
}
LiveChannels TerminalRows(VPluggedMemoryMap& m)
{
  auto& t = static_cast<VPluggedMemoryMap30__D3__82&>(m);
  return {t.Inputs[0].Name, t.Inputs[0].StateH, t.Outputs[0].Name, t.Outputs[0].Pulse, t.AnalogInputs[0].Name};
}

struct LiveNamesFedCase {
  const char* name;
  uint32_t type;
  // Major number in the high byte, minor in the low one: 0x0105 is passed to New as 1 and 5.
  uint16_t version;
  LiveChannels (*channels)(VPluggedMemoryMap&);
};

// googletest finds this by argument-dependent lookup and prints a failing case by its name instead
// of its raw bytes.
void PrintTo(const LiveNamesFedCase& c, std::ostream* os) { *os << c.name; }

class OlderLiveNames : public ::testing::TestWithParam<LiveNamesFedCase> {};

TEST_P(OlderLiveNames, TheWindowIsHandedTheModulesChannels)
{
  const LiveNamesFedCase& c = GetParam();
  // Static, so one instance serves every case and outlives each rig built on it.
  static AppServices services;
  DeviceRig rig(DeviceModuleClasses(ProgramDeviceFrames(services)));
  ASSERT_EQ(rig.New(c.type, c.version >> 8, c.version & 0xFF), CreateeepGoOn);
  const KxMonitoringIo* io = rig.window.monitoringIo;
  ASSERT_NE(io, nullptr);
  // These are plain pointers into the current module's settings, so they are read only after New
  // has built it and not used once the second New replaces it.
  const LiveChannels ch = c.channels(*rig.controller->CurrentModule());
  // The texts are set after the window got its channels, so the checks below pass only if the
  // channels read the settings when asked, not a copy taken at the build.
  for (auto [setting, text] : {std::pair{ch.inName, "GATE"}, std::pair{ch.inStateH, "OPEN"},
                               std::pair{ch.outName, "PUMP"}, std::pair{ch.outPulse, "FIRE"},
                               std::pair{ch.analogName, "TANK"}})
    if (setting) setting->SetValue(text);

  if (ch.inName) {
    const auto in = io->DigitalInput(0);
    ASSERT_TRUE(in);
    EXPECT_EQ(in->name, "GATE");
    EXPECT_EQ(in->onText, "OPEN");
  } else {
    EXPECT_FALSE(io->DigitalInput(0));
  }
  // Either text is enough for the output to exist; the missing one must read as empty.
  if (ch.outName || ch.outPulse) {
    const auto out = io->DigitalOutput(0);
    ASSERT_TRUE(out);
    EXPECT_EQ(out->name, ch.outName ? "PUMP" : "");
    EXPECT_EQ(out->pulseText, ch.outPulse ? "FIRE" : "");
  } else {
    EXPECT_FALSE(io->DigitalOutput(0));
  }
  if (ch.analogName) {
    const auto analog = io->AnalogInput(0);
    ASSERT_TRUE(analog);
    EXPECT_EQ(analog->name, "TANK");
  } else {
    EXPECT_FALSE(io->AnalogInput(0));
  }
  // 256 is one past a byte's range: cut to eight bits it would become 0 and wrongly find a
  // channel.
  for (int outside : {-1, 256}) {
    EXPECT_FALSE(io->DigitalInput(outside));
    EXPECT_FALSE(io->DigitalOutput(outside));
    EXPECT_FALSE(io->AnalogInput(outside));
  }
  EXPECT_FALSE(io->AnalogOutput(0));

  // A configuration of another family: the window keeps none of this module's channels.
  const bool kx4 = c.type == VPluggedMemoryMap03__D3__02::Type;
  // The second module must differ from the first, so the Kx03D302 case switches to Type02 at 2.0
  // and the others to Kx03D302 at 1.5.
  ASSERT_EQ(rig.New(kx4 ? VPluggedMemoryMap01DA0_123_01::Type02 : VPluggedMemoryMap03__D3__02::Type, kx4 ? 2 : 1,
                    kx4 ? 0 : 5),
            CreateeepGoOn);
  // Only the two addresses are compared; the old pointer is not followed after its module was
  // replaced.
  EXPECT_NE(rig.window.monitoringIo, io);
}

// Each row's reader must fit the class its type builds, because the readers cast without a check.
// The names become test name suffixes, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Families, OlderLiveNames,
    ::testing::Values(LiveNamesFedCase{"Kx01DA02", VPluggedMemoryMap01DA0_123_01::Type02, 0x0200, &KitRows},
                      LiveNamesFedCase{"Kx03D302", VPluggedMemoryMap03__D3__02::Type, 0x0105, &KitRows},
                      LiveNamesFedCase{"KxA0D302V1", VPluggedMemoryMapA0__D3__02::Type, 0x0100, &KitRows},
                      LiveNamesFedCase{"Kx08D302", VPluggedMemoryMap08__D3__02::Type08, 0x0700, &Kx4xRows},
                      LiveNamesFedCase{"Kx19D382", VPluggedMemoryMap19__D3__82::Type, 0x0300, &AnalogUnitRows},
                      LiveNamesFedCase{"Kx30D382", VPluggedMemoryMap30__D3__82::Type, 0x0100, &TerminalRows},
                      LiveNamesFedCase{"Kx31D382", VPluggedMemoryMap31__D3__82::Type31, 0x0200, &KitRows}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace kxtest
