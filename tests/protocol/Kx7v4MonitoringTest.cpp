/*
 * Runs a TKX7v4 engine against a simulated device and checks how it loads the list of monitored
 * values, polls them, takes pushed values and reacts to bad answers. A test sets up the device's
 * description, values and faults first, then calls Connect and lets the rig run until a condition
 * holds or the time limit passes. Results are read from the engine's monitoring groups and
 * information table, from the rig's error list and from the device's own counters.
 */
#include "protocol/EngineRig.h"
#include "protocol/Kx7v4.h"
#include "tools/devsim/DeviceSim45.h"

#include <gtest/gtest.h>

namespace {

struct Monitored : kxtest::EngineRig<devsim::DeviceSim45, TKX7v4> {
  explicit Monitored(devsim::Device45Config c)
      : EngineRig(c, 64, [](VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, 5); })
  {
    // The same password is given at every request, so repeated logins in the error tests need no
    // further setup.
    engine->OnGetPassword.Set(this, [](TKXUniversal*, int, std::string& pw, Tristate&) { pw = "1234"; });
    engine->OnChangeMonitoring.Set(this, [this](TKXUniversal*, bool structure, TKxUniversal_Monitoring*) {
      // Only a structure change that leaves groups in place counts as loaded; a plain value
      // change, or a structure change with an empty list, does not.
      if (structure && !engine->MonitoringGroups.empty()) loaded = true;
    });
  }
  // Linear search by kind and index. Returns null when there is no such group, and callers use the
  // result directly, so ask only for values in the description.
  TKX6v3_Monitoring* Group(uint8_t kind, int index) const
  {
    for (auto& g : engine->MonitoringGroups) {
      auto* m = static_cast<TKX6v3_Monitoring*>(g.get());
      if (m->Kind == kind && m->Index == index) return m;
    }
    return nullptr;
  }
  // Set once and never cleared, so it tells that a first load happened, not that the groups are
  // still there.
  bool loaded = false;
};

TEST(Kx7v4Monitoring, PushedValuesPastIndex255AreIgnored)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  Monitored rig(c);
  rig.device.setDescription(devsim::DescriptionBuilder().record(0, 252, 4, 0x0000).build());
  // The uint8_t counter ends the loop by wrapping: 252, 253, 254, 255, then 0. These are the four
  // values of the record above.
  for (uint8_t i = 252; i != 0; ++i) rig.device.setValue(0, i, {0});
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.loaded; }, 10000));
  rig.Run(500); // a poll cycle or two
  // With polling off, the ones expected below can only come from the push.
  rig.engine->WantMonitoring = false;
  rig.Run(300);
  // Five values from index 253 reach 253 to 257, so the last two have no place in an 8-bit index.
  rig.device.push(0, 253, {1, 1, 1, 1, 1});
  rig.Run(50);
  EXPECT_EQ(rig.engine->GetConnState(), ConnStateIdle);
  // The value just before the pushed range must stay as polled.
  EXPECT_EQ(rig.Group(0, 252)->Value->GetText(), "0");
  for (int i = 253; i <= 255; ++i) EXPECT_EQ(rig.Group(0, i)->Value->GetText(), "1") << i;
  EXPECT_TRUE(rig.errors.empty());
}

// The simulator sends its type low byte first, so a type given as the bytes on the wire is
// those bytes put together little-endian.
uint32_t TypeFromWire(uint8_t b0, uint8_t b1, uint8_t b2) { return uint32_t(b0 | b1 << 8 | b2 << 16); }

// A device with the automaton, signal, flag and power values, polled until the table fills.
void PollInformation(Monitored& rig)
{
  rig.device.setDescription(devsim::DescriptionBuilder()
                                .record(5, 0, 1, 0xFF00)
                                .record(5, 1, 1, 0xFF01)
                                .record(5, 2, 1, 0xFF02)
                                .record(5, 5, 1, 0xFF05)
                                .record(5, 6, 1, 0xFF06)
                                .build());
  rig.device.setValue(5, 0, {0x12});
  rig.device.setValue(5, 1, {0x03});
  // 31 is full scale: the table shows it as 100 %.
  rig.device.setValue(5, 2, {31});
  // Bits 0 and 1 are set and the rest clear, so one byte gives both a row that reads OK and one
  // that reads Chyba!.
  rig.device.setValue(5, 5, {0x03});
  rig.device.setValue(5, 6, {0x03});
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.loaded; }, 10000));
  // The load only brings the list of values; their contents arrive with the polls that follow.
  rig.Run(1000);
}

