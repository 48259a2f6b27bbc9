// The 07/08-D3-02 frame: the input rows under the scroll bar, the bindings of the general,
// temperature and service pages, and the frame in the main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/legacy/ui/FrameKX4XLink.h"
#include "devices/legacy/ui/TFrameKX4X.h"
#include "lists/VPhoneList.h"
#include "model/TimeValues.h"
#include "model/VSetting.h"
#include "model/FakeServices.h"
#include "support/FakeClock.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

using KX4X = VPluggedMemoryMap08__D3__02;

class Kx4xFrameTest : public ::testing::Test {
protected:
  ~Kx4xFrameTest() override
  {
    if (kx4x.Variant >= 0) kx4x.Teardown();
  }
  TFrameKX4X& Built(uint32_t type)
  {
    EXPECT_EQ(kx4x.Match(type, "", 7, 0, true), kScoreExact);
    auto* frame = qobject_cast<TFrameKX4X*>(kx4x.Frame());
    frame->show();
    return *frame;
  }
  void Commit(QLineEdit* edit, const QString& text)
  {
    edit->setText(text);
    QTest::keyClick(edit, Qt::Key_Return);
    kx4x.Owner.SettingsRoot()->RequestAccept();
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  kxtest::FakeServices model;  // catches the boxes
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  KX4X kx4x{uni, 1, 0, MakeFrameKX4XFactory(services)};
};

TEST_F(Kx4xFrameTest, TheScrollBarStopsWithInputTwentyFourOnTheLastRow)
{
  TFrameKX4X& f = Built(KX4X::Type08);
  for (QWidget* sheet : {f.SheetGeneral, f.SheetDIns, f.SheetDOuts, f.SheetTemp, f.SheetBypass})
    EXPECT_TRUE(f.PageControlKX4X->isTabVisible(f.PageControlKX4X->indexOf(sheet)));
  f.PageControlKX4X->setCurrentWidget(f.SheetDIns);
  EXPECT_TRUE(f.SBarDigIn->isVisible());
  EXPECT_EQ(f.InputRows[0].Number->text(), "1");
  EXPECT_EQ(f.InputRows[7].Number->text(), "8");
  EXPECT_EQ(f.InputRows[1].MessLH->y(), f.InputRows[0].MessLH->y() + 23);
  f.SBarDigIn->setValue(f.SBarDigIn->maximum() + 7);
  EXPECT_EQ(f.SBarDigIn->value(), 16);
  EXPECT_EQ(f.InputRows[0].Number->text(), "17");
  EXPECT_EQ(f.InputRows[7].Number->text(), "24");
  // Row 7 now edits input 24 and its hint names it.
  Commit(f.InputRows[7].MessLH, "Last one");
  EXPECT_EQ(kx4x.Kx4x.Inputs[23].MessLH->GetBytes(), "Last one");
  f.InputRows[7].CheckFax->click();
  kx4x.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx4x.Kx4x.DinFax[2].Byte->GetValue(), 0x80);
  EXPECT_EQ(f.InputRows[7].CheckFax->toolTip(), "Dig. vstup 24 L->H (Fax)");
  // Back at the top the rows show inputs 1 to 8 again.
  f.SBarDigIn->setValue(0);
  EXPECT_EQ(f.InputRows[7].MessLH->text(), "");
  EXPECT_FALSE(f.InputRows[7].CheckFax->isChecked());
}

TEST_F(Kx4xFrameTest, TheEightInputUnitShowsEightRowsWithoutAScrollBar)
{
  TFrameKX4X& f = Built(KX4X::Type08 | KX4X::EightInputs);
  f.PageControlKX4X->setCurrentWidget(f.SheetDIns);
  EXPECT_FALSE(f.SBarDigIn->isVisible());
  EXPECT_EQ(f.InputRows[7].Number->text(), "8");
  EXPECT_TRUE(f.InputRows[7].MessLH->isVisible());
}

TEST_F(Kx4xFrameTest, PagesBindTheirSettings)
{
  TFrameKX4X& f = Built(KX4X::Type08);
  TKx4xSettings& s = kx4x.Kx4x;
  EXPECT_EQ(f.EditPulseTime->text(), "1");
  EXPECT_EQ(f.EditVP->text().toStdString().empty(), false);
  EXPECT_TRUE(f.RBtnSMSTriesNumber->isChecked());
  EXPECT_EQ(f.EditNrAttempts->text(), "3");
  // Low 30 against high 20: the high bound follows.
  Commit(f.EditTempBoundHi, "20");
  Commit(f.EditTempBoundLo, "30");
  EXPECT_EQ(s.TempHigh->GetValue(), 30);
  EXPECT_EQ(f.EditTempBoundHi->text(), "30");
  Commit(f.EditTempBoundLo, "-5");
  EXPECT_EQ(s.TempLow->GetValue(), uint8_t(-5));
  // A service's controls are enabled while it is on.
  TFrameKX4X::ServiceControls& one = f.Bypass[0];
  EXPECT_FALSE(one.StartDow->isEnabled());
  one.Master->click();
  kx4x.Owner.SettingsRoot()->RequestAccept();
  EXPECT_TRUE(one.StartDow->isEnabled());
  EXPECT_TRUE(one.InputTo->isEnabled());
  EXPECT_EQ(one.InputTo->currentIndex(), 1);
  EXPECT_FALSE(one.StartSecs->isVisible());
  // Friday 18:00 to Monday 6:00 goes over the end of the week.
  one.StartDow->setCurrentIndex(4);
  kx4x.Owner.SettingsRoot()->RequestAccept();
  Commit(one.StartHours, "18");
  Commit(one.StopHours, "6");
  Commit(one.StopMins, "0");
  EXPECT_EQ(s.Services[0].Start->GetBytes(), std::string("\x00\x00\x18\x05", 4));
  EXPECT_EQ(s.ServiceFlags.Byte->GetValue(), 0x03);
  // The device code: off disables its edit.
  EXPECT_TRUE(f.EditDeviceCode->isEnabled());
  Commit(f.EditDeviceCode, "XK");
  s.DeviceCodeFlag.Byte->LoadValue(0);
  kx4x.Owner.SettingsRoot()->RequestAccept();
  EXPECT_FALSE(f.EditDeviceCode->isEnabled());
}

