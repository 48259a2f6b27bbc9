/*
 * Drives the analog input window with clicks and typed text, and checks both the controls and the
 * settings behind them. The fixture supplies a rig with two inputs, a fake host and a responder
 * that answers message boxes. A test prepares the input, calls Show, focuses a row of the zone or
 * point list and then edits; an answer is registered with Expect before the action that raises the
 * box. Some edits reach the input at once, while levels and hysteresis stay pending until they are
 * committed. Later fixtures add state name cases, decimals and action lists to the same base.
 */
#include "analog/ui/AnalogDialogFixture.h"

#include "analog/AinDialogRules.h"
#include "analog/AnalogKinds.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelFormatSettings.h"
#include "model/ValueCodings.h"
#include "model/ModelServices.h"
#include "widgets/ui/MFEdit.h"
#include "analog/ui/AnaBindings.h"
#include "analog/ui/TFormAnaIn7.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/VActionList2Form.h"
#include "model/FakeServices.h"
#include "model/ui/ControlEvents.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "model/VSettingVarByteArray.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include "model/ui/ControlBinding.h"
#include "model/ui/RefusedEdits.h"
#include "support/RefusedControls.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using kxtest::AinRig;

// The window is declared last, so it is destroyed before the responder, the host and the rig it
// works with.
class AnaIn7DialogTest : public ::testing::Test {
protected:
  AnaIn7DialogTest() : rig({0, 1}), boxes(host) { rig.Accept(); }
  // Detaches the window while the input still exists. A null input is how the tests let go of it
  // without going through close().
  ~AnaIn7DialogTest() override { form.ShowInput(nullptr); }

  VOneAnaInput7& In() { return rig.Input(0); }
  void Show(int input = 0)
  {
    // Focus checks need an active window, and activation takes effect through the event loop, so
    // events are processed before the test goes on.
    form.ShowInput(&rig.Input(size_t(input)));
    form.activateWindow();
    QApplication::processEvents();
  }
  int Rows() { return int(form.VSTLevStat->RootNodeCount()); }
  // Rows run from the highest zone down, with a boundary row between neighbouring zones and one
  // extra row at each end. With n boundaries there are 2n + 3 rows, and boundary b is row 2(n -
  // b): of four, boundary 1 is row 6 and boundary 3 is row 2. Without boundaries the list is
  // empty.
  void FocusZoneRow(int row) { form.VSTLevStat->SetFocusedNode(form.VSTLevStat->Child(nullptr, uint32_t(row))); }
  // Unlike the zone list, rows here are the point indexes in rising order.
  void FocusPoint(int row) { form.VSTLinear->SetFocusedNode(form.VSTLinear->Child(nullptr, uint32_t(row))); }
  std::string Text(QLineEdit* e) { return platform::QStringToUiLossy(e->text()); }

  AinRig rig;
  kxtest::FakeAnalogHost host;
  kxtest::HoldCheckingResponder boxes;
  TFormAnaIn7 form{&host};
};

TEST_F(AnaIn7DialogTest, AddingTheFirstBoundaryGivesLevelZeroHysteresisOneAndOneSecondDelays)
{
  Show();
  EXPECT_EQ(Rows(), 0);
  // With no boundary there is nothing for the level edit to act on.
  EXPECT_FALSE(form.EditLevel->isEnabled());
  form.SBtnLevelAdd->click();
  ASSERT_EQ(In().Levels.Items.size(), 1u);
  const TAinLevel& b = In().Levels.Items[0];
  EXPECT_EQ(b.Level, 0);
  EXPECT_EQ(b.Hyst, 1);
  EXPECT_EQ(b.DelayUp, 160);
  EXPECT_EQ(b.DelayDown, 160);
  // The first boundary splits the range in two, so two state names appear with it.
  EXPECT_EQ(In().States.Items.size(), 2u);
  EXPECT_EQ(In().LevelCount.GetValue(), 1);
  EXPECT_EQ(Rows(), 5);

  form.SBtnLevelAdd->click();
  form.SBtnLevelAdd->click();
  EXPECT_EQ(Rows(), 9);
  // New boundaries stack upwards with hysteresis 1: the second lands on 0 + 1 + 2 = 3 and the
  // third on 3 + 1 + 2 = 6.
  EXPECT_EQ(In().Levels.Items[2].Level, 6);  // the one below + its hysteresis + 2
  // Three boundaries are the most the button will add.
  EXPECT_FALSE(form.SBtnLevelAdd->isEnabled());
  EXPECT_TRUE(form.SBtnLevelRem->isEnabled());
  form.SBtnLevelRem->click();
  EXPECT_EQ(Rows(), 7);
  EXPECT_EQ(In().LevelCount.GetValue(), 2);
}

TEST_F(AnaIn7DialogTest, BoundaryRowFillsTheTransitionAreaAndZoneRowTheName)
{
  AinAddBoundary(In().Levels.Items, In().States.Items);
  In().Levels.Items[0].Level = 250;
  In().Levels.Items[0].Hyst = 15;
  In().States.Items = {"Low", "High"};
  In().PostfixSetting.SetValue("V");
  rig.Accept();
  Show();
  FocusZoneRow(2);  // boundary 0
  EXPECT_EQ(Text(form.EditLevel), "250");
  EXPECT_EQ(Text(form.EditHyst), "15");
  EXPECT_EQ(Text(form.EditDelayUp3), "1.0");
  // The list joins level, hysteresis and the input's postfix; B1 is the plus-minus sign in the UI
  // code page.
  EXPECT_EQ(form.VSTLevStat->Text(form.VSTLevStat->Child(nullptr, 2), 0), "250 \xB1 15 V");
  // Name and transition edits exclude each other: a boundary row disables the name, a zone row
  // disables the level.
  EXPECT_FALSE(form.EditStateName1->isEnabled());
  FocusZoneRow(1);  // the highest zone
  EXPECT_EQ(Text(form.EditStateName1), "High");
  form.EditStateName1->setText("Alarm");
  // The name is taken as it is typed, without Return or a change of focus.
  EXPECT_EQ(In().States.Items[1], "Alarm");
  EXPECT_FALSE(form.EditLevel->isEnabled());
}

