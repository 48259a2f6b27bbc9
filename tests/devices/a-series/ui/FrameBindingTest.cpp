#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "devices/a-series/ui/FrameKXA7Link.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/VActionList.h"
#include "lists/VMostGlobalUserList.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSetting.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "LentServices.h"
#include "support/FakeClock.h"
#include "support/TempSettings.h"

#include <QApplication>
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

class FrameBindingTest : public ::testing::Test {
protected:
  ~FrameBindingTest() override { module.Teardown(); }
  TFrameKXA7& Build(uint32_t type)
  {
    EXPECT_EQ(module.Match(type, "", 2, 0, true), kScoreExact);
    auto* frame = qobject_cast<TFrameKXA7*>(module.Frame());
    frame->resize(640, 360);
    frame->show();
    return *frame;
  }
  static std::string Text(const QLabel* l) { return l->text().toStdString(); }
  void Type(QLineEdit* edit, const QString& text)
  {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  // The shared dialogs as the program makes them.
  ListDialogs dialogs;
  TFormAnaIn7 analogInput;
  TFormAnaOut7 analogOutput;
  AppServices services = kxtest::LentServices(dialogs, &analogInput, &analogOutput);
  VUniModule uni{nullptr, ControllerServices{}, {}};
  VPluggedMemoryMapA4__D3__80 module{uni, 1, 0, MakeFrameKXA7Factory(services)};
};

TEST_F(FrameBindingTest, TheBaseUnitShowsItsFourOutputsAndThreeAnalogInputs)
{
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeBase);
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, &f);
  std::vector<std::string> labels;
  for (const DigitalInputRow& r : f.DigitalInputRows) labels.push_back(Text(r.Label));
  EXPECT_EQ(labels, (std::vector<std::string>{"DIn1", "DIn2", "DIn3", "DIn4", "DIn5", "DIn6", "DIn7", "DIn8", "PWW"}));
  int outputs = 0;
  for (const DigitalOutputRow& r : f.DigitalOutputRows) outputs += r.Name->isVisibleTo(f.SheetDOuts) ? 1 : 0;
  EXPECT_EQ(outputs, 4);
  std::vector<std::string> ains;
  for (const AnalogInputRow& r : f.AnalogInputRows)
    if (r.Name->isVisibleTo(f.SheetAIns)) ains.push_back(Text(r.Label));
  EXPECT_EQ(ains, (std::vector<std::string>{"AIn1", "AIn2", "PWR"}));
  EXPECT_FALSE(f.PageControlKXA7->isTabVisible(f.PageControlKXA7->indexOf(f.SheetAOuts)));
  EXPECT_FALSE(f.SBarAnaIn->isVisibleTo(f.SheetAIns));
  // Bound fixed controls show; the ones the module leaves unbound stay hidden.
  EXPECT_TRUE(f.LabelSCA->isVisibleTo(f.SheetAdvanced));
  EXPECT_TRUE(f.LabelModemInits->isVisibleTo(f.SheetAdvanced));
  EXPECT_TRUE(f.EditBattHL[0]->isVisibleTo(f.GroupSpecialIns));
  EXPECT_FALSE(f.EditBattLH[0]->isVisibleTo(f.GroupSpecialIns));
  EXPECT_FALSE(f.CheckPwrBoxCpl->isVisibleTo(f.GroupSpecialIns));
  EXPECT_FALSE(f.SBtnSwitchOff->isVisibleTo(f.GroupSpecialActions));
  EXPECT_TRUE(f.SBtnSwitchOn->isVisibleTo(f.GroupSpecialActions));

  // Typing into a row edits the item bound to it.
  f.PageControlKXA7->setCurrentWidget(f.SheetDIns);
  Type(f.DigitalInputRows[1].Name, "Door");
  EXPECT_EQ(module.DigitalInput(1)->Name->GetBytes(), "Door");
  // A station name takes no full stop: the text is not taken, never "North7" from "North.7".
  const std::string name = module.DefaultFileName();
  Type(f.EditStationName, "North.7");
  EXPECT_EQ(module.DefaultFileName(), name);
  Type(f.EditStationName, "North7");
  EXPECT_EQ(module.DefaultFileName(), "North7");
}

