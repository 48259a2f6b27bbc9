// The older-layout frames: the terminal docking of the frame base, the rows and bindings of the
// 01-DA and 03-D3-02 pages, and both frames in the main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"
#include "devices/legacy/ui/OlderFrameLink.h"
#include "devices/legacy/ui/TFrameKX2.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "protocol/ui/TFormMonitoring.h"
#include "support/FakeClock.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"
#include "widgets/ui/VZelTerminal.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPalette>
#include <QTest>
#include <gtest/gtest.h>

namespace {

using KX2 = VPluggedMemoryMap01DA0_123_01;
using KX4 = VPluggedMemoryMap03__D3__02;

// ---------------------------------------------------------------------------------------------
// Docking

struct OlderDocking : ::testing::Test {
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  VZelTerminal terminal;
  TFormMonitoring monitoring;
  PageFrameWindows Windows() { return {&terminal, &monitoring}; }
};

TEST_F(OlderDocking, AFrameBuiltWhileTheTerminalFloatsGetsNoTab)
{
  terminal.SetDocked(false);
  TFrameKX2 frame(nullptr, Windows());
  EXPECT_EQ(TFrameKX2::CurrentFrameKX2, &frame);
  EXPECT_EQ(frame.PageControlKX2->count(), 4);
  EXPECT_TRUE(terminal.Form()->isWindow());
}

TEST_F(OlderDocking, TheDockedTerminalIsTheLastActiveTabWithImageFive)
{
  terminal.SetDocked(true);
  auto frame = std::make_unique<TFrameKX4>(nullptr, Windows());
  TDevicePageControl* pages = frame->PageControlKX4;
  EXPECT_EQ(pages->objectName(), "PageControlKX4");
  ASSERT_EQ(pages->count(), 5);
  const int last = pages->count() - 1;
  EXPECT_EQ(pages->widget(last), terminal.Form()->parentWidget());
  EXPECT_EQ(pages->ImageIndex(last), DevicePageFrame::kTerminalImage);
  EXPECT_EQ(pages->currentIndex(), last);

  // Any other control dropped on the pages is left where it lands.
  QWidget other;
  pages->insertTab(0, &other, "other");
  EXPECT_EQ(pages->indexOf(&other), 0);
  EXPECT_EQ(pages->ImageIndex(0), -1);
  pages->removeTab(0);
  other.setParent(nullptr);

  // The teardown while docked: the terminal floats on, alive and usable.
  frame.reset();
  EXPECT_EQ(TFrameKX4::CurrentFrameKX4, nullptr);
  EXPECT_EQ(terminal.ParentPageControl(), nullptr);
  ASSERT_NE(terminal.Form(), nullptr);
  EXPECT_TRUE(terminal.Form()->isWindow());
  terminal.Form()->show();
  EXPECT_TRUE(terminal.Form()->isVisible());
}

// ---------------------------------------------------------------------------------------------
// Rows and bindings

class OlderFrameTest : public ::testing::Test {
protected:
  // The two modules share the controller: only the one built is torn down.
  ~OlderFrameTest() override
  {
    if (built) built->Teardown();
  }
  template <class F> F& Built(VOlderLayoutMap& module, uint32_t type, int major, int minor)
  {
    built = &module;
    EXPECT_EQ(module.Match(type, "", uint8_t(major), uint8_t(minor), true), kScoreExact);
    auto* frame = qobject_cast<F*>(module.Frame());
    frame->show();
    return *frame;
  }
  template <class W> static W* Find(QObject& frame, const char* name)
  {
    auto* w = frame.findChild<W*>(QString::fromLatin1(name));
    EXPECT_NE(w, nullptr) << name;
    return w;
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  KX2 kx2{uni, 1, 0, MakeFrameKX2Factory(services)};
  KX4 kx4{uni, 1, 0, MakeFrameKX4Factory(services)};
  VOlderLayoutMap* built = nullptr;
};

TEST_F(OlderFrameTest, The01DARowsCountFromZeroOnScreenAndBindTheirBits)
{
  TFrameKX2& f = Built<TFrameKX2>(kx2, KX2::Type02, 2, 0);
  for (QWidget* sheet : {f.SheetGeneral, f.SheetNumbers, f.SheetDIns, f.SheetDOuts})
    EXPECT_TRUE(f.PageControlKX2->isTabVisible(f.PageControlKX2->indexOf(sheet)));
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber0")->text(), "T0");
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber7")->text(), "T7");
  EXPECT_EQ(Find<QLabel>(f, "LabelDin0")->text(), "0");
  EXPECT_EQ(Find<QLineEdit>(f, "EditPhonePrefix3")->maxLength(), 99);
  EXPECT_NE(f.findChild<QLineEdit*>("EditDoutPulse7"), nullptr);
  QLineEdit* phone = Find<QLineEdit>(f, "EditPhoneNumber1");
  EXPECT_EQ(Find<QLineEdit>(f, "EditPhoneNumber0")->y() + 23, phone->y());
  // Rows 23 pixels apart; the hint names the row as the screen does.
  EXPECT_EQ(Find<QCheckBox>(f, "CheckDigInCpl4")->toolTip(), "Negovat dig. vstup 4");

  // A number on T1, then its accept and events boxes; the all box goes grey.
  phone->setText("+420602123456");
  QTest::keyClick(phone, Qt::Key_Return);
  kx2.Owner.SettingsRoot()->RequestAccept();
  QCheckBox* accept = Find<QCheckBox>(f, "CheckAcceptSMSfrom1");
  accept->click();
  Find<QCheckBox>(f, "CheckEventsTo1")->click();
  kx2.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx2.Settings.Accept.Byte->GetValue(), 0x02);
  EXPECT_EQ(f.CheckTelAcceptSMSAll->checkState(), Qt::PartiallyChecked);
  // Clearing the number clears both bits and their boxes follow.
  phone->clear();
  QTest::keyClick(phone, Qt::Key_Return);
  kx2.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx2.Settings.Accept.Byte->GetValue(), 0);
  EXPECT_EQ(kx2.Settings.Events.Byte->GetValue(), 0);
  EXPECT_FALSE(accept->isChecked());
  EXPECT_EQ(f.CheckTelAcceptSMSAll->checkState(), Qt::Unchecked);