// One device type and the captions it should produce, listed from table row 2 downwards.
struct FlagRowsCase {
  const char* name;
  uint8_t wire[3];
  std::vector<std::u16string> flagRows; // captions of the configuration and calibration rows
};

class Kx7v4InformationRows : public ::testing::TestWithParam<FlagRowsCase> {};

TEST_P(Kx7v4InformationRows, FlagRowsFollowTheTypeOnTheWire)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  // For example 0x80, 0xD3, 0xA4 becomes 0xA4D380.
  c.type = TypeFromWire(GetParam().wire[0], GetParam().wire[1], GetParam().wire[2]);
  Monitored rig(c);
  PollInformation(rig);
  const std::vector<std::u16string>& flags = GetParam().flagRows;
  // Two rows stand before the flag rows and three after: A4D381 has four flag rows, so 2 + 4 + 3 =
  // 9.
  ASSERT_EQ(rig.engine->GetInfoRowCount(), int(2 + flags.size() + 3));
  for (size_t i = 0; i < flags.size(); ++i) EXPECT_EQ(rig.engine->GetInfoCell(0, int(2 + i)), flags[i]) << i;
  // The row right after the last flag row moves with their number, which shows that hidden rows
  // leave no gap.
  EXPECT_EQ(rig.engine->GetInfoCell(0, int(2 + flags.size())), u"USB");
}

// The name becomes part of the test's name, so googletest needs it unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(
    Types, Kx7v4InformationRows,
    ::testing::Values(
        FlagRowsCase{"A4D380", {0x80, 0xD3, 0xA4}, {u"Základní nastavení", u"Hlavní nastavení", u"Kalibrace KXA7"}},
        FlagRowsCase{"A4D381",
                     {0x81, 0xD3, 0xA4},
                     {u"Základní nastavení", u"Hlavní nastavení", u"Kalibrace KXA7", u"Kalibrace EXP"}},
        FlagRowsCase{"A8D380", {0x80, 0xD3, 0xA8}, {u"Hlavní nastavení", u"Kalibrace KXA8"}},
        FlagRowsCase{"A8D381", {0x81, 0xD3, 0xA8}, {u"Hlavní nastavení", u"Kalibrace KXA8"}},
        FlagRowsCase{"B512F0", {0xF0, 0x12, 0xB5}, {u"Hlavní nastavení", u"Kalibrace KX9"}},
        FlagRowsCase{"B51280", {0x80, 0x12, 0xB5}, {u"Hlavní nastavení", u"Kalibrace KX9"}},
        // The same bytes in the opposite order are other devices: all four rows, the KXA7 caption.
        FlagRowsCase{"reversedA4D380",
                     {0xA4, 0xD3, 0x80},
                     {u"Základní nastavení", u"Hlavní nastavení", u"Kalibrace KXA7", u"Kalibrace EXP"}}),
    [](const ::testing::TestParamInfo<FlagRowsCase>& info) { return std::string(info.param.name); });