// A state name is device text, shown and taken as the user tables take theirs: the tree cell and the
// name edit alike. A letter held as its plain one and a refused text are both told once.
struct StateNameCase {
  const char* name;
  // Set apart from the device's bytes on purpose: the shown text must follow the device's encoding
  // even where the UI uses another one.
  int uiCodePage;
  const char* stored;  // the device's bytes
  const char* shown;   // UTF-8
  const char* typed;   // UTF-8
  const char* taken;   // the device's bytes
  // A refused name leaves the stored bytes alone. A name can also be told without being refused,
  // when a letter was replaced by its plain form.
  bool refused;
  bool told;
};

class AnaIn7StateNameTest : public AnaIn7DialogTest, public ::testing::WithParamInterface<StateNameCase> {};

TEST_P(AnaIn7StateNameTest, ShownAndTakenAsTheDevicesText)
{
  const StateNameCase& c = GetParam();
  kxtest::LanguageState language;
  kxtest::FakeServices svc;
  platform::SetUiCodePage(c.uiCodePage);
  AinAddBoundary(In().Levels.Items, In().States.Items);
  // Both ways of editing run on the same data, and the stored name is reset before each.
  for (const bool inTree : {true, false}) {
    SCOPED_TRACE(inTree ? "tree cell" : "name edit");
    In().States.Items = {"Low", c.stored};
    rig.Accept();
    Show();
    FocusZoneRow(1);  // the highest zone
    EXPECT_EQ(platform::UiToQString(form.VSTLevStat->Text(form.VSTLevStat->Child(nullptr, 1), 0)), QString::fromUtf8(c.shown));
    EXPECT_EQ(form.EditStateName1->text(), QString::fromUtf8(c.shown));
    // Start counting afresh, so that the single box expected below belongs to this pass.
    svc.window.boxes.clear();
    host.holds.clear();
    if (inTree) {
      form.VSTLevStat->EditNode(form.VSTLevStat->Child(nullptr, 1), 0);
      ASSERT_TRUE(form.VSTLevStat->IsEditing());
      EXPECT_EQ(form.MFEdit1->text(), QString::fromUtf8(c.shown));
      form.MFEdit1->setText(QString::fromUtf8(c.typed));
      QTest::keyClick(form.MFEdit1, Qt::Key_Return);
      EXPECT_FALSE(form.VSTLevStat->IsEditing());
    } else {
      form.EditStateName1->setText(QString::fromUtf8(c.typed));
      form.EditStateName1->setText(QString::fromUtf8(c.typed) + "!");  // told once, not at every key
    }
    // The name edit ends with the extra "!", so its expected bytes carry it too: "Asa" from the
    // tree, "Asa!" from the edit. When refused, both leave "N1".
    EXPECT_EQ(In().States.Items[1], c.refused ? std::string(c.stored) : std::string(c.taken) + (inTree ? "" : "!"));
    ASSERT_EQ(svc.window.boxes.size(), c.told ? 1u : 0u);
    if (c.told) {
      EXPECT_TRUE(platform::UiToQString(svc.window.boxes[0].text).contains(QString::fromUtf8(c.typed)));
      // The host is put on hold once for the box and released after it.
      EXPECT_EQ(host.holds, (std::vector<bool>{true, false}));
    }
    form.ShowInput(nullptr);
  }
}