// Before any language file speaks, the user and rights trees show their own captions whole, accents
// and all, as the page's other captions do.
TEST_F(FrameBindingTest, TheTreesCaptionsKeepTheirAccents)
{
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeBase);
  const auto heading = [](platform::VirtualStringTree& tree, int column) {
    return tree.model()->headerData(column, Qt::Horizontal, Qt::DisplayRole).toString();
  };
  EXPECT_EQ(heading(*f.VSTAllUsers, 0), QString::fromUtf8("Telefonní číslo"));
  EXPECT_EQ(heading(*f.VSTAllUsers, 1), QString::fromUtf8("Jméno"));
  EXPECT_EQ(heading(*f.VSTUserRights, 0), QString::fromUtf8("Oprávnění"));
  EXPECT_EQ(heading(*f.VSTUserRights, 1), QString::fromUtf8("Číst"));
}

// The rights tree names each analog right by the input it stands for, as the page does (the supply
// input is the last byte), and by the input's own name once it has one; the special digital inputs
// by the page's captions.
TEST_F(FrameBindingTest, TheRightsTreeNamesTheAnalogRightsByTheirInputs)
{
  for (const uint32_t type : {VPluggedMemoryMapA4__D3__80::TypeBase, VPluggedMemoryMapA4__D3__80::TypeExpansion}) {
    SCOPED_TRACE(type);
    TFrameKXA7& f = Build(type);
    module.AnalogInput(1)->NameSetting.SetValue("TANK");
    f.PageControlKXA7->setCurrentWidget(f.SheetUsers);
    QTest::mouseClick(f.BtnAddGlobalUser, Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_EQ(module.Settings.Users->Users().size(), 1u);
    platform::VirtualStringTree& rights = *f.VSTUserRights;
    ASSERT_EQ(rights.RootNodeCount(), 5u);
    platform::VirtualNode* analog = rights.Child(nullptr, 2);
    std::vector<std::string> names;
    for (uint32_t k = 0; platform::VirtualNode* child = rights.Child(analog, k); ++k) names.push_back(rights.Text(child, 0));
    std::vector<std::string> want = {"AIn1", "TANK"};
    for (int n = 3; type == VPluggedMemoryMapA4__D3__80::TypeExpansion && n <= 12; ++n)
      want.push_back("AIn" + std::to_string(n));
    want.push_back("PWR");
    EXPECT_EQ(names, want);
    // The digital rights: the inputs by their numbers, the special inputs by their page captions.
    platform::VirtualNode* digital = rights.Child(nullptr, 0);
    names.clear();
    for (uint32_t k = 0; platform::VirtualNode* child = rights.Child(digital, k); ++k) names.push_back(rights.Text(child, 0));
    EXPECT_EQ(names, (std::vector<std::string>{"1", "2", "3", "4", "5", "6", "7", "8", "PWW", "PWB", "BAT"}));
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
      rights.SetExpanded(analog, true);
      QApplication::processEvents();
      f.grab().save(dir + QString("/rights-tree-%1.png").arg(type, 0, 16));
    }
    module.Teardown();
  }
}

