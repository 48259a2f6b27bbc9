// The 23-D3-82's frame: which tabs each build shows, the output and analog rows and their bindings,
// and the frame in the main window in every language (with KX_SCREENSHOT_DIR set, every tab of it
// as PNG).
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"
#include "devices/adc-term/ui/FrameOstrelLink.h"
#include "devices/adc-term/ui/TFrameOstrel.h"
#include "support/FakeClock.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using U23 = VPluggedMemoryMap23__D3__82;

// Runs once for each major given at the bottom of the suite. The module is built from the
// controller and the services, so those members are declared before it and destroyed after it. A
// test calls Built() to get a frame; the destructor then tears the module down while the
// controller still exists.
class OstrelFrameTest : public ::testing::TestWithParam<int> {
protected:
  ~OstrelFrameTest() override
  {
    // A test that tears down by itself clears the flag, so Teardown is not run a second time here.
    if (built) ostrel.Teardown();
  }
  TFrameOstrel& Built(int major)
  {
    // Set before Match, so that a failed score expectation, which does not stop the test, still
    // leaves the destructor tearing down.
    built = true;
    EXPECT_GT(ostrel.Match(U23::Type, "", uint8_t(major), 0, true), 1000000);
    auto* frame = qobject_cast<TFrameOstrel*>(ostrel.Frame());
    frame->show();
    return *frame;
  }
  static std::string Shown(TFrameOstrel& f)
  {
    std::string tabs;
    // The order of this list, not that of the tabs on screen, gives the order of the names in the
    // result.
    for (QWidget* s : {f.SheetGeneral, f.SheetNumbers, f.SheetMsg, f.SheetDOuts, f.SheetAIns, f.SheetCredit})
      if (f.SheetShown(s)) tabs += (tabs.empty() ? "" : " ") + s->objectName().mid(5).toStdString();
    return tabs;
  }
  static void Type(QLineEdit* edit, const char* text)
  {
    // setText alone does not count as finished editing; the Return key makes the line edit report
    // it, as a user's entry would. The value still has to be accepted, which the tests do with
    // Accept().
    edit->setText(QString::fromUtf8(text));
    QTest::keyClick(edit, Qt::Key_Return);
  }
  void Accept() { uni.SettingsRoot()->RequestAccept(); }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  U23 ostrel{uni, 1, 0, MakeFrameOstrelFactory(services)};
  bool built = false;
};

TEST_P(OstrelFrameTest, ShowsFourOutputRowsWithTheirOwnPulseLengthsAndEveryAnalogName)
{
  const int major = GetParam();
  TFrameOstrel& f = Built(major);
  EXPECT_EQ(TFrameOstrel::CurrentFrameOstrel, &f);
  // Major 3 has no Numbers page, and the Credit page is expected in none of the builds.
  EXPECT_EQ(Shown(f), major == 3 ? "General Msg DOuts AIns" : "General Numbers Msg DOuts AIns");
  EXPECT_FALSE(f.LabelDoutImpulsLen->isHidden());
  // Puts the row number into the name pattern and looks the widget up at any depth. A missing
  // widget is reported but returned as null, so the loops below check the pointer before they use
  // it.
  const auto find = [&f](const char* pattern, int n) {
    QWidget* w = f.findChild<QWidget*>(QString::fromLatin1(pattern).arg(n));
    EXPECT_NE(w, nullptr) << pattern << n;
    return w;
  };
  // Eight rows of both kinds exist in the frame; outputs 5 to 8 are there but hidden, while the
  // eight analog rows are all shown.
  for (int n = 1; n <= 8; ++n) {
    for (const char* output : {"LabelDout%1", "EditDoutName%1", "EditDoutStateL%1", "EditDoutStateH%1", "EditDoutPulse%1",
                               "EditDoutPulseLength%1", "CheckDigOutCpl%1", "CheckDigOutMent%1"})
      if (QWidget* w = find(output, n)) {
        // isHidden() tells whether the widget itself was hidden, so it gives the right answer even
        // for rows on a page that is not the current tab; isVisible() would be false there.
        EXPECT_EQ(!w->isHidden(), n <= 4) << output << n;
      }
    for (const char* analog : {"LabelAin%1", "CheckAinMentV%1", "EditAinName%1"})
      if (QWidget* w = find(analog, n)) {
        EXPECT_FALSE(w->isHidden()) << analog << n;
      }
  }
  EXPECT_EQ(static_cast<QLabel*>(find("LabelAin%1", 8))->text(), "8");
  // Neighbouring rows lie 23 pixels apart.
  EXPECT_EQ(find("EditDoutName%1", 2)->y() - find("EditDoutName%1", 1)->y(), 23);
  const auto edit = [&](const char* pattern, int n) { return static_cast<QLineEdit*>(find(pattern, n)); };

  // Output 1's length is its row's own edit; an analog name and mention reach the settings.
  Type(edit("EditDoutPulseLength%1", 1), "2.5");
  // Row 4 is tried along with row 1 to show that each length lands in its own output: the rows
  // count from 1, the settings from 0, so this goes to Outputs[3].
  Type(edit("EditDoutPulseLength%1", 4), "0.7");
  Type(edit("EditAinName%1", 6), "Tank");
  static_cast<QCheckBox*>(find("CheckAinMentV%1", 6))->click();
  f.CheckSendAlwaysToT0->click();
  // One accept covers the three edits and both boxes changed above; the settings are read only
  // after it.
  Accept();
  const TAnalogUnitSettings& u = ostrel.Unit;
  // Lengths are held in tenths of what the edit shows: "2.5" becomes 25, and "0.7" below becomes
  // 7.
  EXPECT_EQ(u.Outputs[0].PulseLength->GetValue(), 25);
  EXPECT_EQ(u.Outputs[3].PulseLength->GetValue(), 7);
  EXPECT_EQ(u.Analogs[5].Name->GetBytes(), "Tank");
  // One bit for each analog input, the first in bit 0: input 6 sets bit 5, which is 0x20.
  EXPECT_EQ(u.AinMentionValue.Byte->GetValue(), 0x20);
  // The box is bit 2, and the exact comparison also shows that no other option bit is set.
  EXPECT_EQ(u.OptionsA.Byte->GetValue(), 0x04);
  EXPECT_EQ(find("CheckAinMentV%1", 3)->toolTip(), "Ve zprávě o stavu uvádět hodnotu analogového vstupu 3");

  if (major != 3) {
    QLineEdit* phone = f.findChild<QLineEdit*>("EditPhoneNumber0");
    ASSERT_NE(phone, nullptr);
    // The object names count from 0 and the captions from 1, so number 7 is captioned T8.
    EXPECT_EQ(f.findChild<QLabel*>("LabelPhoneNumber7")->text(), "T8");
    Type(phone, "+420602123456");
    Accept();
    // This name counts from 1 while the edit's counts from 0: both belong to the first phone,
    // whose bit is 0x01.
    f.findChild<QCheckBox*>("CheckAcceptSMSfrom1")->click();
    Accept();
    EXPECT_EQ(u.Accept.Byte->GetValue(), 0x01);
  } else {
    // With major 3 the phone edits are not created at all, unlike the spare output rows, which are
    // only hidden.
    EXPECT_EQ(f.findChild<QLineEdit*>("EditPhoneNumber0"), nullptr);
  }
  // The always-international choice only at the advanced levels (no options dialog here).
  EXPECT_TRUE(f.CheckAlwaysInterNumber->isHidden());
}

