// The B5 page frame of version 3 bound to its module: the input rows without PWW, the analog rows of
// the boards, the numbered-event columns from event 1 and the DACS page of variant T.
#include "controller/VUniModule.h"
#include "devices/a-series/ui/LentServices.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"
#include "devices/b5/ui/FrameKXA9v3Link.h"
#include "devices/b5/ui/TFrameKXA9_v3.h"
#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "model/VSetting.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;
using Labels = std::vector<std::string>;

// Checks the version 3 page frame through the module that makes it, with the real widgets and no
// main window. Build matches the module, applies an options text and shows the frame; the tests
// then move scroll bars, click buttons and compare the labels, tabs and enabled states. A value
// written to a module setting is accepted through the settings root before its widget is read. The
// event buttons lead to the ListDialogs object that the services carry, and OpenedEvent reads the
// event code back from there.
class FrameKXA9v3Test : public ::testing::Test {
protected:
  // The body runs before the members are destroyed, so the module is torn down while the
  // controller, services and dialogs still exist.
  ~FrameKXA9v3Test() override { module.Teardown(); }
  // The options text goes in twice, first for the exact match as version 3.0 and then through
  // ApplyOptions, and only after that is the frame fetched. A test calls this before it touches
  // any row.
  TFrameKXA9_v3& Build(const std::string& options)
  {
    EXPECT_EQ(module.Match(B5v3::Type, options, 3, 0, true), kScoreExact);
    module.ApplyOptions(options);
    auto* frame = qobject_cast<TFrameKXA9_v3*>(module.Frame());
    frame->resize(640, 360);
    frame->show();
    return *frame;
  }
  // Asks isHidden and not isVisible: a row on a tab page that is not in front is not visible, yet
  // it counts here as long as its label was not hidden itself.
  template <class Row> static Labels Shown(const std::vector<Row>& rows)
  {
    Labels labels;
    for (const Row& r : rows)
      if (!r.Label->isHidden()) labels.push_back(r.Label->text().toStdString());
    return labels;
  }
  static bool TabShown(TFrameKXA9_v3& f, QWidget* page)
  {
    return f.PageControlKXA9->isTabVisible(f.PageControlKXA9->indexOf(page));
  }
  // Gives -1 when the click leaves no list open. The code is read before the second click, and
  // that click is made only if a list was there.
  int OpenedEvent(QToolButton* button)
  {
    QTest::mouseClick(button, Qt::LeftButton);
    VActionList* list = dialogs.ActionList->List();
    const int code = list ? list->EventCode() : -1;
    if (list) QTest::mouseClick(button, Qt::LeftButton);
    return code;
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  ListDialogs dialogs;
  // The order of these members matters: the services are made from dialogs, and the module takes
  // both uni and a factory made from the services. Destruction runs the other way, module first.
  AppServices services = kxtest::LentServices(dialogs);
  VUniModule uni{nullptr, ControllerServices{}, {}};
  B5v3 module{uni, 1, 0, MakeFrameKXA9v3Factory(services)};
};

TEST_F(FrameKXA9v3Test, VariantAShowsNineOfElevenInputsAndOnlyA1)
{
  TFrameKXA9_v3& f = Build("-A");
  EXPECT_EQ(TFrameKXA9_v3::CurrentFrameKXA9_v3, &f);
  ASSERT_EQ(f.DigitalInputRows.size(), 9u);
  // Eleven inputs share nine row widgets, so the scroll bar decides which input a row stands for.
  // At its end 11 - 9 = 2 inputs are scrolled off and row 0 holds X3.
  EXPECT_EQ(f.DigitalInputList.Count(), 11);
  EXPECT_FALSE(f.SBarDigIn->isHidden());
  EXPECT_EQ(Shown(f.DigitalInputRows), (Labels{"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9"}));
  EXPECT_TRUE(f.LabelDinMoreUp->isHidden());
  EXPECT_FALSE(f.LabelDinMoreDown->isHidden());
  f.SBarDigIn->setValue(f.SBarDigIn->maximum());
  EXPECT_EQ(Shown(f.DigitalInputRows), (Labels{"X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10", "X11"}));
  EXPECT_FALSE(f.LabelDinMoreUp->isHidden());
  EXPECT_TRUE(f.LabelDinMoreDown->isHidden());
  // X10 and X11 are listed but belong to variant D.
  EXPECT_TRUE(f.DigitalInputRows[6].Name->isEnabled());
  // The bar is still at its end, so rows 6, 7 and 8 hold X9, X10 and X11. The enabled state goes
  // with the input, not with the row widget.
  EXPECT_FALSE(f.DigitalInputRows[7].Name->isEnabled());
  EXPECT_FALSE(f.DigitalInputRows[8].ActHL->isEnabled());

  EXPECT_EQ(Shown(f.AnalogInputRows), Labels{"A1"});
  EXPECT_TRUE(f.AnalogInputRows[0].Name->isEnabled());
  EXPECT_TRUE(f.SBarAnaIn->isHidden());
  EXPECT_TRUE(f.SBarDigOut->isHidden());
  for (QWidget* page : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetUsers, f.SheetAdvanced})
    EXPECT_TRUE(TabShown(f, page)) << page->objectName().toStdString();
  EXPECT_FALSE(TabShown(f, f.SheetAOuts));
  EXPECT_FALSE(TabShown(f, f.SheetDACS));
}

