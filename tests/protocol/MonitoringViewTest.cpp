/*
 * Checks how a list of engine monitoring groups becomes what the monitoring window shows: the
 * slots with their captions, the cell texts of columns 1 to 7, the control page with its caption,
 * and the developer log's entries. Groups and their values are made by hand, with no engine or
 * device behind them. Slot building takes the whole list, while the other functions take one group
 * and a context of module texts, language function and current time. The module texts decide
 * between a device's own words and the numbered defaults, so several tests compare a channel that
 * has a module object with one that has none.
 */
#include "protocol/KxMonitoringView.h"

#include <gtest/gtest.h>

namespace {

// Czech defaults, as the window shows them without a language.
std::string Czech(const std::string&, const std::string& czech) { return czech; }

struct Groups {
  // The reference returned stays good while more groups are added, because the list holds pointers
  // and the group objects themselves do not move. Groups owns the groups, so it must outlive the
  // references.
  TKX6v3_Monitoring& Add(uint16_t code, int index = 0, uint8_t kind = 0,
                         std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> value = nullptr)
  {
    auto g = std::make_unique<TKX6v3_Monitoring>(nullptr);
    g->Code = code;
    g->Index = index;
    g->Kind = kind;
    // The code is written in decimal, so code 0x1000 with index 1 is named "4096 1", which is the
    // text expected wherever no module text or default replaces the name.
    g->Name = std::to_string(code) + " " + std::to_string(index);
    g->Value = std::move(value);
    list.push_back(std::move(g));
    return static_cast<TKX6v3_Monitoring&>(*list.back());
  }
  KxMonitoringList list;
};

class Io : public KxMonitoringIo {
public:
  std::optional<KxDigInputTexts> DigitalInput(int i) const override
  {
    return i == 0 ? std::optional<KxDigInputTexts>({"IN1", "Door", "closed", "open"}) : std::nullopt;
  }
  std::optional<KxDigOutputTexts> DigitalOutput(int i) const override
  {
    // An object with empty words is not the same as no object: output 0 still gets the defaults
    // "DOut1" and "Výstup 1", while output 1 falls back to the group's name and an empty column 1.
    return i == 0 ? std::optional<KxDigOutputTexts>(KxDigOutputTexts{}) : std::nullopt; // all words empty
  }
  std::optional<KxAnalogTexts> AnalogInput(int) const override { return std::nullopt; }
  std::optional<KxAnalogTexts> AnalogOutput(int) const override { return std::nullopt; }
};

TEST(MonitoringView, SlotsSortGroupsAndLeaveOutSystemValues)
{
  // Groups without an engine note a fault; that is not what this test is about.
  Groups g;
  g.Add(0x1001);
  g.Add(0x0000, 0);
  g.Add(0xFF02);
  g.Add(0x4000);
  g.Add(0x0003, 1, 4); // kind 4: not shown
  g.Add(0x0001);       // not shown
  g.Add(0x0002);
  g.Add(0x0000, 1);
  const auto slotList = KxBuildMonitoringSlots(g.list, Czech);
  std::vector<int> numbers;
  for (const auto& s : slotList) numbers.push_back(s.number);
  // Eight groups go in and five come out: two of code 0 in the digital inputs, 0x0002 in the
  // auxiliary inputs, and 0x1001 and 0x4000 in the unknown slot, which comes last although 0x1001
  // was added first.
  EXPECT_EQ(numbers, (std::vector<int>{kxSlotInfo, kxSlotDigInputs, kxSlotAuxDigInputs, kxSlotUnknown}));
  EXPECT_EQ(slotList[0].caption, "Provozní informace");
  ASSERT_EQ(slotList[1].groups.size(), 2u);
  EXPECT_EQ(slotList[1].groups[1]->Index, 1) << "the engine's order";
  ASSERT_EQ(slotList[3].groups.size(), 2u);
  EXPECT_EQ(slotList[3].groups[0]->Code, 0x1001);
  EXPECT_EQ(slotList[3].groups[1]->Code, 0x4000);
}

TEST(MonitoringView, OnlyTheInformationSlotWithoutGroups)
{
  const auto slotList = KxBuildMonitoringSlots({}, Czech);
  ASSERT_EQ(slotList.size(), 1u);
  EXPECT_EQ(slotList[0].number, kxSlotInfo);
}

struct CellCase {
  const char* what;
  uint16_t code;
  int index;
  const char* state; // value text: "1", "0", "P"; nullptr: no value
  std::vector<std::string> columns; // 1 to 6
};

class MonitoringCells : public ::testing::TestWithParam<CellCase> {};

TEST_P(MonitoringCells, ColumnsOneToSix)
{
  const CellCase& p = GetParam();
  Groups g;
  std::unique_ptr<TKxUniversal_Monitoring_Value_Kx3> value;
  if (p.state && p.code < 0x1000) {
    auto v = std::make_unique<TKxUniversal_Monitoring_DIn>(2);
    v->State = std::string(p.state) == "1";
    v->Second = v->State ? 1 : 2;
    value = std::move(v);
  } else if (p.state) {
    auto v = std::make_unique<TKxUniversal_Monitoring_DOut>();
    v->State = std::string(p.state) == "1";
    v->Pulsing = std::string(p.state) == "P";
    value = std::move(v);
  }
  TKX6v3_Monitoring& group = g.Add(p.code, p.index, 0, std::move(value));
  Io io;
  const KxMonitoringTextContext c{&io, Czech, 0};
  std::vector<std::string> columns;
  for (int col = 1; col <= 6; ++col) columns.push_back(KxMonitoringGroupCell(group, col, c));
  EXPECT_EQ(columns, p.columns);
  // Column 7 is the value's age, so it stays out of the case table; no case sets Stamp, and each
  // must give the dash.
  EXPECT_EQ(KxMonitoringGroupCell(group, 7, c), "-") << "no stamp";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MonitoringCells,
    ::testing::Values(
        CellCase{"input with module texts", 0, 0, "1", {"IN1", "H", "Door", "=", "open", " "}},
        CellCase{"input without module object", 0, 1, "0", {"DIn2", "", "Vstup 2", "=", "0", " "}},
        CellCase{"input without value", 0, 0, nullptr, {"IN1", "", "Door", "=", "??", " "}},
        CellCase{"output with empty words shows its state", 0x1000, 0, "P", {"DOut1", "L", "Výstup 1", "=", "P", " "}},
        CellCase{"output without module object", 0x1000, 1, "1", {"", "", "4096 1", "=", "1", ""}}),
    [](const auto& info) {
      // GoogleTest accepts only letters, digits and underscores in a parameter's name, so spaces
      // are replaced here. Keep other punctuation out of `what`, and keep it different in each
      // case.
      std::string n = info.param.what;
      for (char& ch : n)
        if (ch == ' ') ch = '_';
      return n;
    });

TEST(MonitoringView, AgeCountsFromTheStampWithinADay)
{
  Groups g;
  TKX6v3_Monitoring& group = g.Add(0x4000);
  group.Stamp = 45000.5;
  // Times are in days: 45001.5 is exactly one day after the stamp, and that whole day is dropped.
  // The 61.34 seconds left show as one minute and 1.3 seconds. The age needs no module texts,
  // hence the null first member.
  const KxMonitoringTextContext c{nullptr, Czech, 45001.5 + 61.34 / 86400};
  EXPECT_EQ(KxMonitoringGroupCell(group, 7, c), "0:01:01.3");
}

TEST(MonitoringView, SelectionPageAndCaption)
{
  Groups g;
  Io io;
  const KxMonitoringTextContext c{&io, Czech, 0};
  EXPECT_EQ(KxMonitoringSelect(nullptr, c).page, KxMonitoringPage::Unknown);
  // Indexes start at zero and captions at one, so index 2 reads "3".
  const auto aux = KxMonitoringSelect(&g.Add(0x0004, 2), c);
  EXPECT_EQ(aux.page, KxMonitoringPage::DIn);
  EXPECT_EQ(aux.caption, "Pomocný vstup 3");
  EXPECT_EQ(KxMonitoringSelect(&g.Add(0x1001, 0), c).caption, "4097 0");
  EXPECT_EQ(KxMonitoringSelect(&g.Add(0x2000, 0), c).page, KxMonitoringPage::Unknown);
  EXPECT_EQ(KxMonitoringSelect(&g.Add(0x3000, 0), c).page, KxMonitoringPage::AOut);
  // Code 0x5000 gets an empty caption even though the group has a name, unlike 0x1001 above, whose
  // caption is its name.
  EXPECT_EQ(KxMonitoringSelect(&g.Add(0x5000, 0), c).caption, "");
}

} // namespace