TEST(Kx7v4Monitoring, PollFillsTheDeviceInformationTable)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  c.type = TypeFromWire(0xF0, 0x12, 0xB5); // B5-12-F0
  Monitored rig(c);
  PollInformation(rig);
  // 2 + 2 flag rows + 3, so the last valid row is 6. Row 7 in the cells below is deliberately past
  // the end and expects placeholder texts.
  ASSERT_EQ(rig.engine->GetInfoRowCount(), 7);
  struct Cell {
    int column, row;
    std::u16string text;
  };
  const Cell cells[] = {
      {2, 0, u"12.03"},         {4, 0, u"12.03"},   {2, 1, u"100 %"},          {0, 2, u"Hlavní nastavení"},
      {2, 2, u"OK"},            {0, 3, u"Kalibrace KX9"}, {2, 3, u"Chyba!"}, {0, 4, u"USB"},
      {4, 5, u"Připojeno"},     {4, 6, u"Odpojeno!"}, {0, 7, u"[???]"},     {4, 7, u"?"},
  };
  for (const Cell& cell : cells)
    EXPECT_EQ(rig.engine->GetInfoCell(cell.column, cell.row), cell.text) << cell.column << "," << cell.row;
  // A clear calibration bit and a missing backup supply are marked light red, in the value columns only.
  EXPECT_EQ(rig.engine->GetInfoCellColor(2, 2), kxInfoCellWhite);
  EXPECT_EQ(rig.engine->GetInfoCellColor(2, 3), kxInfoCellLightRed);
  EXPECT_EQ(rig.engine->GetInfoCellColor(4, 3), kxInfoCellLightRed);
  EXPECT_EQ(rig.engine->GetInfoCellColor(0, 3), kxInfoCellWhite);
  EXPECT_EQ(rig.engine->GetInfoCellColor(4, 5), kxInfoCellWhite);
  EXPECT_EQ(rig.engine->GetInfoCellColor(4, 6), kxInfoCellLightRed);
  // A row past the end gets the plain colour, not the warning one.
  EXPECT_EQ(rig.engine->GetInfoCellColor(4, 7), kxInfoCellWhite);
  EXPECT_TRUE(rig.errors.empty());
}

TEST(Kx7v4Monitoring, DescriptionFailingItsSumIsLoadedAgain)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  Monitored rig(c);
  rig.device.setDescription(devsim::DescriptionBuilder().record(0, 0, 2, 0x0000).build());
  // The first two descriptions fail and the third is good, hence three 0x08 requests below.
  rig.device.faults.wrongSums = 2;
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.loaded; }, 10000));
  EXPECT_EQ(rig.SentCount(0x08), 3);
}

TEST(Kx7v4Monitoring, AuthenticationRequiredOnAReadIsReportedAndLogsInAgain)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  Monitored rig(c);
  rig.device.setDescription(devsim::DescriptionBuilder().record(0, 0, 2, 0x0000).build());
  rig.device.faults.errorFor = {{0x0A, 0x01}};
  rig.engine->Connect();
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.logins() >= 2; }, 10000));
  // Must stop the test when the list is empty, since the next line reads its first entry.
  ASSERT_FALSE(rig.errors.empty());
  // The text holds the command byte followed by the error code, 0x0A and 0x01.
  EXPECT_NE(rig.errors[0].find("0A01"), std::string::npos) << rig.errors[0];
  // A device that keeps asking gets its answer told once, not at every new login.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.logins() >= 4; }, 10000));
  EXPECT_EQ(rig.errors.size(), 1u);
}

TEST(Kx7v4Monitoring, OtherErrorOnAReadLogsOut)
{
  devsim::Device45Config c;
  c.memorySize = 64;
  Monitored rig(c);
  rig.device.setDescription(devsim::DescriptionBuilder().record(0, 0, 2, 0x0000).build());
  // Same command as in the test before but another code, which must end the connection instead of
  // leading straight to a new login.
  rig.device.faults.errorFor = {{0x0A, 0x03}};
  rig.engine->Connect();
  // Waiting for a read first makes sure the disconnected state awaited next comes after it, not
  // from before the connection was made.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(0x0A) > 0; }, 10000));
  ASSERT_TRUE(rig.RunUntil([&] { return rig.engine->GetConnState() == ConnStateDisconnected; }, 5000));
  // The device must have seen the logout too, not just the engine's own state change.
  EXPECT_FALSE(rig.device.loggedIn());
  // The live values stay asked for: the engine comes back, and the same answer is not told again.
  ASSERT_TRUE(rig.RunUntil([&] { return rig.device.framesReceived(0x0A) >= 3; }, 20000));
  EXPECT_EQ(rig.errors.size(), 1u);
}

} // namespace