TEST_F(FrameBindingTest, ScrollingMovesTheAnalogInputsOfTheExpansionUnitThroughTheRows)
{
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeExpansion);
  EXPECT_LT(f.AnalogOutputRows.back().Name->geometry().bottom(), f.GroupKXAXPort->y()) << "the port box below the rows";
  EXPECT_TRUE(f.PageControlKXA7->isTabVisible(f.PageControlKXA7->indexOf(f.SheetAOuts)));
  EXPECT_EQ(f.AnalogOutputRows.size(), 2u);
  f.PageControlKXA7->setCurrentWidget(f.SheetAIns);
  ASSERT_TRUE(f.SBarAnaIn->isVisible());
  f.SBarAnaIn->setValue(f.SBarAnaIn->maximum());
  EXPECT_EQ(Text(f.AnalogInputRows[0].Label), "AIn6");
  EXPECT_EQ(Text(f.AnalogInputRows[7].Label), "PWR");
  Type(f.AnalogInputRows[0].Name, "Tank");
  EXPECT_EQ(module.AnalogInput(5)->NameSetting.GetBytes(), "Tank");
  EXPECT_EQ(module.AnalogInput(0)->NameSetting.GetBytes(), "");
  f.SBarAnaIn->setValue(0);
  EXPECT_EQ(f.AnalogInputRows[5].Name->text(), "Tank");

  // The details button opens the analog-input dialog on its input and stays down while it shows it.
  QTest::mouseClick(f.AnalogInputRows[5].Details, Qt::LeftButton);
  EXPECT_EQ(analogInput.Input(), module.AnalogInput(5));
  EXPECT_TRUE(analogInput.isVisible());
  EXPECT_TRUE(f.AnalogInputRows[5].Details->isDown());
  EXPECT_FALSE(f.AnalogInputRows[4].Details->isDown());
  QTest::mouseClick(f.AnalogInputRows[4].Details, Qt::LeftButton);
  EXPECT_EQ(analogInput.Input(), module.AnalogInput(4));
  EXPECT_TRUE(f.AnalogInputRows[4].Details->isDown());
  EXPECT_FALSE(f.AnalogInputRows[5].Details->isDown());
  // Scrolled away and back, the row of the shown input is down again.
  f.SBarAnaIn->setValue(f.SBarAnaIn->maximum());
  EXPECT_FALSE(f.AnalogInputRows[4].Details->isDown());
  f.SBarAnaIn->setValue(0);
  EXPECT_TRUE(f.AnalogInputRows[4].Details->isDown());
  // The dialog's buttons of a boundary open that input's zone-transition lists in the action-list window.
  analogInput.SBtnLevelAdd->click();
  platform::VirtualStringTree& zones = *analogInput.VSTLevStat;
  const int rows = int(zones.RootNodeCount());
  for (int row = 0; row < rows; ++row)
    if (ZoneListRowKind(row, rows) == 1 && ZoneListLevelIndex(row, rows) == 0)
      zones.SetFocusedNode(zones.Child(nullptr, uint32_t(row)));
  analogInput.AInActionDown->click();
  EXPECT_EQ(dialogs.ActionList->List(), module.ActionList(0x8000 + 0x100 * 1 + module.AnalogInput(4)->Number));
  EXPECT_TRUE(analogInput.AInActionDown->isChecked());
  dialogs.ActionList->BtnOkClick();
  analogInput.close();
  EXPECT_FALSE(f.AnalogInputRows[4].Details->isDown());

  // The analog outputs open theirs alike.
  f.PageControlKXA7->setCurrentWidget(f.SheetAOuts);
  QTest::mouseClick(f.AnalogOutputRows[1].Details, Qt::LeftButton);
  EXPECT_EQ(analogOutput.Output(), module.AnalogOutput(1));
  EXPECT_TRUE(f.AnalogOutputRows[1].Details->isDown());
  EXPECT_FALSE(f.AnalogOutputRows[0].Details->isDown());
}

TEST_F(FrameBindingTest, ActionButtonsOpenTheirListAndShowItOpen)
{
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeBase);
  f.PageControlKXA7->setCurrentWidget(f.SheetDIns);
  QToolButton* b = f.DigitalInputRows[2].ActHL;
  EXPECT_EQ(b->toolTip(), platform::UiToQString(module.ActionList(256 + 2)->GetCaption()));
  TFormActionList& window = *dialogs.ActionList;
  QTest::mouseClick(b, Qt::LeftButton);
  EXPECT_EQ(window.List(), module.ActionList(256 + 2));
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(b->isChecked());
  // The power-watch row opens the power events.
  QTest::mouseClick(f.DigitalInputRows[8].ActLH, Qt::LeftButton);
  EXPECT_EQ(window.List(), module.ActionList(0xFF00));
  EXPECT_FALSE(b->isChecked());
  EXPECT_TRUE(f.DigitalInputRows[8].ActLH->isChecked());
  window.BtnOkClick();
  EXPECT_FALSE(f.DigitalInputRows[8].ActLH->isChecked());

  // The numbered-event columns follow their scroll bar.
  f.PageControlKXA7->setCurrentWidget(f.SheetAdvanced);
  f.SBarVDigIn->setValue(20);
  EXPECT_EQ(Text(f.NumberedEventColumns[0].Label), "20");
  module.Settings.ReservedInputs->LoadValue(8);
  QTest::mouseClick(f.NumberedEventColumns[3].Button, Qt::LeftButton);
  EXPECT_EQ(window.List(), module.ActionList(0x1000 + 23));
  EXPECT_TRUE(f.NumberedEventColumns[3].Button->isChecked());
  // Scrolled away, the column lets the list go; scrolled back, it shows it open again.
  f.SBarVDigIn->setValue(21);
  EXPECT_FALSE(f.NumberedEventColumns[3].Button->isChecked());
  EXPECT_TRUE(f.NumberedEventColumns[2].Button->isChecked());
  window.BtnOkClick();
  EXPECT_FALSE(f.NumberedEventColumns[2].Button->isChecked());
}