namespace {

TEST(MonitoringView, DeveloperLogParts)
{
  Groups g;
  auto out = std::make_unique<TKxUniversal_Monitoring_DOut>();
  out->State = true;
  TKX6v3_Monitoring& dout = g.Add(0x1000, 0, 1, std::move(out));
  auto in = std::make_unique<TKxUniversal_Monitoring_DIn>(2);
  in->State = true;
  in->Second = 2;
  TKX6v3_Monitoring& din = g.Add(0x0000, 0, 0, std::move(in));
  auto ain = std::make_unique<TKxUniversal_Monitoring_AIn>();
  ain->Raw = 300;
  ain->Text = "3 V";
  ain->AuxText = "M";
  TKX6v3_Monitoring& a = g.Add(0x2000, 1, 3, std::move(ain));
  Io io;
  const KxMonitoringTextContext c{&io, Czech, 0};
  // Only the analog texts are put in quotes, and a group of code 0x4000 adds nothing to the log.
  // The device's name leads each part where the module has one, as "IN1" does; otherwise the
  // default counts from one, so index 1 gives "A2".
  EXPECT_EQ(KxMonitoringLogPart(dout, c), "DOut1,1,,");
  EXPECT_EQ(KxMonitoringLogPart(din, c), "IN1,0,1,");
  EXPECT_EQ(KxMonitoringLogPart(a, c), "A2,300,\"3 V\",\"M\"");
  EXPECT_EQ(KxMonitoringLogPart(g.Add(0x4000), c), "");
}

} // namespace
