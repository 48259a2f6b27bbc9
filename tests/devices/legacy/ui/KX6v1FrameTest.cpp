// The pages of the first KX6 (A0-D3-02 version 1): rows counted from 1, the event texts beside the
// general options, the hidden parts; and the frame in the program's main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"
#include "devices/legacy/ui/OlderFrameLink.h"
#include "devices/legacy/ui/TFrameKX6.h"
#include "model/VSetting.h"
#include "support/FakeClock.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using KX6v1 = VPluggedMemoryMapA0__D3__02;

class Kx6v1FrameTest : public ::testing::Test {
protected:
  Kx6v1FrameTest()
  {
    EXPECT_EQ(kx6.Match(KX6v1::Type, "", 1, 0, true), kScoreExact);
    frame = qobject_cast<TFrameKX6*>(kx6.Frame());
    if (frame) frame->show();
  }
  ~Kx6v1FrameTest() override { kx6.Teardown(); }
  template <class W> W* Find(const char* name)
  {
    auto* w = frame->findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Type(QLineEdit* edit, const char* text)
  {
    edit->setText(QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Return);
    kx6.Owner.SettingsRoot()->RequestAccept();
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  KX6v1 kx6{uni, 1, 0, MakeFrameKX6Factory(services)};
  TFrameKX6* frame = nullptr;
};

TEST_F(Kx6v1FrameTest, RowsCountFromOneAndBindTheirSettings)
{
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(TFrameKX6::CurrentFrameKX6, frame);
  TDevicePageControl* pages = frame->PageControlKX6;
  for (QWidget* sheet : {frame->SheetGeneral, frame->SheetNumbers, frame->SheetDIns, frame->SheetDOuts})
    EXPECT_TRUE(pages->isTabVisible(pages->indexOf(sheet)));
  EXPECT_FALSE(pages->isTabVisible(pages->indexOf(frame->SheetVDins)));
  EXPECT_EQ(pages->indexOf(frame->SheetVDins) + 1, pages->indexOf(frame->SheetDOuts));
  EXPECT_EQ(Find<QLabel>("LabelPhoneNumber0")->text(), "T1");
  EXPECT_EQ(Find<QLabel>("LabelDin1")->text(), "1");
  EXPECT_EQ(Find<QLabel>("LabelDin8")->text(), "8");
  EXPECT_EQ(Find<QLabel>("LabelDout8")->text(), "8");
  // The captions over the state and event columns, and the negation columns' own name.
  const QLabel* state = Find<QLabel>("LabelDInState");
  const QLabel* event = Find<QLabel>("LabelDInEvent");
  EXPECT_EQ(state->text(), "--- Stav ---");
  EXPECT_EQ(event->text(), QString::fromUtf8("--- Událost ---"));
  EXPECT_EQ(state->x(), Find<QLabel>("LabelDinStateL")->x());
  EXPECT_EQ(event->geometry().right(), Find<QLabel>("LabelDinMessHL")->geometry().right());
  EXPECT_EQ(Find<QLabel>("LabelDinNegate")->text(), "Negace");
  EXPECT_EQ(Find<QLabel>("LabelDoutNegate")->text(), "Negace");
  EXPECT_EQ(frame->findChild<QLineEdit*>("EditDinName0"), nullptr);
  EXPECT_EQ(Find<QLineEdit>("EditDinName1")->y() + 23, Find<QLineEdit>("EditDinName2")->y());
  EXPECT_EQ(Find<QLineEdit>("EditDoutPulse8")->maxLength(), 79);
  // Without a language file a hint falls back to the Czech file's text of its key.
  EXPECT_EQ(Find<QCheckBox>("CheckDigOutMent3")->toolTip(),
            QString::fromUtf8("Uvádět dig. výstup 3 ve zprávě o stavu"));
  // What the unit has not stays hidden and unbound.
  EXPECT_FALSE(frame->ComboSCA->isVisible());
  EXPECT_FALSE(frame->MemoModemInits->isVisible());
  EXPECT_EQ(frame->EditVP, nullptr);
  EXPECT_EQ(frame->CheckNotAuthorized, nullptr);
  EXPECT_EQ(frame->CheckAlwaysInterNumber->parentWidget(), frame->SheetNumbers);

  // An input name typed with its reserved word, a pulse command, the pulse length.
  Type(Find<QLineEdit>("EditDinName3"), "stav kuchyne");
  EXPECT_EQ(kx6.Settings.Inputs[2].Name->GetBytes(), " kuchyne");
  Type(Find<QLineEdit>("EditDoutPulse8"), "HOOT");
  EXPECT_EQ(kx6.Settings.Outputs[7].Pulse->GetBytes(), "HOOT");
  Type(frame->EditPulseTime, "2.5");
  EXPECT_EQ(kx6.Settings.PulseLength->GetValue(), 25);
  // The event pairs: each box its own bit of byte 2, each edit its own text.
  Find<QCheckBox>("CheckMainPwrOffKX6")->click();
  Find<QCheckBox>("CheckSendOnMsgKX6")->click();
  kx6.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx6.Settings.OptionsB.Byte->GetValue(), 0x09);
  Type(Find<QLineEdit>("EditMainPwrOnMsg"), "Power back");
  Type(Find<QLineEdit>("EditOffMsg"), "Bye");
  EXPECT_EQ(kx6.Settings.MainPowerOn->GetBytes(), "Power back");
  EXPECT_EQ(kx6.Settings.DeviceOff->GetBytes(), "Bye");
  frame->CheckPINAuth->click();
  kx6.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx6.Settings.OptionsA.Byte->GetValue(), 0x80);
  // The "all" box of the output negations sets the whole byte.
  frame->CheckDoutCplAll->click();
  kx6.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx6.Settings.DoutNegate.Byte->GetValue(), 0xFF);
}

// ---------------------------------------------------------------------------------------------
// The main window

// No caption of the frame keeps its Czech text in English or Swedish. With KX_SCREENSHOT_DIR set,
// every page in each language goes there as PNG.
TEST(Kx6v1MainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  auto screenshots = [&](const char* language) {
    TFrameKX6* f = TFrameKX6::CurrentFrameKX6;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetNumbers, f->SheetDIns, f->SheetDOuts}) {
      f->Pages->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/KX6v1_" + language + "_" + page->objectName() + ".png"));
    }
    f->Pages->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(KX6v1::Type, 0x0100);
  kxtest::SettleProgram(form);
  ASSERT_NE(TFrameKX6::CurrentFrameKX6, nullptr);
  // The type's own section names the input and output pages.
  EXPECT_EQ(TFrameKX6::CurrentFrameKX6->Pages->tabText(TFrameKX6::CurrentFrameKX6->Pages->indexOf(
                TFrameKX6::CurrentFrameKX6->SheetDIns)),
            QString::fromUtf8("Logické vstupy"));
  screenshots("cs");
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    auto* hint = form.findChild<QCheckBox*>("CheckMainPwrOffKX6");
    ASSERT_NE(hint, nullptr);
    EXPECT_EQ(hint->toolTip(), QString::fromUtf8(code == std::string("en") ? "Message on main power failure"
                                                                           : "Meddelande vid strömavbrott"));
    auto* event = form.findChild<QLabel*>("LabelDInEvent");
    ASSERT_NE(event, nullptr);
    EXPECT_EQ(event->text(), QString::fromUtf8(code == std::string("en") ? "--- Event ---" : "--- Händelse ---"));
    screenshots(code);
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

} // namespace