// The Swedish letter is missing from the device's set but has a plain form, A. The Czech letters
// exist there even when the UI runs on 1252. The check mark has neither, so the whole name is
// refused.
INSTANTIATE_TEST_SUITE_P(
    Texts, AnaIn7StateNameTest,
    ::testing::Values(StateNameCase{"SwedishUnderCzech", 1250, "N1", "N1", "\u00C5sa", "Asa", false, true},
                      StateNameCase{"CzechUnderEnglish", 1252, "Ji\xF8\xED", "Ji\u0159\u00ED", "Dvo\u0159\u00E1k",
                                    "Dvo\xF8\xE1k", false, false},
                      StateNameCase{"NoPlainLetter", 1250, "N1", "N1", "Eva \u2713", "N1", true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AnaIn7DialogTest, LevelAtTheNextBoundaryIsPulledDownPaintedRedAndCommittedOnLeaving)
{
  In().States.Items = {"", "", ""};
  // In these initialisers the third value is the level, the fifth the hysteresis and the last two
  // the delays.
  In().Levels.Items = {{0, 0, 0, 0, 1, 160, 160}, {0, 0, 100, 0, 10, 160, 160}};
  rig.Accept();
  Show();
  // The zone edits are on the second page, which must be the current one for the level edit to
  // take focus.
  form.PageControl1->setCurrentIndex(1);
  FocusZoneRow(4);  // boundary 0
  form.EditLevel->setFocus();
  QApplication::processEvents();
  ASSERT_TRUE(form.EditLevel->hasFocus());
  form.EditLevel->setText("90");  // level 100 minus hysteresis 10 of the next boundary
  const TAinLevel& b = In().Levels.Items[0];
  // Mark 1 is a pending level. The upper boundary's band starts at 100 - 10 = 90, and the typed 90
  // is held two below that, at 88, while the level in force remains 0.
  EXPECT_EQ(b.EditMark, 1);
  EXPECT_EQ(b.PendingLevel, 88);
  EXPECT_EQ(b.Level, 0);
  EXPECT_EQ(form.EditLevel->palette().color(QPalette::Text), QColor(Qt::red));
  // The list already shows the pending value, although it has not been committed.
  EXPECT_EQ(form.VSTLevStat->Text(form.VSTLevStat->Child(nullptr, 4), 0), "88 \xB1 1");
  QTest::keyClick(form.EditLevel, Qt::Key_Return);
  // Return commits: the mark is cleared and the pending level becomes the level.
  EXPECT_EQ(b.EditMark, 0);
  EXPECT_EQ(b.Level, 88);
}

TEST_F(AnaIn7DialogTest, DelayEditsEncodeTheTimeCodeAndABadDelayKeepsIt)
{
  AinAddBoundary(In().Levels.Items, In().States.Items);
  rig.Accept();
  Show();
  FocusZoneRow(2);
  form.EditDelayUp3->setText("2");
  // One second is 160, so two are 320. The delay is written while typing, with no pending step.
  EXPECT_EQ(In().Levels.Items[0].DelayUp, 320);
  form.EditDelayUp1->setText("x");
  // Bad text in one of the three time fields keeps the whole delay, including the two seconds
  // entered before.
  EXPECT_EQ(In().Levels.Items[0].DelayUp, 320);
}

// Under a language that writes "0,1" the delays show its comma, as the window's levels and filter
// do; a comma typed is taken as the same time a dot is.
TEST_F(AnaIn7DialogTest, DelaysShowTheLanguagesDecimalSeparator)
{
  TZelFormatSettings comma = ZelFormatSettings();
  comma.DecimalSeparator = ',';
  // The format is global, so the earlier one is put back at the end of the test.
  const TZelFormatSettings previous = SetZelFormatSettings(comma);
  AinAddBoundary(In().Levels.Items, In().States.Items);
  bool error = false;
  In().Levels.Items[0].DelayUp = In().Levels.Items[0].DelayDown = EncodeLogTime("0", "0", "0.1", error);
  rig.Accept();
  Show();
  FocusZoneRow(2);
  EXPECT_EQ(Text(form.EditDelayUp3), "0,1");
  EXPECT_EQ(Text(form.EditDelayDown3), "0,1");
  form.EditDelayUp3->setText("2,5");
  // The comma text must give the same code as the dot text.
  EXPECT_EQ(In().Levels.Items[0].DelayUp, EncodeLogTime("0", "0", "2.5", error));
  SetZelFormatSettings(previous);
}

// A level the input's word cannot hold in its decimals ("999" on a two-decimal bar input, "50000" on
// a KTY input), or no number of them, typed into the dialog: it stays as typed and red after leaving,
// the value in force holds, and the search before a write names the edit. So does a delay the
// device cannot hold as typed. What the word holds is taken.
TEST_F(AnaIn7DialogTest, ALevelOrDelayTheInputCannotHoldStaysRefusedAndIsNamedBeforeAWrite)
{
  // Limits come from the signed 16-bit word after scaling: with two decimals 12.50 is 1250, but
  // 999 would be 99900, above 32767. More decimals than the input has are refused too, not
  // rounded. The minutes case keeps the one second already in the delay, and 12049 shows that the
  // code does not grow in proportion to the time.
  const struct {
    uint8_t decimals;
    const char* edit;  // "level", "hyst" or "delay" (its minutes)
    const char* typed;
    int taken;  // -1: refused
  } cases[] = {
      {2, "level", "12.50", 1250}, {2, "level", "12,5", 1250}, {2, "level", "999", -1},  {2, "level", "12.505", -1},
      {2, "level", "1a5", -1},     {0, "level", "120", 120},   {0, "level", "50000", -1}, {0, "level", "12,5", -1},
      {0, "hyst", "7", 7},         {0, "hyst", "7x", -1},      {0, "delay", "5", 12049},  {0, "delay", "999", -1},
      {0, "delay", "1a", -1},
  };
  QWidget page;
  auto* details = new QToolButton(&page);
  // Attaching the row's controls ties the details button to this window, so the test opens the
  // input the way a user does.
  VOneAnaInput7Bindings::Of(In()).AttachControls({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, details, &form});
  AinAddBoundary(In().Levels.Items, In().States.Items);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edit) + " \"" + c.typed + "\"");
    In().ValueFormat.LoadValue(uint8_t(8 | c.decimals));
    // Back to known values, so that a refused edit has something definite to fall back on: level
    // 0, hysteresis 1, delay 160.
    In().Levels.Items[0] = {0, 0, 0, 0, 1, 160, 160};
    rig.Accept();
    details->click();
    FocusZoneRow(2);
    const std::string edit = c.edit;
    QLineEdit* e = edit == "level" ? form.EditLevel : edit == "hyst" ? form.EditHyst : form.EditDelayUp2;
    const TAinLevel& b = In().Levels.Items[0];
    e->setText(QString::fromUtf8(c.typed));
    QTest::keyClick(form.EditLevel, Qt::Key_Return);
    const int held = edit == "level" ? b.Level : edit == "hyst" ? b.Hyst : b.DelayUp;
    // Searches from the settings root, as is done before a write, instead of asking the window.
    const std::vector<QWidget*> refused = RefusedControls(rig.Root);
    if (c.taken < 0) {
      EXPECT_EQ(held, edit == "level" ? 0 : edit == "hyst" ? 1 : 160);
      EXPECT_EQ(Text(e), c.typed);
      EXPECT_EQ(e->palette().color(QPalette::Text), QColor(Qt::red));
      EXPECT_EQ(refused, std::vector<QWidget*>{e});
      // The question before a write names the field, not only the window and its page.
      const std::string named = RefusedEditLines(RefusedEdits(rig.Root), "%1: '%2'");
      EXPECT_FALSE(form.FieldName(e).empty());
      EXPECT_NE(named.find(", " + form.FieldName(e) + ": '"), std::string::npos) << named;
    } else {
      EXPECT_EQ(held, c.taken);
      EXPECT_TRUE(refused.empty());
    }
    // Detaches the window, so that the next case opens it on fresh values.
    form.ShowInput(nullptr);
  }
}

