/*
 * Drives the TFormAnaOut7 dialog through its widgets and checks both what it shows and what it
 * writes back to the output it edits. The fixture owns a rig with outputs, a fake host that
 * records tick holds and a responder that answers message boxes. A test calls ShowOutput before it
 * touches the widgets, and announces a box with Expect before the action that raises it, because
 * the box is answered while that action runs.
 */
#include "analog/ui/AnalogDialogFixture.h"

#include "analog/ui/TFormAnaOut7.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QComboBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

class AnaOut7DialogTest : public ::testing::Test {
protected:
  AnaOut7DialogTest() : rig({}, false, {}, 2), boxes(host)
  {
    rig.Accept();
    rig.Layout();
  }
  ~AnaOut7DialogTest() override { form.ShowOutput(nullptr); }
  VOneAnaOutput7& Out() { return rig.Output(0); }

  // Declared in order of dependence: boxes and form both take host, so host must stand before
  // them, and form is destroyed first.
  kxtest::AinRig rig;
  kxtest::FakeAnalogHost host;
  kxtest::HoldCheckingResponder boxes;
  TFormAnaOut7 form{&host};
};

TEST_F(AnaOut7DialogTest, OpeningMarksNothingChangedAndShowsTheTableReadOnly)
{
  ASSERT_FALSE(rig.OutPool->GetEepSetting()->IsChanged());
  form.ShowOutput(&Out());
  EXPECT_FALSE(rig.OutPool->GetEepSetting()->IsChanged());
  EXPECT_FALSE(form.PageControl1->isTabVisible(form.PageControl1->indexOf(form.SheetEvents)));
  EXPECT_EQ(form.VSTLinear->RootNodeCount(), 2u);
  EXPECT_FALSE(form.SBtnLinearAdd->isEnabled());
  EXPECT_FALSE(form.SBtnLinearRem->isEnabled());
  EXPECT_FALSE(form.VSTLinear->isEnabled());
  EXPECT_EQ(form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 0), "5.00 V");
  EXPECT_EQ(form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 4), "%");
  EXPECT_EQ(platform::QStringToUiLossy(form.windowTitle()), platform::QStringToUiLossy(QString::fromUtf8("Analogový výstup č. 1")));
}

TEST_F(AnaOut7DialogTest, EscapeClosesTheWindowAsCloseDoes)
{
  form.ShowOutput(&Out());
  ASSERT_TRUE(form.isVisible());
  form.BtnClose->setFocus();
  QTest::keyClick(form.BtnClose, Qt::Key_Escape);
  EXPECT_FALSE(form.isVisible());
  EXPECT_FALSE(rig.OutPool->GetEepSetting()->IsChanged());
}

TEST_F(AnaOut7DialogTest, OnePointGrowsToTwoAtTheTopOfTheRange)
{
  // Two points disable the add button, so the table is cut to one before the form reads it. The
  // added point lands at 32767 and the button goes off again.
  Out().Linear.Items.resize(1);
  form.ShowOutput(&Out());
  EXPECT_TRUE(form.SBtnLinearAdd->isEnabled());
  form.SBtnLinearAdd->click();
  ASSERT_EQ(Out().Linear.Items.size(), 2u);
  EXPECT_EQ(Out().Linear.Items[1].Fixed, 32767);
  EXPECT_FALSE(form.SBtnLinearAdd->isEnabled());
  EXPECT_TRUE(rig.OutPool->GetEepSetting()->IsChanged());
}

TEST_F(AnaOut7DialogTest, RemovingTheLastTwoPointsIsRefused)
{
  form.ShowOutput(&Out());
  boxes.Expect("nelze odebrat", platform::IDOK);
  // With two points the form keeps this button disabled, and click() does nothing on a disabled
  // button. It is forced on so that the refusal itself runs.
  form.SBtnLinearRem->setEnabled(true);
  form.SBtnLinearRem->click();
  EXPECT_EQ(Out().Linear.Items.size(), 2u);
}

TEST_F(AnaOut7DialogTest, KindQuestionNoKeepsEverythingYesBringsTheDefaults)
{
  form.ShowOutput(&Out());
  const auto points = Out().Linear.Items;
  const auto states = Out().States.Items;
  boxes.Expect("typ v", platform::IDNO);
  form.ComboAoutKind->setCurrentIndex(1);
  EXPECT_EQ(Out().Kind.GetValue(), 0);
  EXPECT_EQ(Out().Linear.Items, points);
  EXPECT_EQ(form.ComboAoutKind->currentIndex(), 0);
  // One hold and one release: putting the combo back to index 0 after No asks no second question.
  EXPECT_EQ(host.holds, (std::vector<bool>{true, false}));

  boxes.Expect("typ v", platform::IDYES);
  form.ComboAoutKind->setCurrentIndex(1);
  EXPECT_EQ(Out().Kind.GetValue(), 1);
  EXPECT_EQ(Out().Linear.Items, (std::vector<TAinLinearPoint>{{0, 0}, {4095, 100}}));
  ASSERT_EQ(Out().States.Items.size(), 2u);
  EXPECT_EQ(Out().States.Items[0].Name, "Low");
  EXPECT_FALSE(form.SBtnLinearAdd->isEnabled());
  EXPECT_EQ(form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 0), "H");
}

TEST_F(AnaOut7DialogTest, DestroyedOutputHidesTheWindow)
{
  form.ShowOutput(&rig.Output(1));
  EXPECT_TRUE(form.isVisible());
  // Destroys the output while the form still shows it; the form has to drop its pointer without
  // being told.
  rig.Outputs[1].Output.reset();
  EXPECT_EQ(form.Output(), nullptr);
  EXPECT_FALSE(form.isVisible());
}

class AnaOut7Screenshots : public AnaOut7DialogTest {};

TEST_F(AnaOut7Screenshots, TheDialog)
{
  form.ShowOutput(&Out());
  if (!kxtest::GrabWidget(form, "FormAnaOut7")) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
}

} // namespace
