// The A8 module's pages bound: what differs from the A4's, and switching between the two modules.
#include "analog/VOneAnaInput7.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/a-series/ui/FrameKXA7Link.h"
#include "devices/a-series/ui/TFrameKXA8.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/ui/ListDialogs.h"
#include "model/VSettingVarByteArray.h"
#include "LentServices.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using A8 = VPluggedMemoryMapA8__D3__81;

// Matches an A8 module to one of its two types, lets that build the page frame, and checks the
// widgets the frame ends up with. Build() runs the path each test takes: Match() on the module,
// the frame from the factory, then resize and show. The A4 module beside it shares the same
// VUniModule and services, so one test can switch between the two and watch the static
// current-frame pointers. A module is torn down before it is matched again. The last test writes
// pictures of the pages and runs only on request.
class FrameKXA8Test : public ::testing::TestWithParam<uint32_t> {
protected:
  // Teardown() runs here while the dialogs, forms and services are still alive. It is called on
  // both modules whatever the test did, so it must also accept a module that was never matched or
  // is already torn down.
  ~FrameKXA8Test() override
  {
    a8.Teardown();
    a4.Teardown();
  }
  TFrameKXA8& Build(uint32_t type)
  {
    // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void.
    EXPECT_EQ(a8.Match(type, "", 2, 0, true), kScoreExact);
    auto* frame = qobject_cast<TFrameKXA8*>(a8.Frame());
    EXPECT_NE(frame, nullptr);
    frame->resize(640, 360);
    frame->show();
    return *frame;
  }
  static std::string Text(const QLabel* l) { return l->text().toStdString(); }

  // The order of these members matters: services is made from dialogs and the two forms, and the
  // modules from uni and services. Destruction runs the other way, so the modules go before what
  // they were given.
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  ListDialogs dialogs;
  TFormAnaIn7 analogInput;
  TFormAnaOut7 analogOutput;
  AppServices services = kxtest::LentServices(dialogs, &analogInput, &analogOutput);
  VUniModule uni{nullptr, ControllerServices{}, {}};
  VPluggedMemoryMapA4__D3__80 a4{uni, 1, 0, MakeFrameKXA7Factory(services)};
  A8 a8{uni, 1, 0, MakeFrameKXA8Factory(services)};
};

TEST_P(FrameKXA8Test, ThePagesShowTheA8sInputsAndOutputs)
{
  const bool kxa8 = GetParam() == A8::TypeKXA8;
  TFrameKXA8& f = Build(GetParam());
  EXPECT_EQ(TFrameKXA8::CurrentFrameKXA8, &f);
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, nullptr);
  EXPECT_EQ(f.PageControlKXA8->objectName(), "PageControlKXA8");
  // No analog-output page; the serial port sits on the analog-input page; no box group.
  EXPECT_FALSE(f.PageControlKXA8->isTabVisible(f.PageControlKXA8->indexOf(f.SheetAOuts)));
  EXPECT_TRUE(f.PageControlKXA8->isTabVisible(f.PageControlKXA8->indexOf(f.SheetAIns)));
  EXPECT_EQ(f.GroupKXAXPort->parentWidget(), f.SheetAIns);
  // isVisibleTo() tells whether the widget would show if the given page did, so these checks need
  // no page switch. isVisible() would be false for everything on a page that isn't current.
  EXPECT_TRUE(f.GroupKXAXPort->isVisibleTo(f.SheetAIns));
  EXPECT_FALSE(f.GroupSpecialIns->isVisibleTo(f.SheetGeneral));
  EXPECT_EQ(Text(f.LabelBattLabel), "BAT");
  // The three analog inputs fill the three rows, below them the serial port.
  ASSERT_EQ(f.AnalogInputRows.size(), 3u);
  std::vector<std::string> ains;
  for (const AnalogInputRow& r : f.AnalogInputRows) {
    EXPECT_TRUE(r.Name->isVisibleTo(f.SheetAIns));
    ains.push_back(Text(r.Label));
  }
  EXPECT_EQ(ains, (std::vector<std::string>{"AIn1", "AIn2", "PWR"}));
  // Both values are relative to the widget's parent, so the comparison holds only while the row
  // and the port group share one.
  EXPECT_LT(f.AnalogInputRows.back().Name->geometry().bottom(), f.GroupKXAXPort->y());
  // Only AIn1 and AIn2 depend on the type: all five controls are enabled for the KXA8 and disabled
  // for the KX8. The PWR row, index 2, stays enabled for both.
  for (int r = 0; r < 2; ++r) {
    const AnalogInputRow& row = f.AnalogInputRows[size_t(r)];
    for (QWidget* c : std::vector<QWidget*>{row.Label, row.Name, row.Filter, row.MentS, row.Details})
      EXPECT_EQ(c->isEnabled(), kxa8) << r;
  }
  EXPECT_TRUE(f.AnalogInputRows[2].Name->isEnabled());
  EXPECT_TRUE(f.AnalogInputRows[2].Details->isEnabled());
  // Four digital outputs in eight rows.
  int outputs = 0;
  for (const DigitalOutputRow& r : f.DigitalOutputRows) outputs += r.Name->isVisibleTo(f.SheetDOuts) ? 1 : 0;
  EXPECT_EQ(outputs, 4);
  // Only the numbered events scroll.
  EXPECT_FALSE(f.SBarDigIn->isVisibleTo(f.SheetDIns));
  EXPECT_FALSE(f.SBarDigOut->isVisibleTo(f.SheetDOuts));
  EXPECT_FALSE(f.SBarAnaIn->isVisibleTo(f.SheetAIns));
  EXPECT_TRUE(f.SBarVDigIn->isVisibleTo(f.SheetAdvanced));
  EXPECT_FALSE(f.LabelAinMoreUp->isVisibleTo(f.SheetAIns));
  EXPECT_FALSE(f.LabelAinMoreDown->isVisibleTo(f.SheetAIns));
  // The box-power and battery buttons keep their lists though their group hides.
  for (QToolButton* b : {f.SBtnPwrBoxLH, f.SBtnPwrBoxHL, f.SBtnBatteryLow, f.SBtnUsersNotify})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();
}

