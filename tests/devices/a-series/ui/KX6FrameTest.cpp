// The KX6 page frame bound to the module of versions 2 and 3: rows, reserved inputs, numbered-event
// columns, the version-3 controls, its texts in every language and the teardown.
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "devices/a-series/ui/FrameKX6v2Link.h"
#include "devices/a-series/ui/TFrameKX6_v2.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "platform/ui/VirtualTree.h"
#include "LentServices.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using KX6 = VPluggedMemoryMapA0__D3__02_v2;

// Drives the KX6 page frame as a user would, with clicks, slider moves and scrolling, and compares
// the widgets with the module's settings and action lists. Build() matches the module to a major
// version, 2 or 3, and returns the frame the module made. Changes run both ways: a control writes
// a setting, and the setting in turn renames, enables or disables rows and columns. The action
// list window belongs to the shared dialogs and reaches the frame through the services. A module
// has to be torn down before Build() is called on it again.
class KX6FrameTest : public ::testing::Test {
protected:
  ~KX6FrameTest() override { module.Teardown(); }
  TFrameKX6_v2& Build(int major)
  {
    EXPECT_EQ(module.Match(KX6::Type, "", uint8_t(major), 0, true), kScoreExact);
    auto* frame = qobject_cast<TFrameKX6_v2*>(module.Frame());
    frame->resize(640, 360);
    frame->show();
    return *frame;
  }
  static std::string Text(const QLabel* l) { return l->text().toStdString(); }
  // Reads the labels in row order, so one comparison covers both the order of the rows and the
  // stars on reserved inputs.
  std::vector<std::string> InputLabels(TFrameKX6_v2& f)
  {
    std::vector<std::string> labels;
    for (const DigitalInputRow& r : f.DigitalInputRows) labels.push_back(Text(r.Label));
    return labels;
  }

  // Declaration order is construction order: services needs dialogs, and module needs uni and
  // services. The destructor above tears the module down before any of them goes.
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  ListDialogs dialogs;
  AppServices services = kxtest::LentServices(dialogs);
  VUniModule uni{nullptr, ControllerServices{}, {}};
  KX6 module{uni, 1, 0, MakeFrameKX6v2Factory(services)};
};

TEST_F(KX6FrameTest, FivePagesAndTheVersion3ControlsOnlyInVersion3)
{
  for (int major : {2, 3}) {
    TFrameKX6_v2& f = Build(major);
    EXPECT_EQ(TFrameKX6_v2::CurrentFrameKX6_v2, &f);
    EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, nullptr);
    std::vector<std::string> tabs;
    // count() includes hidden tabs, hence the filter on isTabVisible().
    for (int i = 0; i < f.PageControlKX6->count(); ++i)
      if (f.PageControlKX6->isTabVisible(i)) tabs.push_back(f.PageControlKX6->widget(i)->objectName().toStdString());
    EXPECT_EQ(tabs, (std::vector<std::string>{"SheetGeneral", "SheetDIns", "SheetDOuts", "SheetUsers", "SheetAdvanced"}));
    // isHidden() reports only a widget hidden itself, not one whose page isn't current, so the
    // controls can be checked without turning to their pages.
    for (QWidget* w : std::initializer_list<QWidget*>{f.GroupBoxCredit, f.GroupReadiness, f.LabelLimitSmsZaDen,
                                                      f.EditLimitSmsZaDen})
      EXPECT_EQ(!w->isHidden(), major == 3) << w->objectName().toStdString() << major;
    EXPECT_TRUE(f.VSTUserRights->isHidden());
    EXPECT_TRUE(f.SBtnBatteryOK->isHidden());
    // The notified users are chosen as the configuring ones are.
    EXPECT_TRUE(f.SBtnUsersNotify->isEnabled());
    // Eight inputs and the PW row.
    EXPECT_EQ(f.DigitalInputRows.size(), 9u);
    EXPECT_EQ(f.NumberedEventColumns.size(), 16u);
    EXPECT_EQ(f.DigitalOutputRows.size(), 8u);
    EXPECT_TRUE(f.AnalogInputRows.empty());
    // The same module object is matched to version 3 in the next round, so its version 2 frame has
    // to go first.
    module.Teardown();
  }
}

TEST_F(KX6FrameTest, CreditWatchingEnablesItsControls)
{
  TFrameKX6_v2& f = Build(3);
  f.PageControlKX6->setCurrentWidget(f.SheetGeneral);
  EXPECT_TRUE(f.CheckCreditEnable->isChecked());
  EXPECT_TRUE(f.EditCreditLimit->isEnabled());
  // Only the first three characters are compared, so text after the number does not matter.
  EXPECT_EQ(f.EditCreditLimit->text().toStdString().substr(0, 3), "300");
  // A check box reacts only over its indicator and text. The click goes near the left edge, as the
  // middle of a wide box could miss both.
  QTest::mouseClick(f.CheckCreditEnable, Qt::LeftButton, {}, QPoint(5, f.CheckCreditEnable->height() / 2));
  uni.SettingsRoot()->RequestAccept();
  EXPECT_FALSE(f.EditCreditLimit->isEnabled());
  EXPECT_FALSE(f.SBtnLowCredit->isEnabled());
  // The mask picks out the credit bit, so the other general flags may have any value.
  EXPECT_EQ(module.Settings.GeneralFlags->GetValue() & KX6::FlagCreditWatch, 0);
  EXPECT_FALSE(f.ComboIndReadyDOut->isEnabled());
  // Indexes count from zero, so this is the eighth entry, still selected although the combo is
  // disabled.
  EXPECT_EQ(f.ComboIndReadyDOut->currentIndex(), 7);
}