// Typing a stop equal to the start warns while the edit is made (the refresh of the next tick), once;
// committing it and accepting warn no more, and the times stay as typed.
TEST_F(Kx4xFrameTest, EqualTimesWarnWhenTyped)
{
  TFrameKX4X& f = Built(KX4X::Type08);
  TFrameKX4X::ServiceControls& two = f.Bypass[1];
  two.Master->click();
  kx4x.Owner.SettingsRoot()->RequestAccept();
  ASSERT_TRUE(model.window.boxes.empty());
  two.StopMins->setText("0");
  kx4x.Owner.SettingsRoot()->Refresh();
  ASSERT_EQ(model.window.boxes.size(), 1u);
  EXPECT_EQ(model.window.boxes[0].flags, MB_ICONWARNING);
  QTest::keyClick(two.StopMins, Qt::Key_Return);
  kx4x.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(model.window.boxes.size(), 1u);
  EXPECT_EQ(kx4x.Kx4x.Services[1].Stop->GetBytes(), kx4x.Kx4x.Services[1].Start->GetBytes());
}

TEST_F(Kx4xFrameTest, TheTeardownFreesTheFrame)
{
  Built(KX4X::Type08);
  QPointer<QObject> frame = kx4x.Frame();
  kx4x.Teardown();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKX4X::CurrentFrameKX4X, nullptr);
}

// ---------------------------------------------------------------------------------------------
// The main window

// No caption of the frame keeps its Czech text in English or Swedish. With KX_SCREENSHOT_DIR set,
// every page in each language goes there as PNG, the inputs' page also scrolled to its end.
TEST(Kx4xMainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  auto screenshots = [&](const char* language) {
    TFrameKX4X* f = TFrameKX4X::CurrentFrameKX4X;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    const auto shot = [&](const QString& name) {
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/KX4X_" + language + "_" + name + ".png"));
    };
    for (QWidget* page : {f->SheetGeneral, f->SheetDIns, f->SheetDOuts, f->SheetTemp, f->SheetBypass}) {
      f->PageControlKX4X->setCurrentWidget(page);
      shot(page->objectName());
    }
    f->PageControlKX4X->setCurrentWidget(f->SheetDIns);
    f->SBarDigIn->setValue(16);
    shot("SheetDIns_end");
    f->SBarDigIn->setValue(0);
    f->PageControlKX4X->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(KX4X::Type08, 0x0700);
  ASSERT_TRUE(kxtest::RunUntil([] { return TFrameKX4X::CurrentFrameKX4X != nullptr; }, 60000));
  kxtest::SettleProgram(form);
  // Something to see: a warm-up window on the temperature page, service 1 on.
  if (auto* m = dynamic_cast<KX4X*>(form.GetController()->CurrentModule())) {
    m->Kx4x.TempLow->LoadValue(uint8_t(-10));
    m->Kx4x.TempHigh->LoadValue(35);
    m->Kx4x.ServiceFlags.Byte->LoadValue(0x01);
    form.GetController()->SettingsRoot()->RequestAccept();
  }
  screenshots("cs");
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    screenshots(code);
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

} // namespace

namespace {

// The frame's captions by their controls' paths. Unnamed controls share a path (a row's number
// labels): each path holds all its captions, sorted, not whichever came last.
std::map<std::string, std::vector<QString>> Kx4xFrameCaptions()
{
  std::map<std::string, std::vector<QString>> out;
  const QWidget* frame = TFrameKX4X::CurrentFrameKX4X;
  for (const auto& [o, text] : kxtest::Captions())
    for (const QObject* p = o; p && frame; p = p->parent())
      if (p == frame) {
        out[kxtest::PathOf(o)].push_back(text);
        break;
      }
  for (auto& [path, texts] : out) std::sort(texts.begin(), texts.end());
  return out;
}

// The captions once the main window's ticks have stopped changing them: counted in ticks, as a busy
// machine may not run a tick in a fixed pause.
std::map<std::string, std::vector<QString>> SettledKx4xFrameCaptions(TFormMain& form)
{
  kxtest::SettleProgram(form);
  auto last = Kx4xFrameCaptions();
  for (int round = 0; round < 40; ++round) {
    kxtest::SettleProgram(form);
    auto now = Kx4xFrameCaptions();
    if (now == last) break;
    last = std::move(now);
  }
  return last;
}

// A 07-D3-02 is built like an 08-D3-02, so in English its pages read as the 08's, not in Czech.
TEST(Kx4xMainWindow, ASevenReadsAsAnEightInEnglish)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  kxtest::ChooseProgramLanguage(form, "English");
  form.GetController()->NewConfigurationClick(KX4X::Type08, 0x0700);
  const auto eight = SettledKx4xFrameCaptions(form);
  ASSERT_FALSE(eight.empty());
  form.SetSaved(true);
  form.GetController()->NewConfigurationClick(KX4X::Type07, 0x0700);
  EXPECT_EQ(SettledKx4xFrameCaptions(form), eight);
  kxtest::ChooseProgramLanguage(form, "Čeština");
}

} // namespace