// A refused level keeps the window open on its input: closing it, or opening another input's
// details, names what was typed and changes nothing; Escape in the edit brings the value in force
// back, and then the window closes.
TEST_F(AnaIn7DialogTest, ARefusedLevelKeepsTheWindowOpenUntilItIsMendedOrTakenBack)
{
  // With two decimals 999 would need the word 99900, which makes it a text the level cannot take.
  In().ValueFormat.LoadValue(uint8_t(8 | 2));
  AinAddBoundary(In().Levels.Items, In().States.Items);
  In().Levels.Items[0] = {0, 0, 0, 0, 1, 160, 160};
  rig.Accept();
  QWidget page;
  auto* details = new QToolButton(&page);
  VOneAnaInput7Bindings::Of(In()).AttachControls({nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, details, &form});
  details->click();
  FocusZoneRow(2);
  form.EditLevel->setText("999");
  QTest::keyClick(form.EditLevel, Qt::Key_Return);
  ASSERT_EQ(RefusedControls(rig.Root), std::vector<QWidget*>{form.EditLevel});
  const auto refusal = [&] {
    // The message is filled with an empty argument and cut to its first 20 characters, so the
    // expectation matches whatever text the real box names.
    return FormatArgs(modelsvc::Text("AnalogDialogs", "RefusedKeepsOpen", ""), {std::string()}).substr(0, 20);
  };
  boxes.Expect(refusal(), platform::IDOK);
  // The window vetoes its own closing while the refused text stands.
  EXPECT_FALSE(form.close());
  EXPECT_TRUE(form.isVisible());
  ASSERT_FALSE(boxes.shown.empty());
  EXPECT_NE(boxes.shown.back().text.find("999"), std::string::npos) << boxes.shown.back().text;
  boxes.Expect(refusal(), platform::IDOK);
  form.ShowInput(&rig.Input(1));
  // The request for the other input is dropped and the window stays with the first one.
  EXPECT_EQ(form.Input(), &In());
  EXPECT_EQ(RefusedControls(rig.Root), std::vector<QWidget*>{form.EditLevel});
  EXPECT_EQ(In().Levels.Items[0].Level, 0);
  // Another row of the zone list: the boundary's row comes back, its text still red and pending.
  boxes.Expect(refusal(), platform::IDOK);
  FocusZoneRow(1);
  // The focus change is undone through the event loop, so the row can be checked only after
  // pending events have run.
  QCoreApplication::processEvents();
  // One box each for closing, for the other input and for the other row.
  EXPECT_EQ(boxes.shown.size(), 3u);
  EXPECT_EQ(form.VSTLevStat->FocusedNode(), form.VSTLevStat->Child(nullptr, 2));
  EXPECT_EQ(Text(form.EditLevel), "999");
  EXPECT_EQ(RefusedControls(rig.Root), std::vector<QWidget*>{form.EditLevel});
  // A click on another row moves the focus, then selects the row clicked: after the message the
  // list highlights the kept row, not the one clicked.
  boxes.Expect(refusal(), platform::IDOK);
  FocusZoneRow(1);
  form.VSTLevStat->ClearSelection();
  form.VSTLevStat->SetSelected(form.VSTLevStat->Child(nullptr, 1), true);
  QCoreApplication::processEvents();
  EXPECT_EQ(boxes.shown.size(), 4u);
  EXPECT_EQ(form.VSTLevStat->FocusedNode(), form.VSTLevStat->Child(nullptr, 2));
  EXPECT_EQ(form.VSTLevStat->GetSelected(), std::vector<platform::VirtualNode*>{form.VSTLevStat->Child(nullptr, 2)});

  form.EditLevel->setFocus();
  // While a text is refused, Escape acts on the edit: it restores the text of the value in force
  // and clears the red mark, which lifts the veto on closing.
  QTest::keyClick(form.EditLevel, Qt::Key_Escape);
  EXPECT_EQ(Text(form.EditLevel), UserValueToText(0, In().ValueFormat.GetValue(), analogui::Separator()));
  EXPECT_NE(form.EditLevel->palette().color(QPalette::Text), QColor(Qt::red));
  EXPECT_TRUE(RefusedControls(rig.Root).empty());
  EXPECT_TRUE(form.close());
  EXPECT_FALSE(form.isVisible());
}

// Number of decimals before and after, and the stored word of one point before and after.
struct Rescale {
  int from, to;
  uint16_t before, after;
};

class AnaIn7DecimalsTest : public AnaIn7DialogTest, public ::testing::WithParamInterface<Rescale> {};

TEST_P(AnaIn7DecimalsTest, ChangingTheDecimalsKeepsTheShownUserValues)
{
  const Rescale r = GetParam();
  In().ValueFormat.LoadValue(uint8_t(8 | r.from));
  rig.Accept();
  // Set after the accept and written directly, so the value under test is exactly the one given.
  In().Linear.Items[1].Fixed = r.before;
  Show();
  // The list index is the number of decimals itself.
  form.AInTemplPts->setCurrentIndex(r.to);
  EXPECT_EQ(In().ValueFormat.GetValue() & 7, r.to);
  EXPECT_EQ(In().Linear.Items[1].Fixed, r.after);
}

