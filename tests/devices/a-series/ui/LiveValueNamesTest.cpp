#include "ProgramWindow.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "devices/a-series/NewLayoutMap.h"
#include "protocol/ui/TFormMonitoring.h"
#include "support/DevsimPty.h"
#include "support/RunUntil.h"

#include <QAbstractItemModel>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

using kxtest::RunUntil;

struct LiveNamesCase {
  const char* name;
  std::vector<const char*> sim;  // kx-devsim's arguments
  // The read tells texts the program put in first (the B5 3.00's battery texts in the language's
  // words, where the simulator holds another language's).
  int notes = 0;
};

void PrintTo(const LiveNamesCase& c, std::ostream* os) { *os << c.name; }

// The tree row of the first group of a slot with the given index; invalid when there is none.
QModelIndex LiveRow(const TFormMonitoring& window, int slot, int index)
{
  const QAbstractItemModel* model = window.VSTValues->model();
  for (int s = 0; s < model->rowCount(); ++s) {
    if (window.Slots()[size_t(s)].number != slot) continue;
    const QModelIndex parent = model->index(s, 0);
    for (int r = 0; r < model->rowCount(parent); ++r) {
      const QModelIndex row = model->index(r, 0, parent);
      const TKX6v3_Monitoring* g = window.GroupAt(row);
      if (g && g->Index == index) return row;
    }
  }
  return {};
}

std::string LiveCell(const TFormMonitoring& window, const QModelIndex& row, int column)
{
  return window.CellText(row.siblingAtColumn(column));
}

// The connect, the read and the first live values take seconds: looking every 20 ms, not every 2,
// spares most of the idle turns.
constexpr int kSliceMs = 20;

class LiveValueNames : public ::testing::TestWithParam<LiveNamesCase> {};

// A device read and connected: the live-values window names the inputs and outputs by the module's
// objects, follows a renamed input, and lets them go with the module.
TEST_P(LiveValueNames, TheWindowShowsTheModulesNamesAndTexts)
{
  QStringList args;
  for (const char* a : GetParam().sim) args << a;
  kxtest::DevsimPty sim(args);
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path});
  TFormMain& form = program.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  TFormMonitoring& window = form.MonitoringWindow();
  form.BtnConnectClick();
  ASSERT_TRUE(RunUntil([&] { return form.GetController()->GetMetaState() == StateNormal && window.Engine; }, 30000, kSliceMs));
  TFormMsgBox& box = form.MessageWindow();
  form.ReadEEPROMClick();
  ASSERT_TRUE(RunUntil([&] { return box.QueueLength() > 0; }, 60000, kSliceMs));
  std::vector<int> icons;
  while (box.QueueLength() > 0) {
    icons.push_back(box.IconIndex());
    box.BtnOkClick();
  }
  std::vector<int> expected(size_t(GetParam().notes), 1);
  expected.push_back(2);
  EXPECT_EQ(icons, expected);
  auto* module = dynamic_cast<VNewLayoutMap*>(form.GetController()->CurrentModule());
  ASSERT_TRUE(module);
  VA4DigInput* input = module->DigitalInput(0);
  VA4DigOutput* output = module->DigitalOutput(0);
  ASSERT_TRUE(input && output);
  input->Name->SetValue("Door");
  input->StateL->SetValue("CLOSED");
  input->StateH->SetValue("OPEN");
  output->Texts[0]->SetValue("Pump");

  ASSERT_TRUE(RunUntil([&] { return LiveRow(window, kxSlotDigInputs, 0).isValid() &&
                                    LiveRow(window, kxSlotDigOutputs, 0).isValid(); }, 30000, kSliceMs));
  const QModelIndex in = LiveRow(window, kxSlotDigInputs, 0);
  const TKX6v3_Monitoring* group = window.GroupAt(in);
  ASSERT_TRUE(RunUntil([&] { return group->Value && !group->Value->GetText().empty(); }, 10000, kSliceMs));
  EXPECT_EQ(LiveCell(window, in, 1), input->Caption);
  EXPECT_EQ(LiveCell(window, in, 3), "Door");
  EXPECT_EQ(LiveCell(window, in, 5), group->Value->GetText() == "1" ? "OPEN" : "CLOSED");
  const QModelIndex out = LiveRow(window, kxSlotDigOutputs, 0);
  EXPECT_EQ(LiveCell(window, out, 1), "DOut1");
  EXPECT_EQ(LiveCell(window, out, 3), "Pump");

  input->Name->SetValue("Gate");
  EXPECT_EQ(LiveCell(window, LiveRow(window, kxSlotDigInputs, 0), 3), "Gate");

  // A configuration of another family frees the module; the window keeps none of its objects, only
  // the new module's.
  const KxMonitoringIo* own = window.Io;
  form.SetSaved(true);
  form.GetController()->NewConfigurationClick(0x03D302, 0x0105);
  EXPECT_EQ(dynamic_cast<VNewLayoutMap*>(form.GetController()->CurrentModule()), nullptr);
  EXPECT_NE(window.Io, own);
}

INSTANTIATE_TEST_SUITE_P(Families, LiveValueNames,
                         ::testing::Values(LiveNamesCase{"A4", {"--type", "A4-D3-80"}},
                                           LiveNamesCase{"A8", {"--type", "A8-D3-81"}},
                                           LiveNamesCase{"A0v3", {"--type", "A0-D3-02", "--version", "3.00"}},
                                           LiveNamesCase{"B5v3", {"--type", "B5-12-F0", "--version", "3.0"}, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
