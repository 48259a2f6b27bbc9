// The 30-D3-82 frame: its pages, the 32 inputs on 8 rows under the scroll bar, the five output
// rows, the analog rows on their scales, and the frame in the program's main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/ui/Term30FrameLink.h"
#include "devices/adc-term/ui/TFrameKXTERM.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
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
#include <QPointer>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using Term = VPluggedMemoryMap30__D3__82;

// Keeps a module with its frame factory on a controller of its own. The controller and services
// come before the module because it is built from them, and the destructor tears down first
// whatever Built() made.
class Term30FrameTest : public ::testing::Test {
protected:
  ~Term30FrameTest() override
  {
    if (built) term.Teardown();
  }
  TFrameKXTERM& Built()
  {
    // Has to come before Match: with a folder that does not exist, descriptor files on the machine
    // running the test cannot influence what is built.
    term.DescriptorFolders = {"/nonexistent/kx-descriptors"};
    EXPECT_EQ(term.Match(Term::Type, "", 1, 0, true), kScoreExact);
    built = true;
    auto* frame = qobject_cast<TFrameKXTERM*>(term.Frame());
    frame->show();
    return *frame;
  }
  // Looks a child up by name and type at any depth. A miss is only a non-fatal failure and null is
  // returned, so a test that goes on to use the result depends on the name being right.
  template <class W> static W* Find(QObject& frame, const char* name)
  {
    auto* w = frame.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  void Type(QLineEdit* edit, const char* text)
  {
    // Return finishes the edit and RequestAccept then passes the change on, so after Type() a test
    // can read the setting at once. Boxes that are clicked need their own RequestAccept.
    edit->setText(QString::fromLatin1(text));
    QTest::keyClick(edit, Qt::Key_Return);
    term.Owner.SettingsRoot()->RequestAccept();
  }
  std::vector<uint8_t> Image()
  {
    VConfigByteArray& image = uni.GetImage();
    // The settings are laid out into the image first; only then are the used bytes read one by
    // one.
    EXPECT_TRUE(image.LayoutSettings(true, false));
    std::vector<uint8_t> bytes;
    for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
    return bytes;
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  Term term{uni, 1, 0, MakeFrameKXTERMFactory(services)};
  bool built = false;
};

TEST_F(Term30FrameTest, ShowsSixPagesAndNeverTheCredit)
{
  TFrameKXTERM& f = Built();
  EXPECT_EQ(TFrameKXTERM::CurrentFrameKXTERM, &f);
  EXPECT_EQ(f.PageControlKXTERM->objectName(), "PageControlKXTERM");
  // Asks the tab widget about each tab, which works whichever page is current.
  for (QWidget* sheet : {f.SheetGeneral, f.SheetNumbers, f.SheetDIns, f.SheetDOuts, f.SheetAIns, f.SheetMsg})
    EXPECT_TRUE(f.PageControlKXTERM->isTabVisible(f.PageControlKXTERM->indexOf(sheet))) << sheet->objectName().toStdString();
  EXPECT_FALSE(f.PageControlKXTERM->isTabVisible(f.PageControlKXTERM->indexOf(f.SheetCredit)));
  // Phones T1..T8 on the page are the file's "T0".."T7".
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber0")->text(), "T1");
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber7")->text(), "T8");
  // Phone rows lie 23 pixels apart.
  EXPECT_EQ(Find<QLineEdit>(f, "EditPhoneNumber0")->y() + 23, Find<QLineEdit>(f, "EditPhoneNumber1")->y());
  EXPECT_EQ(f.EditPIN->maxLength(), 8);
  // A letter in a PIN refuses it whole (never "1234" from "12ab34"); digits only are taken.
  const std::string pin = term.Settings.PIN->GetBytes();
  Type(f.EditPIN, "12ab34");
  EXPECT_EQ(term.Settings.PIN->GetBytes(), pin);
  // Refused text turns red in the edit instead of being silently replaced.
  EXPECT_EQ(f.EditPIN->palette().color(QPalette::Text), QColor(Qt::red));
  Type(f.EditPIN, "1234");
  EXPECT_EQ(term.Settings.PIN->GetBytes(), "1234");
  // The always-international choice only at the advanced levels (no options dialog here).
  EXPECT_FALSE(f.CheckAlwaysInterNumber->isVisible());
  f.CheckPINAuth->click();
  term.Owner.SettingsRoot()->RequestAccept();
  // The box is bit 7 of the options, and the exact value shows that no other bit is set.
  EXPECT_EQ(term.Settings.OptionsB.Byte->GetValue(), 0x80);
}

TEST_F(Term30FrameTest, TheScrollBarShowsEightOfTheThirtyTwoInputs)
{
  TFrameKXTERM& f = Built();
  EXPECT_FALSE(f.SBarDigIn->isHidden());
  // These pointers stay good while scrolling: the eight rows are the same widgets throughout, and
  // only the input each one is bound to changes.
  QLineEdit* row0 = Find<QLineEdit>(f, "EditDinName0");
  QLabel* label0 = Find<QLabel>(f, "LabelDin0");
  EXPECT_EQ(label0->text(), "1");
  Type(row0, "Door");
  EXPECT_EQ(term.Inputs[0].Name->GetBytes(), "Door");

  // 24 is the last position, 32 inputs less 8 rows. Row r shows input 24 + r + 1, so row 0 is
  // captioned 25 and row 7 is captioned 32.
  f.SBarDigIn->setValue(24);
  EXPECT_EQ(label0->text(), "25");
  EXPECT_EQ(Find<QLabel>(f, "LabelDin7")->text(), "32");
  // "Door" belongs to input 1; the row now shows input 25, which has no name yet.
  EXPECT_EQ(row0->text(), "");
  Type(row0, "Gate");
  EXPECT_EQ(term.Inputs[24].Name->GetBytes(), "Gate");
  // Typing in the same edit must not reach the input that was in this row before.
  EXPECT_EQ(term.Inputs[0].Name->GetBytes(), "Door");
  Find<QCheckBox>(f, "CheckDinCpl7")->click();
  term.Owner.SettingsRoot()->RequestAccept();
  // Row 7 at position 24 is index 31: byte 31 / 8 = 3, bit 31 % 8 = 7, hence 0x80 in Bytes[3].
  EXPECT_EQ(term.DinInvert.Bytes[3].Byte->GetValue(), 0x80);
  // The tooltip is renumbered with the row, too.
  EXPECT_EQ(Find<QCheckBox>(f, "CheckDinCpl7")->toolTip(), QString::fromUtf8("Negovat dig. vstup 32"));

  // Back at the top, the rows show the first inputs again; the detached ones kept their values.
  f.SBarDigIn->setValue(0);
  EXPECT_EQ(label0->text(), "1");
  EXPECT_EQ(row0->text(), "Door");
  // The row is back on input 8, whose invert bit was never set; the tick belonged to input 32.
  EXPECT_FALSE(Find<QCheckBox>(f, "CheckDinCpl7")->isChecked());
  EXPECT_EQ(term.Inputs[24].Name->GetBytes(), "Gate");
}

TEST_F(Term30FrameTest, FiveOutputRowsAndNineAnalogRowsOnTheirScales)
{
  TFrameKXTERM& f = Built();
  // The output rows count from 1: the fifth exists and a sixth is not created.
  EXPECT_NE(f.findChild<QLineEdit*>("EditDoutName5"), nullptr);
  EXPECT_EQ(f.findChild<QLineEdit*>("EditDoutName6"), nullptr);
  Type(Find<QLineEdit>(f, "EditDoutImpLen5"), "2.5");
  // The length is held in tenths, so "2.5" is stored as 25, in the fifth output.
  EXPECT_EQ(term.Outputs[4].PulseLength->GetValue(), 25);

  // The nine analog rows all fit, so their scroll bar stays hidden.
  EXPECT_TRUE(f.SBarAnaIn->isHidden());
  EXPECT_EQ(Find<QLabel>(f, "LabelAin9")->text(), "9");
  EXPECT_EQ(Find<QLineEdit>(f, "EditAinName1")->y() + 23, Find<QLineEdit>(f, "EditAinName2")->y());
  // Input 9 shows 0 to 200 degrees; a new configuration's level L/M is -1, the middle of the range.
  EXPECT_EQ(Find<QLineEdit>(f, "EditAinLMLevel9")->text(), QString::fromUtf8("100 °C"));
  // Typed without a unit; the edit adds it when it shows the accepted value again.
  Type(Find<QLineEdit>(f, "EditAinMHLevel9"), "100");
  EXPECT_EQ(Find<QLineEdit>(f, "EditAinMHLevel9")->text(), QString::fromUtf8("100 °C"));
  // 100 of 200 degrees is the middle, so the signed word is about 0. The cast makes a stored
  // 0xFFFF count as -1, and the tolerance of 1 allows for rounding.
  EXPECT_NEAR(int16_t(term.AnalogInputs[8].WordLevelMH->GetValue()), 0, 1);
  ASSERT_NE(Find<QToolButton>(f, "BtnAinDetail1"), nullptr);
}

// The options dialog's user level as the model sees it.
class Term30LevelOptions : public IOptionsDialog {
public:
  bool ReadCheckChecked() override { return false; }
  bool UserLevelVisible() override { return true; }
  int UserLevelIndex() override { return index; }
  bool WriteFullChecked() override { return false; }
  bool WriteFullVisible() override { return false; }
  bool SpoilCrcChecked() override { return false; }
  bool SpoilCrcVisible() override { return false; }
  // Read anew at each call, so a test changes the level by setting this and then telling the
  // module.
  int index = 1;
};

TEST_F(Term30FrameTest, TheAlwaysInternationalChoiceShowsAboveTheBasicLevel)
{
  Term30LevelOptions options;
  // A copy of the current services with only the options replaced, so the rest of the model works
  // as before.
  ModelServices services = GetModelServices();
  services.options = &options;
  // Installed before the frame is built, so that it already finds level 1 when it first decides
  // what to show.
  const ModelServices before = SetModelServices(services);
  TFrameKXTERM& f = Built();
  // isVisible() is true only for a widget whose page is the current one, so the Numbers page has
  // to be in front for the checks below to mean anything.
  f.PageControlKXTERM->setCurrentWidget(f.SheetNumbers);
  EXPECT_TRUE(f.CheckAlwaysInterNumber->isVisible());
  options.index = 0;
  // The changed index has no effect by itself; the module has to be told to look at the options
  // again.
  term.OptionsChanged();
  EXPECT_FALSE(f.CheckAlwaysInterNumber->isVisible());
  options.index = 2;
  term.OptionsChanged();
  EXPECT_TRUE(f.CheckAlwaysInterNumber->isVisible());
  // The services point to the local options object, so the old ones must be back before it goes
  // out of scope; the fixture's teardown runs later still.
  SetModelServices(before);
}

// Builds the same configuration twice, without and with a frame, and compares the bytes: binding
// the widgets must not alter a default value.
TEST_F(Term30FrameTest, TheFrameChangesNoByteOfTheNewImage)
{
  std::vector<uint8_t> withoutFrame;
  {
    VUniModule bare{nullptr, ControllerServices{}, {}};
    // No frame factory is passed here; type, version and descriptor folder are the same as in
    // Built(), so the frame is the only difference.
    Term alone{bare, 1, 0};
    alone.DescriptorFolders = {"/nonexistent/kx-descriptors"};
    ASSERT_EQ(alone.Match(Term::Type, "", 1, 0, true), kScoreExact);
    VConfigByteArray& image = bare.GetImage();
    ASSERT_TRUE(image.LayoutSettings(true, false));
    for (int a = 0; a < image.GetUsedLength(); ++a) withoutFrame.push_back(image.GetShowingByte(a));
    // This module is not the fixture's, so it is torn down here, before its controller goes out of
    // scope.
    alone.Teardown();
  }
  Built();
  EXPECT_EQ(Image(), withoutFrame);
}

TEST_F(Term30FrameTest, TheTeardownFreesTheFrameAndHandsBackThePrefix)
{
  Built();
  QPointer<QObject> frame = term.Frame();
  // Counted with the frame up, so the teardown has to lower it by exactly one, the frame's own
  // binding.
  const size_t prefixBindings = uni.InternationalPrefix()->Dependants().size();
  term.Teardown();
  // The fixture's destructor must not tear down a second time.
  built = false;
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKXTERM::CurrentFrameKXTERM, nullptr);
  EXPECT_EQ(uni.InternationalPrefix()->Dependants().size(), prefixBindings - 1);
}

// ---------------------------------------------------------------------------------------------
// The main window

// No caption of the frame keeps its Czech text in English or Swedish. With KX_SCREENSHOT_DIR set,
// every page in each language goes there as PNG.
TEST(Term30MainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  // Checks that the frame exists and sits in the main form, then takes the pictures if a folder
  // was given. A failed ASSERT leaves only this lambda.
  auto screenshots = [&](const char* language) {
    TFrameKXTERM* f = TFrameKXTERM::CurrentFrameKXTERM;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetNumbers, f->SheetDIns, f->SheetDOuts, f->SheetAIns, f->SheetMsg}) {
      f->PageControlKXTERM->setCurrentWidget(page);
      // The form is given time to settle after the page change, before it is grabbed.
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/KXTERM_" + language + "_" + page->objectName() + ".png"));
    }
    f->PageControlKXTERM->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(Term::Type, 0x0100);
  kxtest::SettleProgram(form);
  screenshots("cs");
  // Taken while the frame shows Czech; the captions in the other languages are matched against
  // these.
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    screenshots(code);
    // Each language starts from Czech again, so a caption missed in one switch cannot be hidden by
    // the previous language.
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

} // namespace