// 25.5 with one decimal becomes 25.50, so 255 turns into 2550. Four more decimals would make 255
// into 2550000, too large for the word, and it stays as it is. Going down cuts towards zero: 1234
// gives 12 and -255 gives -25.
INSTANTIATE_TEST_SUITE_P(Cases, AnaIn7DecimalsTest,
                         ::testing::Values(Rescale{1, 2, 255, 2550}, Rescale{0, 4, 255, 255}, Rescale{2, 0, 1234, 12},
                                           Rescale{1, 0, uint16_t(-255), uint16_t(-25)}));

TEST_F(AnaIn7DialogTest, PointsAreAddedAndRemovedBesideTheFocusedRow)
{
  In().Linear.Items = {{0, 0}, {1000, 300}, {3392, 1000}};
  rig.Accept();
  Show();
  FocusPoint(0);
  form.SBtnLinearAdd->click();
  ASSERT_EQ(In().Linear.Items.size(), 4u);
  // The new point went in between rows 0 and 1, pushing the old second point to index 2.
  EXPECT_EQ(In().Linear.Items[2], (TAinLinearPoint{1000, 300}));
  FocusPoint(3);
  form.SBtnLinearRem->click();
  ASSERT_EQ(In().Linear.Items.size(), 3u);
  // With the last row focused, its inner neighbour is removed and the end point at 3392 stays.
  EXPECT_EQ(In().Linear.Items[2].Orig, 3392);
  FocusPoint(0);
  form.SBtnLinearRem->click();
  ASSERT_EQ(In().Linear.Items.size(), 2u);
  // Two points are the least a line needs, so the button turns itself off.
  EXPECT_FALSE(form.SBtnLinearRem->isEnabled());
  EXPECT_EQ(form.VSTLinear->RootNodeCount(), 2u);
}

TEST_F(AnaIn7DialogTest, RemovingBelowTheLimitsIsRefusedWithANeutralText)
{
  Show();
  boxes.Expect("nelze odebrat", platform::IDOK);
  boxes.Expect("nelze odebrat", platform::IDOK);
  // The buttons are disabled at these limits; enabling them by hand reaches the check inside the
  // click handler.
  form.SBtnLinearRem->setEnabled(true);
  form.SBtnLinearRem->click();
  form.SBtnLevelRem->setEnabled(true);
  form.SBtnLevelRem->click();
  EXPECT_EQ(In().Linear.Items.size(), 2u);
  EXPECT_EQ(boxes.shown.at(0).flags, uint32_t(platform::MB_ICONERROR));
  EXPECT_EQ(boxes.heldDuringBox, (std::vector<bool>{true, true}));
}

TEST_F(AnaIn7DialogTest, TypedUserValueAndCountReachThePoint)
{
  In().ValueFormat.LoadValue(8 | 1);
  In().Linear.Items = {{0, 0}, {1000, 300}, {3392, 1000}};
  rig.Accept();
  Show();
  form.VSTLinear->setFocus();
  FocusPoint(1);
  // Column 3 holds the user value and column 0 the converter count, shown in the unit of the
  // input's kind.
  form.VSTLinear->SetFocusedColumn(3);
  QTest::keyClicks(form.VSTLinear, "4");
  QApplication::processEvents();
  ASSERT_TRUE(form.VSTLinear->IsEditing());
  EXPECT_EQ(platform::QStringToUiLossy(form.MFEdit1->text()), "30.04");  // the key goes behind the cell's text
  form.MFEdit1->selectAll();
  QTest::keyClicks(form.MFEdit1, "4,5");
  QTest::keyClick(form.MFEdit1, Qt::Key_Return);
  EXPECT_FALSE(form.VSTLinear->IsEditing());
  // One decimal, so 4,5 is stored as 45. The comma is accepted although the cell displayed a dot.
  EXPECT_EQ(In().Linear.Items[1].Fixed, 45);
  form.VSTLinear->SetFocusedColumn(0);
  form.VSTLinear->EditNode(form.VSTLinear->Child(nullptr, 1), 0);
  form.MFEdit1->setText("5");
  QTest::keyClick(form.MFEdit1, Qt::Key_Return);
  // The expected count comes from the shared conversion, so this checks that the cell uses it for
  // kind 0 on the base board.
  EXPECT_EQ(In().Linear.Items[1].Orig, TextToRaw("5", 0, 0, false));
  // The end counts are the converter range.
  form.VSTLinear->EditNode(form.VSTLinear->Child(nullptr, 0), 0);
  EXPECT_FALSE(form.VSTLinear->IsEditing());
}

// A cell text the point cannot hold as typed is told once its edit ends; the point keeps its value.
TEST_F(AnaIn7DialogTest, ARefusedPointCellIsToldAndKeepsTheValueInForce)
{
  In().ValueFormat.LoadValue(1);
  In().Linear.Items = {{0, 0}, {1000, 300}, {3392, 1000}};
  rig.Accept();
  Show();
  const auto points = In().Linear.Items;
  // The cases are a malformed number, a value too large for the word, 12 V on an input that ends
  // at 10 V, and no number at all.
  for (const auto& [column, typed] : std::vector<std::pair<int, std::string>>{{3, "1a5"}, {3, "99999"}, {0, "12"}, {0, "x"}}) {
    SCOPED_TRACE(typed);
    boxes.Expect("nelze zapsat", platform::IDOK);
    form.VSTLinear->EditNode(form.VSTLinear->Child(nullptr, 1), column);
    ASSERT_TRUE(form.VSTLinear->IsEditing());
    form.MFEdit1->setText(platform::UiToQString(typed));
    QTest::keyClick(form.MFEdit1, Qt::Key_Return);
    EXPECT_FALSE(form.VSTLinear->IsEditing());
    EXPECT_EQ(In().Linear.Items, points);
  }
  ASSERT_EQ(boxes.shown.size(), 4u);
  // The text as typed and the range the point takes.
  EXPECT_NE(boxes.shown[0].text.find("1a5"), std::string::npos) << boxes.shown[0].text;
  // With one decimal the largest word, 32767, reads as 3276.7, and the message gives that limit.
  EXPECT_NE(boxes.shown[0].text.find("3276"), std::string::npos) << boxes.shown[0].text;
  EXPECT_NE(boxes.shown[2].text.find("00 V"), std::string::npos) << boxes.shown[2].text;
  EXPECT_EQ(boxes.heldDuringBox, (std::vector<bool>{true, true, true, true}));
}