  // The "all" box of the negations sets the whole byte.
  f.CheckDinCplAll->click();
  kx2.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx2.Settings.DinNegate.Byte->GetValue(), 0xFF);
  EXPECT_TRUE(Find<QCheckBox>(f, "CheckDigInCpl7")->isChecked());
  // The always-international choice only at the advanced levels (no options dialog here).
  EXPECT_FALSE(f.CheckAlwaysInterNumber->isVisible());
}

// A number typed as people write it is stored whole; one that cannot be coded is never stored (not
// even its first part): it stays typed, red and pending, and the old number holds.
struct TypedPhoneCase {
  const char* typed;
  const char* stored;  // null: refused
};

class OlderTypedPhone : public OlderFrameTest, public ::testing::WithParamInterface<TypedPhoneCase> {};

TEST_P(OlderTypedPhone, IsStoredWholeOrStaysRedAndPending)
{
  const TypedPhoneCase& c = GetParam();
  TFrameKX2& f = Built<TFrameKX2>(kx2, KX2::Type02, 2, 0);
  QLineEdit* phone = Find<QLineEdit>(f, "EditPhoneNumber1");
  VSettingVarByteArray& number = *kx2.Settings.Phones[1].Number;
  phone->setText("+420602123456");
  QTest::keyClick(phone, Qt::Key_Return);
  const std::string before = number.GetBytes();
  bool error = true;
  ASSERT_EQ(before, TelNumPduTextToBytes("+420602123456", error));
  phone->clear();
  QTest::keyClicks(phone, c.typed);
  QTest::keyClick(phone, Qt::Key_Return);
  kx2.Owner.SettingsRoot()->RequestAccept();
  if (c.stored) {
    EXPECT_EQ(number.GetBytes(), TelNumPduTextToBytes(c.stored, error)) << c.typed;
    EXPECT_FALSE(error);
    EXPECT_EQ(phone->text().toStdString(), c.stored);
    EXPECT_NE(phone->palette().color(QPalette::Text), QColor(Qt::red));
    return;
  }
  EXPECT_EQ(number.GetBytes(), before) << c.typed;
  EXPECT_EQ(phone->text().toStdString(), c.typed);
  EXPECT_EQ(phone->palette().color(QPalette::Text), QColor(Qt::red));
}