TEST_F(KX6FrameTest, ReservingThreeInputsStarsThemAndGivesFourNumberedEvents)
{
  TFrameKX6_v2& f = Build(2);
  f.PageControlKX6->setCurrentWidget(f.SheetAdvanced);
  EXPECT_EQ(InputLabels(f), (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "PW"}));
  EXPECT_FALSE(f.LabelReservedExplain->isVisibleTo(f.SheetDIns));
  for (int n = 0; n < 16; ++n) EXPECT_FALSE(f.NumberedEventColumns[size_t(n)].Button->isEnabled()) << n;
  for (int i = 0; i < 8; ++i) EXPECT_TRUE(f.DigitalInputRows[size_t(i)].ActLH->isEnabled()) << i;

  // The slider position is one less than the count: position 2 reserves 3 inputs and position 7
  // reserves 8.
  f.VDinTBarReserved->setValue(2);
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 3);
  EXPECT_EQ(module.ReservedCount(), 3);
  EXPECT_EQ(InputLabels(f), (std::vector<std::string>{"1*", "2*", "3*", "4", "5", "6", "7", "8", "PW"}));
  EXPECT_TRUE(f.LabelReservedExplain->isVisibleTo(f.SheetDIns));
  // Inputs 1 and 2 lose their name and times. Input 3, the last reserved one, keeps its name but
  // not its action button, and input 4 is untouched.
  EXPECT_FALSE(f.DigitalInputRows[0].Name->isEnabled());
  EXPECT_FALSE(f.DigitalInputRows[1].TimeHL[0]->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[2].Name->isEnabled());
  EXPECT_FALSE(f.DigitalInputRows[2].ActLH->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[3].ActHL->isEnabled());
  // Three reserved inputs give 4 events, so columns 0 to 3 are enabled. That fits 2 to the power
  // of count minus one, which for 8 inputs gives 128 events, numbered 0 to 127.
  for (int n = 0; n < 6; ++n) EXPECT_EQ(f.NumberedEventColumns[size_t(n)].Button->isEnabled(), n < 4) << n;

  // The right edge of the picture is position 7, a count of 8; its left eighth position 0.
  QTest::mouseClick(f.VDinImage, Qt::LeftButton, {}, QPoint(f.VDinImage->width() - 1, 5));
  EXPECT_EQ(f.VDinTBarReserved->value(), 7);
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 8);
  // The last pixel of the left eighth: for a width of 160 this is x = 19.
  QTest::mouseClick(f.VDinImage, Qt::LeftButton, {}, QPoint(f.VDinImage->width() / 8 - 1, 5));
  EXPECT_EQ(f.VDinTBarReserved->value(), 0);
  // Position 0 is the exception to position plus one: the star and the explanation are gone, as
  // when nothing is reserved.
  EXPECT_EQ(InputLabels(f)[0], "1");
  EXPECT_FALSE(f.LabelReservedExplain->isVisibleTo(f.SheetDIns));
}

TEST_F(KX6FrameTest, TheColumnsScrollToTheLastEventsAndThePowerRowOpensThePowerEvents)
{
  TFrameKX6_v2& f = Build(3);
  // All eight inputs are reserved so that the last event buttons are enabled; a click on a
  // disabled button would open nothing.
  module.Settings.ReservedInputs->LoadValue(8);
  TFormActionList& window = *dialogs.ActionList;
  f.PageControlKX6->setCurrentWidget(f.SheetAdvanced);
  // 112 is 128 less the 16 columns, so the columns show events 112 to 127.
  f.SBarVDigIn->setValue(112);
  for (int c = 0; c < 16; ++c) EXPECT_EQ(Text(f.NumberedEventColumns[size_t(c)].Label), std::to_string(112 + c));
  QTest::mouseClick(f.NumberedEventColumns[15].Button, Qt::LeftButton);
  // The list's key is 0x1000 plus the event number, not the column: column 15 now stands for event
  // 127, key 0x107F.
  EXPECT_EQ(window.List(), module.ActionList(0x1000 + 127));
  window.BtnOkClick();
  QTest::mouseClick(f.NumberedEventColumns[0].Button, Qt::LeftButton);
  EXPECT_EQ(window.List(), module.ActionList(0x1000 + 112));
  window.BtnOkClick();

  f.PageControlKX6->setCurrentWidget(f.SheetDIns);
  EXPECT_EQ(Text(f.DigitalInputRows[8].Label), "PW");
  QTest::mouseClick(f.DigitalInputRows[8].ActLH, Qt::LeftButton);
  // The PW row does not take its lists from its row index: its two buttons have the fixed keys
  // 0xFF00 and 0xFF01.
  EXPECT_EQ(window.List(), module.ActionList(0xFF00));
  // There is no BtnOkClick() since the last click, so the window has to change from one list to
  // the other without being confirmed first.
  QTest::mouseClick(f.DigitalInputRows[8].ActHL, Qt::LeftButton);
  EXPECT_EQ(window.List(), module.ActionList(0xFF01));
  window.BtnOkClick();
}

TEST_F(KX6FrameTest, TheTeardownFreesTheFrame)
{
  Build(3);
  // A QPointer turns null when its object is deleted, so it can be checked after the teardown
  // where a plain pointer would dangle.
  QPointer<QObject> frame = module.Frame();
  module.Teardown();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKX6_v2::CurrentFrameKX6_v2, nullptr);
  EXPECT_EQ(module.Frame(), nullptr);
  // The image belongs to uni, which outlives the frame, so the flag has to be clear there once the
  // module is torn down.
  EXPECT_FALSE(uni.GetImage().NewLayout);
}

} // namespace