TEST_P(OstrelFrameTest, TheTeardownFreesTheFrameAndHandsBackThePrefix)
{
  // Counted before the frame is built, so the teardown has to bring the number back to exactly
  // this.
  const size_t prefixBindings = uni.InternationalPrefix()->Dependants().size();
  Built(GetParam());
  // A QPointer turns null when its object is destroyed, so the deletion can be checked without
  // touching freed memory.
  QPointer<QObject> frame = ostrel.Frame();
  ostrel.Teardown();
  // Keeps the fixture's destructor from tearing down again.
  built = false;
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameOstrel::CurrentFrameOstrel, nullptr);
  EXPECT_EQ(ostrel.Frame(), nullptr);
  EXPECT_EQ(uni.InternationalPrefix()->Dependants().size(), prefixBindings);
  EXPECT_EQ(ostrel.InputCount() + ostrel.OutputCount() + ostrel.AnalogCount() + ostrel.PhoneCount() +
                ostrel.CounterCount(),
            0);
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelFrameTest, ::testing::Values(1, 2, 3));

// ---------------------------------------------------------------------------------------------
// The main window

class OstrelMainWindow : public ::testing::TestWithParam<uint16_t> {};

// No caption of the frame keeps its Czech text in English or Swedish.
TEST_P(OstrelMainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  // Fatal, because the steps below all drive the running form.
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  const uint16_t version = GetParam();
  // An ASSERT inside the lambda leaves only the lambda. The checks of the frame and its parent run
  // in each language, even when no pictures are wanted.
  auto screenshots = [&](const char* language) {
    TFrameOstrel* f = TFrameOstrel::CurrentFrameOstrel;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetNumbers, f->SheetMsg, f->SheetDOuts, f->SheetAIns}) {
      if (!f->SheetShown(page)) continue;
      f->PageControlOstrel->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      // The version is written as four hex digits: 0x0107 in English gives
      // "Ostrel0107_en_SheetMsg.png" for the message page.
      EXPECT_TRUE(form.grab().toImage().save(shots + QStringLiteral("/Ostrel%1_").arg(version, 4, 16, QChar('0')) +
                                             language + "_" + page->objectName() + ".png"));
    }
    f->PageControlOstrel->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(U23::Type, version);
  kxtest::SettleProgram(form);
  screenshots("cs");
  // The Czech captions are the base that the other languages are compared with, so they are taken
  // with the frame already up.
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // The frame's own captions are translated, not only the ones other frames share.
    auto* mention = form.findChild<QLabel*>("RLabelAInMentV");
    ASSERT_NE(mention, nullptr);
    // The code is a plain char pointer; wrapping one side in std::string compares the text and not
    // the addresses.
    EXPECT_EQ(mention->text(), QString::fromUtf8(code == std::string("en") ? "Value" : "Värdet"));
    screenshots(code);
    // Back to Czech, so that each language is switched to from the same starting point.
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

INSTANTIATE_TEST_SUITE_P(Generations, OstrelMainWindow, ::testing::Values(uint16_t(0x0107), uint16_t(0x0300)));

} // namespace