TEST_F(AnaIn7DialogTest, NoToTheKindQuestionChangesNothing)
{
  In().Linear.Items = {{0, 0}, {1000, 300}, {3392, 1000}};
  AinAddBoundary(In().Levels.Items, In().States.Items);
  rig.Accept();
  Show();
  const auto points = In().Linear.Items;
  const std::string raw = form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 0);
  boxes.Expect("typ vstupu", platform::IDNO);
  // While the question is open the input and its table keep the old kind.
  int looked = 0;
  // Runs while the box is open; the counter proves that these checks really took place.
  boxes.duringBox = [&] {
    ++looked;
    EXPECT_EQ(In().Kind.GetValue(), 0);
    EXPECT_EQ(form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 0), raw);
  };
  form.ComboAinKind->setCurrentIndex(1);
  EXPECT_EQ(looked, 1);
  EXPECT_EQ(In().Kind.GetValue(), 0);
  EXPECT_EQ(In().Linear.Items, points);
  EXPECT_EQ(In().Levels.Items.size(), 1u);
  // The list had already moved to the new kind, so answering no has to move it back.
  EXPECT_EQ(form.ComboAinKind->currentIndex(), 0);
  EXPECT_EQ(boxes.heldDuringBox, std::vector<bool>{true});
  EXPECT_EQ(host.holds, (std::vector<bool>{true, false}));
  EXPECT_NE(boxes.shown.at(0).text.find("propojky"), std::string::npos);  // the kind is set by jumpers
}

TEST_F(AnaIn7DialogTest, YesToTheKindQuestionBringsTheKindsDefaults)
{
  AinAddBoundary(In().Levels.Items, In().States.Items);
  rig.Accept();
  Show();
  boxes.Expect("typ vstupu", platform::IDYES);
  boxes.duringBox = [&] { EXPECT_EQ(In().Kind.GetValue(), 0); };
  form.ComboAinKind->setCurrentIndex(1);
  EXPECT_EQ(In().Kind.GetValue(), 1);
  // The kind's default line: 3277 is the count for 20 mA, and 2000 with two decimals reads 20.00.
  EXPECT_EQ(In().Linear.Items, (std::vector<TAinLinearPoint>{{0, 0}, {3277, 2000}}));
  // Boundaries set for the old kind are dropped along with its points.
  EXPECT_TRUE(In().Levels.Items.empty());
  EXPECT_EQ(In().PostfixSetting.GetBytes(), "mA");
  EXPECT_EQ(In().ValueFormat.GetValue() & 7, 2);
  EXPECT_EQ(form.VSTLinear->ColumnText(1), "mA");
  EXPECT_EQ(form.VSTLinear->ColumnText(4), "mA");
}

TEST_F(AnaIn7DialogTest, AnotherKtySensorIsAKindChangeToo)
{
  In().Kind.LoadValue(2);
  rig.Accept();
  Show();
  EXPECT_EQ(form.ComboAinKind->currentIndex(), 2);
  boxes.Expect("typ vstupu", platform::IDNO);
  // The KTY sensors are separate entries of the list that share kind 2: entry 2 is variant 0 and
  // entry 4 is variant 2. The kind value stays the same, yet the question must still come.
  form.ComboAinKind->setCurrentIndex(4);
  rig.Accept();
  EXPECT_EQ(In().GetKtyVariant(), 0);
  boxes.Expect("typ vstupu", platform::IDYES);
  form.ComboAinKind->setCurrentIndex(4);
  EXPECT_EQ(In().GetKtyVariant(), 2);
  EXPECT_EQ(In().Kind.GetValue(), 2);
}

TEST_F(AnaIn7DialogTest, NoQuestionWhileTheControllerBuilds)
{
  Show();
  // Changes made while the controller is building are not the user's, so they must not raise the
  // question.
  host.building = true;
  form.ComboAinKind->setCurrentIndex(1);
  EXPECT_TRUE(boxes.shown.empty());
}

TEST_F(AnaIn7DialogTest, FixedDividerInputShowsItsOwnListAndAFixedTable)
{
  In().SetFixedKind(-1);  // kind 255
  rig.Accept();
  Show();
  // isVisibleTo asks about the control relative to the window, whether or not the window itself is
  // on screen.
  EXPECT_TRUE(form.ComboAinKind2->isVisibleTo(&form));
  EXPECT_FALSE(form.ComboAinKind->isVisibleTo(&form));
  EXPECT_FALSE(form.VSTLinear->isEnabled());
  EXPECT_FALSE(form.SBtnLinearAdd->isEnabled());
  EXPECT_EQ(form.VSTLinear->ColumnText(1), "V");
}

TEST_F(AnaIn7DialogTest, LogicInputHidesTheBoundaryEditsAndShowsItsFixedThreshold)
{
  In().Kind.LoadValue(4);
  rig.Accept();
  Show();
  EXPECT_EQ(Rows(), 5);
  EXPECT_FALSE(form.SBtnLevelAdd->isEnabled());
  EXPECT_FALSE(form.EditLevel->isVisibleTo(&form));
  // The threshold belongs to the kind and cannot be edited: 6 plus or minus 2 covers the gap
  // between the low range, up to 4 V, and the high range, from 8 V.
  EXPECT_EQ(form.VSTLevStat->Text(form.VSTLevStat->Child(nullptr, 2), 0), "6 \xB1 2 V");
  EXPECT_EQ(form.VSTLinear->Text(form.VSTLinear->Child(nullptr, 1), 3), "H");
}