// The generator calls every value except TypeKX8 "KXA8". A third type needs a name of its own
// here, as test names in a suite must be unique.
INSTANTIATE_TEST_SUITE_P(Types, FrameKXA8Test, ::testing::Values(A8::TypeKX8, A8::TypeKXA8),
                         [](const auto& info) { return info.param == A8::TypeKX8 ? "KX8" : "KXA8"; });

// A8, then the A4, then the A8 again: each module builds its own frame and shows none of the other's.
TEST_F(FrameKXA8Test, EachModuleHasItsOwnFrame)
{
  // This is a TEST_F on a parameterized fixture, so GetParam() has no value here and the type is
  // given directly.
  Build(A8::TypeKXA8);
  QPointer<QObject> first = a8.Frame();
  a8.Teardown();
  // No event loop turns between Teardown() and this check, so the frame has to be deleted within
  // the call; a deleteLater() would leave the pointer set.
  EXPECT_TRUE(first.isNull());
  EXPECT_EQ(TFrameKXA8::CurrentFrameKXA8, nullptr);

  ASSERT_EQ(a4.Match(VPluggedMemoryMapA4__D3__80::TypeBase, "", 2, 0, true), kScoreExact);
  ASSERT_NE(TFrameKXA7::CurrentFrameKXA7, nullptr);
  EXPECT_EQ(qobject_cast<TFrameKXA8*>(TFrameKXA7::CurrentFrameKXA7), nullptr);
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7->objectName(), "FrameKXA7");
  EXPECT_EQ(a8.Frame(), nullptr);
  EXPECT_EQ(TFrameKXA8::CurrentFrameKXA8, nullptr);
  // With the A4 gone first, the null CurrentFrameKXA7 below shows that building the A8's frame
  // does not set it.
  a4.Teardown();

  TFrameKXA8& again = Build(A8::TypeKX8);
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, nullptr);
  EXPECT_EQ(again.AnalogInputRows.size(), 3u);
}

// Every page of an A8-D3-81 configuration as PNG files for review, when KX_SCREENSHOT_DIR names a
// folder.
class FrameKXA8Screenshots : public FrameKXA8Test {};

TEST_F(FrameKXA8Screenshots, EveryPageOfAnA8D381)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  // An unset variable reads as an empty string too. The skip leaves the test before a frame is
  // built.
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  TFrameKXA8& f = Build(A8::TypeKXA8);
  f.resize(640, 350);
  a8.DigitalInput(0)->Name->SetValue("Dvere");
  a8.DigitalOutput(0)->Texts[0]->SetValue("Sirena");
  a8.AnalogInput(0)->NameSetting.SetValue("Teplota");
  a8.Settings.StationName->SetValue("Kotelna");
  uni.SettingsRoot()->RequestAccept();
  // SheetAOuts is left out, since its tab is hidden on this module.
  for (QWidget* page : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetUsers, f.SheetAdvanced}) {
    f.PageControlKXA8->setCurrentWidget(page);
    // Lets the layout and paint events of the page switch run before the page is grabbed.
    QApplication::processEvents();
    // save() does not create folders: it returns false for a missing one, which fails the test.
    EXPECT_TRUE(f.grab().toImage().save(dir + "/A8D381_" + page->objectName() + ".png"));
  }
}

} // namespace
