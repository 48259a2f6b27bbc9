// The B5 page frame bound to the module of versions 1 and 2: the blocking option, the rows and their
// scroll bars, the analog inputs the options install, and the version-2 controls.
#include "controller/VUniModule.h"
#include "devices/a-series/ui/LentServices.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/b5/ui/FrameKXA9Link.h"
#include "devices/b5/ui/TFrameKXA9.h"
#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "platform/Registry.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using B5 = VPluggedMemoryMapB5__12__F0;

// Joins a real B5 module to the page frame its factory makes and drives the pair from both ends: a
// test loads settings or options into the module and reads the widgets, or clicks, scrolls and
// types in the widgets and reads the module, the stored option or the dialog. Build must come
// first in a test, as it matches the version, applies the options and fetches the frame. A second
// frame in the same test needs Teardown before the next Build.
class FrameKXA9Test : public ::testing::Test {
protected:
  // Teardown runs while the fixture's members are still alive. It must bear being called twice,
  // since the version test has already torn down its last frame.
  ~FrameKXA9Test() override { module.Teardown(); }
  TFrameKXA9& Build(const std::string& options, int major = 2)
  {
    // Only this call receives the major version, so it decides which page the test gets. It is
    // EXPECT because ASSERT cannot be used in a function that returns a reference.
    EXPECT_EQ(module.Match(B5::Type, options, uint8_t(major), 1, true), kScoreExact);
    module.ApplyOptions(options);
    auto* frame = qobject_cast<TFrameKXA9*>(module.Frame());
    frame->resize(640, 360);
    frame->show();
    return *frame;
  }
  static std::string Text(const QLabel* l) { return l->text().toStdString(); }
  static std::vector<std::string> Labels(const std::vector<DigitalInputRow>& rows)
  {
    std::vector<std::string> labels;
    for (const DigitalInputRow& r : rows) labels.push_back(Text(r.Label));
    return labels;
  }
  std::vector<std::string> AnalogLabels(TFrameKXA9& f)
  {
    std::vector<std::string> labels;
    // The frame keeps a fixed set of rows and hides the spare ones. isHidden tells a row's own
    // state even when its tab is not in front, which isVisible would not.
    for (const AnalogInputRow& r : f.AnalogInputRows)
      if (!r.Label->isHidden()) labels.push_back(Text(r.Label));
    return labels;
  }
  static std::optional<int32_t> StoredOption()
  {
    platform::Registry reg;
    // No key gives nullopt, so an option never stored stays distinct from a stored 0.
    if (!reg.OpenKeyReadOnly("Software\\ZEL s.r.o.\\KX Init\\Options\\Project")) return std::nullopt;
    return reg.ReadInteger("BlockDInIfVEvents");
  }

  // Members are destroyed in reverse order, so the settings, clock, dialogs and services declared
  // above the module outlive it.
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  ListDialogs dialogs;
  AppServices services = kxtest::LentServices(dialogs);
  VUniModule uni{nullptr, ControllerServices{}, {}};
  B5 module{uni, 1, 0, MakeFrameKXA9Factory(services)};
};

TEST_F(FrameKXA9Test, TheOptionIsCheckedWhenAbsentAndAClickFreesTheReservedInputsAtOnce)
{
  TFrameKXA9& f = Build("-D");
  EXPECT_EQ(TFrameKXA9::CurrentFrameKXA9, &f);
  EXPECT_TRUE(f.CheckDACS->isChecked());
  // With a count of 4 the rows X1 to X3 lose their names and actions, while X4 loses only its
  // actions.
  module.Settings.ReservedInputs->LoadValue(4);
  EXPECT_EQ(Labels(f.DigitalInputRows)[0], "X1*");
  EXPECT_FALSE(f.DigitalInputRows[0].Name->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[3].Name->isEnabled());  // the last reserved keeps its settings
  EXPECT_FALSE(f.DigitalInputRows[3].ActLH->isEnabled());
  EXPECT_TRUE(!f.LabelReservedExplain->isHidden());

  QTest::mouseClick(f.CheckDACS, Qt::LeftButton);
  EXPECT_FALSE(f.CheckDACS->isChecked());
  EXPECT_EQ(StoredOption(), 0);
  EXPECT_EQ(Labels(f.DigitalInputRows)[0], "X1");
  for (int r = 0; r < 4; ++r) {
    EXPECT_TRUE(f.DigitalInputRows[size_t(r)].Name->isEnabled()) << r;
    EXPECT_TRUE(f.DigitalInputRows[size_t(r)].ActLH->isEnabled()) << r;
  }
  // !isHidden() reads as "shown", so EXPECT_FALSE here means the explanation is hidden.
  EXPECT_FALSE(!f.LabelReservedExplain->isHidden());
  // The numbered events follow the count alone: 0 to 7.
  for (int c = 0; c < 16; ++c) EXPECT_EQ(f.NumberedEventColumns[size_t(c)].Button->isEnabled(), c < 8) << c;

  // A later frame shows the option unchecked.
  module.Teardown();
  TFrameKXA9& again = Build("-D");
  EXPECT_FALSE(again.CheckDACS->isChecked());
  // The stored 0 reaches the module as well as the check box: with the option off no input counts
  // as reserved, though 4 was loaded earlier.
  EXPECT_EQ(module.EffectiveReservedCount(), 0);
}