TEST_F(AnaIn7DialogTest, CaptionFollowsTheNameAndTheWindowLetsGoOfADestroyedInput)
{
  Show(1);
  // The caption counts from one, so the input numbered 1 is shown as 2.
  EXPECT_EQ(platform::QStringToUiLossy(form.windowTitle()), platform::QStringToUiLossy(QString::fromUtf8("Analogový vstup č. 2")));
  rig.Input(1).NameSetting.SetValue("Tank");
  EXPECT_EQ(platform::QStringToUiLossy(form.windowTitle()),
            platform::QStringToUiLossy(QString::fromUtf8("Analogový vstup č. 2 - Tank")));
  // Destroys the input under the open window, which must notice it, drop its pointer and hide.
  rig.Inputs[1].Input.reset();
  EXPECT_EQ(form.Input(), nullptr);
  EXPECT_FALSE(form.isVisible());
}

// Edits take effect as made: Escape closes the window as Close does, from the table or a field.
TEST_F(AnaIn7DialogTest, EscapeClosesTheWindowAsCloseDoes)
{
  for (QWidget* focus : {static_cast<QWidget*>(form.VSTLinear), static_cast<QWidget*>(form.EditLevel)}) {
    // Closing releases the input, so it has to be shown again for the second control.
    Show();
    ASSERT_TRUE(form.isVisible());
    focus->setFocus();
    QTest::keyClick(focus, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible()) << focus->objectName().toStdString();
    EXPECT_EQ(form.Input(), nullptr);
  }
}

TEST_F(AnaIn7DialogTest, ShowingAnotherInputCommitsThePendingEditAndRebinds)
{
  AinAddBoundary(In().Levels.Items, In().States.Items);
  rig.Accept();
  Show();
  FocusZoneRow(2);
  form.EditHyst->setText("7");
  // Mark 2 is a pending hysteresis, where mark 1 is a pending level.
  EXPECT_EQ(In().Levels.Items[0].EditMark, 2);
  Show(1);
  EXPECT_EQ(In().Levels.Items[0].EditMark, 0);
  EXPECT_EQ(In().Levels.Items[0].Hyst, 7);
  // Typed after the switch, so it must land in the second input and leave the first one's postfix
  // empty.
  form.AInTemplPost->setText("bar");
  form.AInTemplPost->clearFocus();
  rig.Accept();
  EXPECT_EQ(rig.Input(1).PostfixSetting.GetBytes(), "bar");
  EXPECT_EQ(In().PostfixSetting.GetBytes(), "");
}

// Adds nothing to the base; the separate suite name lets the picture tests be selected on their
// own.
class AnaIn7Screenshots : public AnaIn7DialogTest {};

TEST_F(AnaIn7Screenshots, AKtyInput)
{
  In().Kind.LoadValue(2);
  In().ValueFormat.LoadValue(8 | 1);
  In().PostfixSetting.SetValue("'C");
  rig.Accept();
  AinAddBoundary(In().Levels.Items, In().States.Items);
  AinAddBoundary(In().Levels.Items, In().States.Items);
  In().Levels.Items[0].Level = 50;
  In().Levels.Items[0].Hyst = 10;
  In().Levels.Items[1].Level = 800;
  In().Levels.Items[1].Hyst = 20;
  In().States.Items = {"Cold", "Normal", "Hot"};
  rig.Accept();
  Show();
  FocusZoneRow(2);
  // No picture is taken unless the run asks for them, and then the rest of the test is skipped.
  if (!kxtest::GrabWidget(form, "FormAnaIn7-kty-linear")) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  form.PageControl1->setCurrentIndex(1);
  EXPECT_TRUE(kxtest::GrabWidget(form, "FormAnaIn7-kty-zones"));
  form.ComboAinKind->showPopup();
  QApplication::processEvents();
  // The popup may not be there, in which case its picture is left out without failing the test.
  if (QWidget* popup = QApplication::activePopupWidget()) kxtest::GrabWidget(*popup, "FormAnaIn7-kind-list");
  form.ComboAinKind->hidePopup();
}

} // namespace

namespace {

TEST_F(AnaIn7DialogTest, RowDetailsButtonOpensTheDialogAndStaysDownWhileItShowsTheInput)
{
  QWidget page;
  auto* caption = new QLabel(&page);
  auto* name = new QLineEdit(&page);
  auto* details = new QToolButton(&page);
  In().NameSetting.SetValue("Tank");
  rig.Accept();
  VOneAnaInput7Bindings& b = VOneAnaInput7Bindings::Of(In());
  b.AttachControls({caption, name, nullptr, nullptr, nullptr, nullptr, details, &form});
  EXPECT_EQ(caption->text(), "AIn1");
  EXPECT_EQ(platform::QStringToUiLossy(name->text()), "Tank");
  details->click();
  EXPECT_EQ(form.Input(), &In());
  // The button stays down for as long as the window shows this row's input, and closing the window
  // releases it.
  EXPECT_TRUE(details->isDown());
  form.close();
  EXPECT_FALSE(details->isDown());
  // An empty set of controls detaches the row, so the click that follows must not open the window.
  b.AttachControls({});
  details->click();
  EXPECT_EQ(form.Input(), nullptr);
}

} // namespace