TEST_F(FrameKXA9v3Test, PwwStaysOnItsFixedControlsAndOpensThePowerEvents)
{
  TFrameKXA9_v3& f = Build("-A + KX-EXP");
  // 11 inputs of the base and 9 of the expansion, X201 to X209. PWW is not counted, as it has its
  // own controls.
  EXPECT_EQ(f.DigitalInputList.Count(), 20);
  Labels all;
  // Neighbouring positions overlap in all but one row, so a label is taken only when first met.
  // What is collected is then the whole list in its order.
  for (int p = 0; p <= f.SBarDigIn->maximum(); ++p) {
    f.SBarDigIn->setValue(p);
    for (const std::string& label : Shown(f.DigitalInputRows)) {
      EXPECT_NE(label, "PWW") << p;
      if (all.empty() || std::find(all.begin(), all.end(), label) == all.end()) all.push_back(label);
    }
  }
  EXPECT_EQ(all, (Labels{"X1", "X2", "X3", "X4", "X5", "X6", "X7", "X8", "X9", "X10", "X11", "X201", "X202", "X203",
                         "X204", "X205", "X206", "X207", "X208", "X209"}));
  EXPECT_EQ(f.DInPww.Label->text(), "PWW");
  module.DigitalInput(B5v3::kPww)->Name->SetValue("Mains");
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(f.DInPww.Name->text(), "Mains");
  EXPECT_EQ(OpenedEvent(f.DInPww.ActLH), 11);
  // The code for the change from high to low is the one for low to high plus 256: 11 + 256 = 267.
  EXPECT_EQ(OpenedEvent(f.DInPww.ActHL), 267);
  // The expansion's inputs open their own codes.
  f.SBarDigIn->setValue(f.SBarDigIn->maximum());
  EXPECT_EQ(f.DigitalInputRows[8].Label->text(), "X209");
  EXPECT_EQ(OpenedEvent(f.DigitalInputRows[8].ActLH), 72);
  EXPECT_EQ(OpenedEvent(f.DigitalInputRows[8].ActHL), 256 + 72);

  // One analog input of the base and seven of the expansion fill the eight rows exactly, so no
  // scroll bar is needed.
  EXPECT_EQ(Shown(f.AnalogInputRows), (Labels{"A1", "A201", "A202", "A203", "A204", "A205", "A206", "A207"}));
  EXPECT_TRUE(f.SBarAnaIn->isHidden());
}

TEST_F(FrameKXA9v3Test, Board4AAndTheExpansionShowEightOfTwelveAnalogRows)
{
  TFrameKXA9_v3& f = Build("-T + KX9BOA-4A + KX-EXP");
  // A1, VBAT, three inputs A102 to A104 and seven inputs A201 to A207 make 12. With eight rows the
  // bar's end leaves out 12 - 8 = 4, and row 0 holds A104.
  EXPECT_EQ(f.AnalogInputList.Count(), 12);
  EXPECT_FALSE(f.SBarAnaIn->isHidden());
  EXPECT_EQ(Shown(f.AnalogInputRows), (Labels{"A1", "VBAT", "A102", "A103", "A104", "A201", "A202", "A203"}));
  f.SBarAnaIn->setValue(f.SBarAnaIn->maximum());
  EXPECT_EQ(Shown(f.AnalogInputRows), (Labels{"A104", "A201", "A202", "A203", "A204", "A205", "A206", "A207"}));
  EXPECT_FALSE(f.LabelAinMoreUp->isHidden());
  EXPECT_TRUE(f.LabelAinMoreDown->isHidden());
}