TEST_F(FrameKXA9Test, ReservedEightWithTheOptionOn)
{
  TFrameKXA9& f = Build("-D");
  module.Settings.ReservedInputs->LoadValue(8);
  EXPECT_EQ(Labels(f.DigitalInputRows),
            (std::vector<std::string>{"X1*", "X2*", "X3*", "X4*", "X5*", "X6*", "X7*", "X8*", "X9"}));
  // Row 7 is X8, the last reserved, which keeps its name but not its actions; row 8 is X9 and
  // wholly free.
  for (int r = 0; r < 9; ++r) {
    EXPECT_EQ(f.DigitalInputRows[size_t(r)].Name->isEnabled(), r >= 7) << r;
    EXPECT_EQ(f.DigitalInputRows[size_t(r)].ActLH->isEnabled(), r >= 8) << r;
  }
  for (int c = 0; c < 16; ++c) EXPECT_TRUE(f.NumberedEventColumns[size_t(c)].Button->isEnabled()) << c;
}

TEST_F(FrameKXA9Test, TheRightEdgeOfThePictureReservesEight)
{
  TFrameKXA9& f = Build("-A");
  // The count 5 stands at track position 4.
  module.Settings.ReservedInputs->LoadValue(5);
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(f.VDinTBarReserved->value(), 4);
  // The last pixel column inside the picture is width - 1. It must give position 7, which is count
  // 8 by the same offset of one.
  f.VDinImageMouseDown(f.VDinImage, Qt::LeftButton, QPoint(f.VDinImage->width() - 1, 2));
  EXPECT_EQ(f.VDinTBarReserved->value(), 7);
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 8);
  EXPECT_EQ(module.ReservedCount, 8);
}

TEST_F(FrameKXA9Test, TheInputRowsScrollOverTwelveItems)
{
  TFrameKXA9& f = Build("-D");
  ASSERT_EQ(f.DigitalInputRows.size(), 9u);
  EXPECT_FALSE(f.SBarDigIn->isHidden());
  EXPECT_FALSE(!f.LabelDinMoreUp->isHidden());
  EXPECT_TRUE(!f.LabelDinMoreDown->isHidden());
  // Twelve items in nine rows leave three steps, so 3 is the bottom: row r now shows item r + 3,
  // and row 8 the last one.
  f.SBarDigIn->setValue(3);
  EXPECT_EQ(Labels(f.DigitalInputRows),
            (std::vector<std::string>{"X4", "X5", "X6", "X7", "X8", "X9", "X10", "X11", "PWW"}));
  EXPECT_TRUE(!f.LabelDinMoreUp->isHidden());
  EXPECT_FALSE(!f.LabelDinMoreDown->isHidden());
  // The power input's buttons open its own lists.
  QTest::mouseClick(f.DigitalInputRows[8].ActLH, Qt::LeftButton);
  ASSERT_NE(dialogs.ActionList->List(), nullptr);
  // 11 is the scroll offset 3 plus row 8, so the button follows the item shown in the row and not
  // the row itself.
  EXPECT_EQ(dialogs.ActionList->List()->EventCode(), 11);
}