namespace {

// The six zone-transition lists of the input, each with its controller, and the shared dialogs.
class AinActionsTest : public AnaIn7DialogTest {
protected:
  AinActionsTest()
  {
    dialogs.Lend(actions);
    // Two lists per boundary for three boundaries: boundary b uses list 2b for going up and 2b + 1
    // for going down.
    for (int t = 0; t < 6; ++t) {
      VActionList& list = root.Add(std::make_unique<VActionList>(nullptr, uint16_t(0x8000 + 0x100 * t), table,
                                                                  "Zone" + std::to_string(t), t, "Zona %1"));
      lists[size_t(t)] = &list;
      VOneAnaInput7Bindings::Of(In()).ActionForms[size_t(t)] = &VActionList2Form::Create(list, nullptr, actions);
    }
  }
  ~AinActionsTest() override
  {
    // This class's lists and dialogs are destroyed before the base destructor runs, so the window
    // and the bindings must let go of them here.
    form.ShowInput(nullptr);
    VOneAnaInput7Bindings::Of(In()).ActionForms = {};
  }
  bool Hooks(QAbstractButton* button, int t)
  {
    ControlEvents* e = ControlEvents::Find(button);
    // True when the button's click handler was set by the controller of list t, which tells which
    // list the button would open.
    return e && e->OnClick.IsSetBy(VOneAnaInput7Bindings::Of(In()).ActionForms[size_t(t)]);
  }

  kxtest::TempSettings settings;
  ListDialogs dialogs;
  ActionServices actions;
  VSettingTop root;
  // Created inside root, which must therefore be declared before it; the lists made in the
  // constructor refer to this table.
  VMostGlobalUserList& table = root.Add(std::make_unique<VMostGlobalUserList>(2, nullptr));
  std::array<VActionList*, 6> lists{};
};

TEST_F(AinActionsTest, BoundaryRowHandsItsTwoActionListsTheButtonsAndALoadedFourthHasNone)
{
  In().States.Items = {"", "", "", "", ""};
  In().Levels.Items = {{0, 0, 0, 0, 1, 160, 160}, {0, 0, 10, 0, 1, 160, 160}, {0, 0, 20, 0, 1, 160, 160},
                       {0, 0, 30, 0, 1, 160, 160}};
  // The tables are filled by hand and not accepted, so the count has to be set to match them.
  In().LevelCount.LoadValue(4);
  Show();
  EXPECT_EQ(Rows(), 11);
  EXPECT_FALSE(form.SBtnLevelAdd->isEnabled());
  FocusZoneRow(6);  // boundary 1
  // Boundary 1 takes lists 2 and 3.
  EXPECT_TRUE(Hooks(form.AInActionUp, 2));
  EXPECT_TRUE(Hooks(form.AInActionDown, 3));
  EXPECT_TRUE(form.AInActionUp->isEnabled());
  // The buttons open the shared action-list window on their lists, pressed while it shows them.
  form.AInActionDown->click();
  EXPECT_EQ(dialogs.ActionList->List(), lists[3]);
  EXPECT_TRUE(form.AInActionDown->isChecked());
  form.AInActionUp->click();
  // A single action-list window serves both buttons, so opening it on one list releases the other
  // button.
  EXPECT_EQ(dialogs.ActionList->List(), lists[2]);
  EXPECT_TRUE(form.AInActionUp->isChecked());
  EXPECT_FALSE(form.AInActionDown->isChecked());
  dialogs.ActionList->BtnOkClick();
  EXPECT_FALSE(form.AInActionUp->isChecked());
  FocusZoneRow(2);  // boundary 3
  // Boundary 3 would need lists 6 and 7, but there are six, 0 to 5. Its action buttons are
  // unhooked and disabled, while its level can still be edited.
  for (int t = 0; t < 6; ++t) EXPECT_FALSE(Hooks(form.AInActionUp, t) || Hooks(form.AInActionDown, t)) << t;
  EXPECT_FALSE(form.AInActionUp->isEnabled());
  EXPECT_FALSE(form.AInActionDown->isEnabled());
  EXPECT_TRUE(form.EditLevel->isEnabled());
}

TEST_F(AnaIn7DialogTest, TypingOnAZoneRowRenamesTheZoneInPlace)
{
  AinAddBoundary(In().Levels.Items, In().States.Items);
  rig.Accept();
  Show();
  form.PageControl1->setCurrentIndex(1);
  form.VSTLevStat->setFocus();
  FocusZoneRow(1);
  // The first key opens the editor and is kept as its first letter, since the zone had no name;
  // the remaining letters go to the editor itself.
  QTest::keyClicks(form.VSTLevStat, "H");
  ASSERT_TRUE(form.VSTLevStat->IsEditing());
  QTest::keyClicks(form.MFEdit1, "igh");
  QTest::keyClick(form.MFEdit1, Qt::Key_Return);
  EXPECT_EQ(In().States.Items[1], "High");
  FocusZoneRow(2);  // a boundary row has no in-place edit
  QTest::keyClicks(form.VSTLevStat, "x");
  EXPECT_FALSE(form.VSTLevStat->IsEditing());
}

TEST(AnaIn7ExpansionTest, ExpansionInputShowsItsOwnKindList)
{
  kxtest::AinRig rig({0}, true);
  rig.Accept();
  // Made without a host, which the window must cope with.
  TFormAnaIn7 form;
  form.ShowInput(&rig.Input(0));
  EXPECT_TRUE(form.ComboAinKind3->isVisibleTo(&form));
  EXPECT_FALSE(form.ComboAinKind->isVisibleTo(&form));
  // Expansion inputs have a kind list of their own with five entries.
  EXPECT_EQ(form.ComboAinKind3->count(), 5);
  EXPECT_EQ(form.VSTLinear->ColumnText(1), "V");
  form.ShowInput(nullptr);
}

} // namespace