TEST_F(FrameKXA9v3Test, VariantTShowsCommStateAndTheEventColumnsFromOne)
{
  TFrameKXA9_v3& f = Build("-T");
  EXPECT_TRUE(TabShown(f, f.SheetDACS));
  ASSERT_EQ(f.NumberedEventColumns.size(), 15u);
  // Event 0 has its own button, BtnVDigIn0, and stays out of this list, which runs from 1 to 127.
  // The code opened is 0x1000 plus the event's number.
  EXPECT_EQ(f.NumberedEventList.Count(), 127);
  Labels expected;
  for (int n = 1; n <= 15; ++n) expected.push_back(std::to_string(n));
  EXPECT_EQ(Shown(f.NumberedEventColumns), expected);
  EXPECT_EQ(OpenedEvent(f.BtnVDigIn0), 0x1000);
  EXPECT_EQ(OpenedEvent(f.NumberedEventColumns[0].Button), 0x1001);
  f.SBarVDigIn->setValue(1);
  expected.erase(expected.begin());
  expected.push_back("16");
  EXPECT_EQ(Shown(f.NumberedEventColumns), expected);
  // One step on, column 14 stands for event 1 + 14 + 1 = 16, hence 0x1010.
  EXPECT_EQ(OpenedEvent(f.NumberedEventColumns[14].Button), 0x1010);
  f.SBarVDigIn->setValue(f.SBarVDigIn->maximum());
  EXPECT_EQ(f.NumberedEventColumns[14].Label->text(), "127");

  EXPECT_EQ(f.DInDaCoSt.Label->text(), "COMM STATE");
  EXPECT_EQ(f.DInDaCoSt.Cpl, nullptr);
  EXPECT_TRUE(f.DInDaCoSt.Name->isEnabled());
  EXPECT_EQ(OpenedEvent(f.DInDaCoSt.ActLH), 250);
  EXPECT_EQ(OpenedEvent(f.DInDaCoSt.ActHL), 506);
  module.Settings.DacsTest->SetValue("TST_1");
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(f.EditDacsTest->text(), "TST_1");

  // Another variant hides the page and disables COMM STATE.
  module.ApplyOptions("-D");
  // The options change works on the frame already built, so f and its widgets are used on without
  // another Build.
  EXPECT_FALSE(TabShown(f, f.SheetDACS));
  EXPECT_FALSE(f.DInDaCoSt.Name->isEnabled());
  EXPECT_FALSE(f.AnalogInputRows[0].Name->isEnabled());
}

TEST_F(FrameKXA9v3Test, DroppingTheExpansionReleasesItsRowsAndButtons)
{
  TFrameKXA9_v3& f = Build("-A + KX-EXP");
  f.SBarDigIn->setValue(f.SBarDigIn->maximum());
  // The button belongs to the row, not to the input. It outlives the options change, and only the
  // input behind it becomes another.
  QToolButton* lastLH = f.DigitalInputRows[8].ActLH;
  module.ApplyOptions("-A");
  EXPECT_EQ(f.DigitalInputList.Count(), 11);
  EXPECT_EQ(Shown(f.AnalogInputRows), Labels{"A1"});
  // The module still gives out these inputs after the expansion is dropped, so their settings can
  // change. No row may still follow them.
  module.DigitalInput(64)->Name->SetValue("GONE");
  module.AnalogInput(64)->NameSetting.SetValue("GONE");
  uni.SettingsRoot()->RequestAccept();
  for (int p = 0; p <= f.SBarDigIn->maximum(); ++p) {
    f.SBarDigIn->setValue(p);
    for (const DigitalInputRow& r : f.DigitalInputRows) EXPECT_NE(r.Name->text(), "GONE");
  }
  for (const AnalogInputRow& r : f.AnalogInputRows) EXPECT_NE(r.Name->text(), "GONE");
  // The row's button now opens an input of the base, never X209.
  EXPECT_NE(OpenedEvent(lastLH), 72);
}

TEST_F(FrameKXA9v3Test, AliveGroupsInDaysAndHours)
{
  TFrameKXA9_v3& f = Build("-A");
  EXPECT_FALSE(f.GroupAliveV3->isHidden());
  EXPECT_EQ(f.EditAliveTime[0][0]->text(), "1");
  EXPECT_EQ(f.EditAliveTime[0][1]->text(), "0");
  EXPECT_FALSE(f.EditAliveTime[0][0]->isEnabled());
  f.PageControlKXA9->setCurrentWidget(f.SheetAdvanced);
  QTest::mouseClick(f.CheckEnableAlive[0], Qt::LeftButton);
  // The time fields become enabled with the accept that follows the click.
  uni.SettingsRoot()->RequestAccept();
  EXPECT_TRUE(f.EditAliveTime[0][0]->isEnabled());
  EXPECT_EQ(f.EditLimitSmsZaHodinu->text(), "30");
  EXPECT_EQ(f.ComboIndReadyDOut->currentIndex(), 7);
  // The readiness output is chosen only while the indication is on.
  EXPECT_FALSE(f.GroupReadiness->isHidden());
  EXPECT_FALSE(f.ComboIndReadyDOut->isEnabled());
  QTest::mouseClick(f.CheckIndReadyDOut, Qt::LeftButton);
  uni.SettingsRoot()->RequestAccept();
  EXPECT_TRUE(f.ComboIndReadyDOut->isEnabled());
}

} // namespace