TEST_F(FrameKXA9Test, InputsX10AndX11AndA1FollowTheVariant)
{
  TFrameKXA9& f = Build("-A");
  f.SBarDigIn->setValue(3);
  EXPECT_FALSE(f.DigitalInputRows[6].Name->isEnabled());  // X10
  EXPECT_FALSE(f.DigitalInputRows[7].ActHL->isEnabled());  // X11
  EXPECT_TRUE(f.DigitalInputRows[5].Name->isEnabled());   // X9
  EXPECT_TRUE(f.AnalogInputRows[0].Name->isEnabled());
  // The options change under a live frame, which must swap the enabled inputs without being built
  // again.
  module.ApplyOptions("-D");
  EXPECT_TRUE(f.DigitalInputRows[6].Name->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[7].ActHL->isEnabled());
  EXPECT_FALSE(f.AnalogInputRows[0].Name->isEnabled());
}

TEST_F(FrameKXA9Test, TheAnalogRowsListTheInstalledInputs)
{
  TFrameKXA9& f = Build("-A");
  EXPECT_EQ(AnalogLabels(f), std::vector<std::string>{"A1"});
  EXPECT_TRUE(f.SBarAnaIn->isHidden());
  EXPECT_FALSE(!f.LabelAinMoreUp->isHidden());
  EXPECT_FALSE(!f.LabelAinMoreDown->isHidden());

  module.ApplyOptions("-A + KX9BOA-4A + KX9EXP-7A");
  EXPECT_EQ(AnalogLabels(f), (std::vector<std::string>{"A1", "A101", "A102", "A103", "A104", "A201", "A202", "A203"}));
  EXPECT_FALSE(f.SBarAnaIn->isHidden());
  // A1, four inputs of the first board and seven of the second make 12. Maximum is the last index,
  // 11, and eight rows leave 4 as the last scroll position.
  EXPECT_EQ(f.AnalogInputList.Count(), 12);
  EXPECT_EQ(f.AnalogInputList.Maximum(), 11);
  f.SBarAnaIn->setValue(4);
  EXPECT_EQ(AnalogLabels(f), (std::vector<std::string>{"A104", "A201", "A202", "A203", "A204", "A205", "A206", "A207"}));

  // From the board 4A to 2A without a rebuild: A103 and A104 let their rows go.
  module.ApplyOptions("-A + KX9BOA-2A");
  // The list shrinks to three while scrolled to 4, so the rows must start from A1 again.
  EXPECT_EQ(AnalogLabels(f), (std::vector<std::string>{"A1", "A101", "A102"}));
  for (int r = 3; r < 8; ++r) EXPECT_TRUE(f.AnalogInputRows[size_t(r)].Name->isHidden()) << r;
  module.AnalogInput(6)->NameSetting.SetValue("GONE");
  uni.SettingsRoot()->RequestAccept();
  // The hidden rows are checked too: one still bound to a dropped input would take the new name.
  for (const AnalogInputRow& r : f.AnalogInputRows) EXPECT_NE(r.Name->text(), "GONE");
}

TEST_F(FrameKXA9Test, Version1HidesTheAliveGroupsAndTheStateMessageChecks)
{
  for (int major : {1, 2}) {
    TFrameKXA9& f = Build("-A", major);
    EXPECT_EQ(!f.GroupAlive->isHidden(), major == 2) << major;
    EXPECT_EQ(!f.CheckMentionGSM->isHidden(), major == 2) << major;
    EXPECT_EQ(!f.grpStateMessage->isHidden(), major == 2) << major << ": no empty group";
    EXPECT_EQ(!f.SBtnActListAlive[0]->isHidden(), major == 2) << major;
    EXPECT_TRUE(f.GroupSpecialIns->isHidden());
    if (major == 2) {
      EXPECT_TRUE(f.CheckMentionGSM->isChecked());
      EXPECT_FALSE(f.EditAliveTime[0][0]->isEnabled());
      // The tab must be in front, or the check box would not be visible for the click.
      f.PageControlKXA9->setCurrentWidget(f.SheetAdvanced);
      QTest::mouseClick(f.CheckEnableAlive[0], Qt::LeftButton);
      uni.SettingsRoot()->RequestAccept();
      EXPECT_TRUE(f.EditAliveTime[0][0]->isEnabled());
      EXPECT_EQ(f.EditAliveTime[1][0]->text(), "24");
      // The narrow minutes box takes no third digit it could not show.
      QLineEdit* minutes = f.EditAliveTime[0][1];
      minutes->setFocus();
      // Typing replaces the selected text, so the box starts empty: two nines go in and the third
      // is refused.
      minutes->selectAll();
      QTest::keyClicks(minutes, "999");
      EXPECT_EQ(minutes->text(), "99");
    }
    // The next pass needs a fresh frame, as the version is matched anew in Build.
    module.Teardown();
  }
}

} // namespace