INSTANTIATE_TEST_SUITE_P(Table, OlderTypedPhone,
                         ::testing::Values(TypedPhoneCase{"+420 777-111 222", "+420777111222"},
                                           TypedPhoneCase{" 00420777111444 ", "+420777111444"},
                                           // "*" or "#" after a digit begins an extension: no number to call
                                           TypedPhoneCase{"12 *34#", nullptr},
                                           TypedPhoneCase{"+39 (0)6 1234 5678", "+390612345678"},
                                           TypedPhoneCase{"*100#", nullptr},
                                           TypedPhoneCase{"+4207770001112223334445556", nullptr},
                                           TypedPhoneCase{"777 abc", nullptr}));

TEST_F(OlderFrameTest, The03D302RowsCountFromOne)
{
  TFrameKX4& f = Built<TFrameKX4>(kx4, KX4::Type, 1, 5);
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber0")->text(), "T1");
  EXPECT_EQ(Find<QLabel>(f, "LabelDin0")->text(), "1");
  EXPECT_NE(f.findChild<QLineEdit*>("EditDinStateL8"), nullptr);
  EXPECT_EQ(f.findChild<QLineEdit*>("EditDinStateL0"), nullptr);
  EXPECT_EQ(Find<QLabel>(f, "LabelDout8")->text(), "8");
  EXPECT_EQ(f.findChild<QLineEdit*>("EditDoutPulse1"), nullptr);
  EXPECT_EQ(f.findChild<QLineEdit*>("EditPhonePrefix0"), nullptr);
  EXPECT_EQ(f.RBtnSMSTriesFull, nullptr);
  QLineEdit* name = Find<QLineEdit>(f, "EditStationName");
  EXPECT_EQ(name->maxLength(), 100);
  name->setText("KX4 pump");
  QTest::keyClick(name, Qt::Key_Return);
  kx4.Owner.SettingsRoot()->RequestAccept();
  EXPECT_EQ(kx4.Settings.StationName->GetBytes(), "KX4 pump");
  EXPECT_EQ(kx4.DefaultFileName(), "KX4 pump");
}

TEST_F(OlderFrameTest, TheTeardownFreesTheFrameAndHandsBackThePrefix)
{
  Built<TFrameKX2>(kx2, KX2::Type01, 1, 8);
  QPointer<QObject> frame = kx2.Frame();
  const size_t prefixBindings = uni.InternationalPrefix()->Dependants().size();
  kx2.Teardown();
  built = nullptr;
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKX2::CurrentFrameKX2, nullptr);
  EXPECT_EQ(kx2.Frame(), nullptr);
  EXPECT_EQ(uni.InternationalPrefix()->Dependants().size(), prefixBindings - 1);
}

// ---------------------------------------------------------------------------------------------
// The main window

struct OlderLanguageCase {
  const char* name;
  uint32_t type;
  uint16_t version;
};

class OlderMainWindow : public ::testing::TestWithParam<OlderLanguageCase> {};

// No caption of the frame keeps its Czech text in English or Swedish. With KX_SCREENSHOT_DIR set,
// every page in each language goes there as PNG.
TEST_P(OlderMainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  const OlderLanguageCase c = GetParam();
  auto screenshots = [&](const char* language) {
    TOlderPageFrame* f = TFrameKX2::CurrentFrameKX2 ? static_cast<TOlderPageFrame*>(TFrameKX2::CurrentFrameKX2)
                                                    : TFrameKX4::CurrentFrameKX4;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetNumbers, f->SheetDIns, f->SheetDOuts}) {
      f->Pages->setCurrentWidget(page);
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/" + c.name + "_" + language + "_" + page->objectName() + ".png"));
    }
    f->Pages->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(c.type, c.version);
  kxtest::SettleProgram(form);
  screenshots("cs");
  const auto czech = kxtest::Captions();
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // The "all" boxes are made by the frame, yet their hints follow the language too.
    auto* all = form.findChild<QCheckBox*>("CheckDinLHAll");
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->toolTip(), QString::fromUtf8(code == std::string("en") ? "All inputs on L->H" : "Alla ingångar vid L->H"));
    screenshots(code);
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

INSTANTIATE_TEST_SUITE_P(Frames, OlderMainWindow,
                         ::testing::Values(OlderLanguageCase{"KX2", KX2::Type01, 0x0108},
                                           OlderLanguageCase{"KX4", KX4::Type, 0x0105}));

} // namespace