TEST_F(FrameBindingTest, ReservingThreeInputsMarksThemAndGivesFourNumberedEvents)
{
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeBase);
  f.PageControlKXA7->setCurrentWidget(f.SheetAdvanced);
  // The picture's third eighth stands for position 2, a count of 3.
  QTest::mouseClick(f.VDinImage, Qt::LeftButton, {}, QPoint(f.VDinImage->width() * 2 / 8 + 1, 5));
  EXPECT_EQ(f.VDinTBarReserved->value(), 2);
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 3);
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(f.VDinImage->ImageIndex(), 2);
  EXPECT_TRUE(f.LabelReservedExplain->isVisibleTo(f.SheetDIns));
  std::vector<std::string> labels;
  for (int i = 0; i < 4; ++i) labels.push_back(Text(f.DigitalInputRows[size_t(i)].Label));
  EXPECT_EQ(labels, (std::vector<std::string>{"DIn1*", "DIn2*", "DIn3*", "DIn4"}));
  EXPECT_FALSE(f.DigitalInputRows[0].Name->isEnabled());
  EXPECT_FALSE(f.DigitalInputRows[1].TimeLH[0]->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[2].Name->isEnabled());
  EXPECT_FALSE(f.DigitalInputRows[2].ActLH->isEnabled());
  EXPECT_TRUE(f.DigitalInputRows[3].ActLH->isEnabled());
  for (int n = 0; n < 6; ++n) EXPECT_EQ(f.NumberedEventColumns[size_t(n)].Button->isEnabled(), n < 4) << n;
  // An event that cannot be used looks so: its button and number differ from a usable one's.
  QApplication::processEvents();
  const NumberedEventColumn &usable = f.NumberedEventColumns[3], &unusable = f.NumberedEventColumns[4];
  const auto ink = [](QLabel* number) { return number->palette().color(number->foregroundRole()); };
  EXPECT_NE(ink(usable.Label), ink(unusable.Label));
  EXPECT_NE(usable.Button->grab().toImage(), unusable.Button->grab().toImage());
  if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty())
    f.SheetAdvanced->grab().save(dir + "/numbered-events.png");

  // A count of 1, which the track bar does not offer, is refused from the edit.
  QTest::mouseClick(f.VDinImage, Qt::LeftButton, {}, QPoint(0, 5));
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 0);
  EXPECT_FALSE(f.NumberedEventColumns[0].Button->isEnabled());
  f.VDinEditReserved->setFocus();
  f.VDinEditReserved->selectAll();
  QTest::keyClicks(f.VDinEditReserved, "1");
  QTest::keyClick(f.VDinEditReserved, Qt::Key_Return);
  EXPECT_EQ(module.Settings.ReservedInputs->GetValue(), 0);
  EXPECT_EQ(Text(f.DigitalInputRows[0].Label), "DIn1");
}

TEST_F(FrameBindingTest, TheTeardownFreesTheFrame)
{
  Build(VPluggedMemoryMapA4__D3__80::TypeExpansion);
  QPointer<QObject> frame = module.Frame();
  module.Teardown();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, nullptr);
  EXPECT_EQ(module.Frame(), nullptr);
  // A new build makes a new frame.
  Build(VPluggedMemoryMapA4__D3__80::TypeBase);
  EXPECT_NE(module.Frame(), nullptr);
}

} // namespace

namespace {

// Every page of an A4-D3-81 configuration as PNG files for review, when KX_SCREENSHOT_DIR names a
// folder.
class FrameBindingScreenshots : public FrameBindingTest {};

TEST_F(FrameBindingScreenshots, EveryPageOfAnA4D381)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  TFrameKXA7& f = Build(VPluggedMemoryMapA4__D3__80::TypeExpansion);
  f.resize(640, 350);
  module.DigitalInput(0)->Name->SetValue("Dvere");
  module.DigitalInput(0)->StateH->SetValue("otevreny");
  module.DigitalOutput(0)->Texts[0]->SetValue("Sirena");
  module.AnalogInput(0)->NameSetting.SetValue("Teplota");
  module.Settings.StationName->SetValue("Kotelna");
  module.Settings.ReservedInputs->LoadValue(3);
  uni.SettingsRoot()->RequestAccept();
  for (QWidget* page : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetAOuts, f.SheetUsers,
                        f.SheetAdvanced}) {
    f.PageControlKXA7->setCurrentWidget(page);
    QApplication::processEvents();
    EXPECT_TRUE(f.grab().toImage().save(dir + "/A4D381_" + page->objectName() + ".png"));
  }
}

} // namespace
