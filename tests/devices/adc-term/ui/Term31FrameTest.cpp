// The terminals' frame: what the type and the major show, the rows and their bindings, the event
// binder under its scroll bar, and the frame in the main window in every language.
#include "controller/VUniModule.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/adc-term/ui/Term31FrameLink.h"
#include "devices/adc-term/ui/TFrameKXTERMs.h"
#include "support/CutTexts.h"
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
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>

namespace {

using Kxterm = VPluggedMemoryMap31__D3__82;

// Takes type and major for each build, since the one module class serves several terminals. The
// controller and services are declared before the module built from them.
class Term31FrameTest : public ::testing::Test {
protected:
  ~Term31FrameTest() override
  {
    // The module's own BuiltType replaces a flag in the fixture: a module that was not built is
    // not torn down.
    if (module.BuiltType) module.Teardown();
  }
  TFrameKXTERMs& Built(uint32_t type, int major)
  {
    // Any positive score will do here, as the tests are about the frame that the match creates.
    EXPECT_GT(module.Match(type, "", uint8_t(major), 0, true), 0);
    auto* frame = qobject_cast<TFrameKXTERMs*>(module.Frame());
    frame->show();
    return *frame;
  }
  // Takes a QString so that names with row numbers can be put together by the caller. A miss is
  // reported and null returned.
  template <class W> static W* Find(QObject& frame, const QString& name)
  {
    auto* w = frame.findChild<W*>(name);
    EXPECT_NE(w, nullptr) << name.toStdString();
    return w;
  }
  static bool TabShown(TFrameKXTERMs& f, QWidget* sheet)
  {
    // Asks about the tab itself, so the answer does not depend on which page is current.
    return f.PageControlKXTERMs->isTabVisible(f.PageControlKXTERMs->indexOf(sheet));
  }

  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  AppServices services;
  VUniModule uni{nullptr, ControllerServices{}, {}};
  Kxterm module{uni, 1, 0, MakeFrameKXTERMsFactory(services)};
};

TEST_F(Term31FrameTest, Major1ShowsTheEventsToColumnAndNoEventPage)
{
  TFrameKXTERMs& f = Built(Kxterm::Type31, 1);
  EXPECT_EQ(TFrameKXTERMs::CurrentFrameKXTERMs, &f);
  EXPECT_TRUE(TabShown(f, f.SheetGeneral));
  EXPECT_TRUE(TabShown(f, f.SheetNumbers));
  EXPECT_TRUE(TabShown(f, f.SheetMsg));
  EXPECT_FALSE(TabShown(f, f.SheetDOuts));
  EXPECT_FALSE(TabShown(f, f.SheetSendEvents));
  // Major 1 has no event page and picks the phones for events in a column beside the numbers
  // instead.
  EXPECT_FALSE(f.LabelTelSend->isHidden());
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber0")->text(), "T1");
  EXPECT_EQ(Find<QLabel>(f, "LabelPhoneNumber7")->text(), "T8");
  // Phone rows lie 23 pixels apart.
  EXPECT_EQ(Find<QLineEdit>(f, "EditPhoneNumber0")->y() + 23, Find<QLineEdit>(f, "EditPhoneNumber1")->y());
  EXPECT_FALSE(f.ComboGprsEnable->isVisible());
  EXPECT_FALSE(f.LabelGprsApn->isVisible());

  // A number on T2, then its boxes; clearing the number clears both bits and the boxes follow.
  QLineEdit* phone = Find<QLineEdit>(f, "EditPhoneNumber1");
  phone->setText("+420602123456");
  QTest::keyClick(phone, Qt::Key_Return);
  // The number is accepted before its boxes are clicked, as they depend on it: clearing it further
  // down clears them.
  uni.SettingsRoot()->RequestAccept();
  // The boxes count from 1 and the number edits from 0, so this one goes with EditPhoneNumber1,
  // both being T2.
  QCheckBox* accept = Find<QCheckBox>(f, "CheckAcceptSMSfrom2");
  accept->click();
  Find<QCheckBox>(f, "CheckEventsTo2")->click();
  uni.SettingsRoot()->RequestAccept();
  // T2 is bit 1 in both bytes, hence 0x02.
  EXPECT_EQ(module.Settings.Accept.Byte->GetValue(), 0x02);
  EXPECT_EQ(module.Settings.Events.Byte->GetValue(), 0x02);
  EXPECT_EQ(accept->toolTip(), "Přijímat SMS z T2");
  phone->clear();
  QTest::keyClick(phone, Qt::Key_Return);
  uni.SettingsRoot()->RequestAccept();
  // Nobody clicked the boxes again: emptying the number alone cleared both bits.
  EXPECT_EQ(module.Settings.Accept.Byte->GetValue(), 0);
  EXPECT_EQ(module.Settings.Events.Byte->GetValue(), 0);
  EXPECT_FALSE(accept->isChecked());

  // The PIN takes digits only, eight at most: a letter refuses it whole, never "123456" from "12ab3456".
  QLineEdit* pin = f.EditPIN;
  EXPECT_EQ(pin->maxLength(), 8);
  // The PIN from before the attempt, which the refusal has to leave in place.
  const std::string held = module.Settings.PIN->GetBytes();
  // Typed key by key, so the length limit applies first: "12ab3456789" stops at the eight
  // characters "12ab3456", which are then refused for their letters.
  QTest::keyClicks(pin, "12ab3456789");
  QTest::keyClick(pin, Qt::Key_Return);
  uni.SettingsRoot()->RequestAccept();
  EXPECT_EQ(module.Settings.PIN->GetBytes(), held);
  // Emptied first, because refused text left in the edit would already use up its eight
  // characters.
  pin->clear();
  QTest::keyClicks(pin, "123456789");
  QTest::keyClick(pin, Qt::Key_Return);
  uni.SettingsRoot()->RequestAccept();
  // The ninth digit does not get into the edit.
  EXPECT_EQ(module.Settings.PIN->GetBytes(), "12345678");
}

TEST_F(Term31FrameTest, The33D382ShowsTheGprsControlsAndItsEvents)
{
  TFrameKXTERMs& f = Built(Kxterm::Type33, 3);
  EXPECT_TRUE(TabShown(f, f.SheetSendEvents));
  EXPECT_TRUE(f.LabelTelSend->isHidden());
  // With an event page the boxes beside the numbers are not created at all, not just hidden.
  EXPECT_EQ(f.findChild<QCheckBox*>("CheckEventsTo1"), nullptr);
  // The list type is spelled out because the pointers are of different widget classes and a plain
  // braced list could not be deduced.
  for (QWidget* w : std::initializer_list<QWidget*>{f.ComboGprsEnable, f.EditGprsApn, f.LabelGprsEnable, f.LabelGprsApn})
    EXPECT_TRUE(w->isVisible()) << w->objectName().toStdString();
  // The access point is editable only in the GPRS mode.
  EXPECT_FALSE(f.EditGprsApn->isEnabled());
  // The second choice turns the GPRS mode on, which is bit 0 of the options; the edit becomes
  // usable once this is accepted.
  f.ComboGprsEnable->setCurrentIndex(1);
  uni.SettingsRoot()->RequestAccept();
  EXPECT_TRUE(module.Settings.OptionsA.Bit(0)->GetValue());
  EXPECT_TRUE(f.EditGprsApn->isEnabled());
  // Five output rows on the hidden page.
  EXPECT_NE(f.findChild<QLineEdit*>("EditDoutName5"), nullptr);
  EXPECT_EQ(f.findChild<QLineEdit*>("EditDoutName6"), nullptr);
}

TEST_F(Term31FrameTest, TheEventBinderShowsEventsPToPPlus7)
{
  TFrameKXTERMs& f = Built(Kxterm::Type31, 2);
  EXPECT_TRUE(TabShown(f, f.SheetSendEvents));
  // Brought to the front because the isVisible() checks below are true only on the current page.
  f.PageControlKXTERMs->setCurrentWidget(f.SheetSendEvents);
  QScrollBar* bar = f.SBarSendEvents;
  EXPECT_TRUE(bar->isVisible());
  // With 27 events and 8 rows the last position is 19, where the rows show the events at 19 to 26.
  EXPECT_EQ(bar->maximum(), 27 - 8);
  EXPECT_EQ(bar->pageStep(), 1);
  // Gives indices into Events in the order shown, so a row is looked up in two steps: position to
  // index, index to event.
  const std::vector<int> shown = module.ShownEvents();
  ASSERT_EQ(shown.size(), 27u);
  // The top, a place in between, and the very end.
  for (int p : {0, 7, 19}) {
    bar->setValue(p);
    for (int r = 0; r < 8; ++r) {
      const TTerminalEvent& e = module.Events[size_t(shown[size_t(p + r)])];
      // The code is shown as two upper-case hex digits with a leading zero where needed: 0x0a
      // would read "0A".
      EXPECT_EQ(Find<QLabel>(f, QStringLiteral("LabelSEvtId%1").arg(r))->text(),
                QStringLiteral("%1").arg(e.code, 2, 16, QLatin1Char('0')).toUpper())
          << p << " " << r;
      EXPECT_EQ(Find<QLineEdit>(f, QStringLiteral("EditSEvtComm%1").arg(r))->text().toStdString(), e.text);
    }
  }
  EXPECT_TRUE(Find<QLineEdit>(f, "EditSEvtComm0")->isReadOnly());
  // A box belongs to the event in its row: it follows the event when the rows scroll.
  bar->setValue(0);
  QCheckBox* t3 = Find<QCheckBox>(f, "CheckSEvt0T3");
  // The phone boxes in a row are a fixed distance apart, taken from the frame's own constant.
  EXPECT_EQ(Find<QCheckBox>(f, "CheckSEvt0T2")->x() + TFrameKXTERMs::kEventPhonePitch, t3->x());
  t3->click();
  uni.SettingsRoot()->RequestAccept();
  // The top row at position 0 is the event at index 0x20, and T3 is bit 2, hence 0x04.
  EXPECT_EQ(module.Events[0x20].sendTo.Byte->GetValue(), 0x04);
  bar->setValue(1);
  // The same box now stands for the second event, which is not sent to T3; a tick left over here
  // would be shown for the wrong event.
  EXPECT_FALSE(t3->isChecked());
  EXPECT_TRUE(Find<QCheckBox>(f, "CheckSEvt7T3")->isVisible());
  bar->setValue(0);
  // The tick comes back from the setting of the first event.
  EXPECT_TRUE(t3->isChecked());
}

TEST_F(Term31FrameTest, TheTeardownFreesTheFrameAndHandsBackThePrefix)
{
  Built(Kxterm::Type32, 2);
  QPointer<QObject> frame = module.Frame();
  // Counted with the frame up, so exactly one binding, the frame's, has to go.
  const size_t prefixBindings = uni.InternationalPrefix()->Dependants().size();
  module.Teardown();
  EXPECT_TRUE(frame.isNull());
  EXPECT_EQ(TFrameKXTERMs::CurrentFrameKXTERMs, nullptr);
  EXPECT_EQ(module.Frame(), nullptr);
  // No flag needs clearing afterwards: the destructor asks the module itself whether it is still
  // built.
  EXPECT_EQ(uni.InternationalPrefix()->Dependants().size(), prefixBindings - 1);
}

// ---------------------------------------------------------------------------------------------
// The main window

struct Term31LanguageCase {
  // Used at the start of the picture files' names, to keep the cases apart in one folder.
  const char* name;
  uint32_t type;
  uint16_t version;
};

class Term31MainWindow : public ::testing::TestWithParam<Term31LanguageCase> {};

// The event page's captions and every event's text fit, the rows scrolled through.
std::vector<std::string> CutEventTexts(TFrameKXTERMs& f)
{
  std::vector<std::string> out;
  // A terminal without the event page has no rows to measure. The bar also counts as invisible
  // while another page is in front, so the caller has to select the event page first.
  if (!f.SBarSendEvents->isVisible()) return out;
  // The maximum is itself a valid position, so it is included; otherwise the last event would
  // never be measured.
  for (int p = 0; p <= f.SBarSendEvents->maximum(); ++p) {
    f.SBarSendEvents->setValue(p);
    for (const std::string& cut : kxtest::CutTexts(*f.SheetSendEvents))
      if (std::find(out.begin(), out.end(), cut) == out.end()) out.push_back(cut);
  }
  // Leaves the rows at the top for whatever comes next.
  f.SBarSendEvents->setValue(0);
  return out;
}

// No caption of the frame keeps its Czech text in English or Swedish, and the event texts fit. With
// KX_SCREENSHOT_DIR set, every page in each language goes there as PNG.
TEST_P(Term31MainWindow, TheFrameFollowsTheLanguage)
{
  kxtest::ProgramWindow program;
  TFormMain& form = program.form;
  ASSERT_TRUE(kxtest::RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  const Term31LanguageCase c = GetParam();
  auto screenshots = [&](const char* language) {
    TFrameKXTERMs* f = TFrameKXTERMs::CurrentFrameKXTERMs;
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->parentWidget(), &form);
    if (shots.isEmpty()) return;
    for (QWidget* page : {f->SheetGeneral, f->SheetNumbers, f->SheetMsg, f->SheetDOuts, f->SheetSendEvents}) {
      const int tab = f->PageControlKXTERMs->indexOf(page);
      // Which pages have a tab depends on the type and version.
      if (!f->PageControlKXTERMs->isTabVisible(tab)) continue;
      f->PageControlKXTERMs->setCurrentIndex(tab);
      kxtest::SettleProgram(form);
      EXPECT_TRUE(form.grab().toImage().save(shots + "/" + c.name + "_" + language + "_" + page->objectName() + ".png"));
    }
    // The outputs' page is never shown as a tab; its picture is the page alone.
    f->SheetDOuts->resize(f->SheetGeneral->size());
    EXPECT_TRUE(f->SheetDOuts->grab().toImage().save(shots + "/" + c.name + "_" + language + "_SheetDOuts.png"));
    f->PageControlKXTERMs->setCurrentWidget(f->SheetGeneral);
  };
  kxtest::ChooseProgramLanguage(form, "Čeština");
  form.GetController()->NewConfigurationClick(c.type, c.version);
  kxtest::SettleProgram(form);
  screenshots("cs");
  const auto czech = kxtest::Captions();
  TFrameKXTERMs* f = TFrameKXTERMs::CurrentFrameKXTERMs;
  ASSERT_NE(f, nullptr);
  // Without this the scroll bar would not be visible and CutEventTexts would return at once with
  // nothing measured.
  f->PageControlKXTERMs->setCurrentWidget(f->SheetSendEvents);
  EXPECT_EQ(CutEventTexts(*f), std::vector<std::string>{});
  for (const auto& [language, code] : {std::pair{"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, language);
    const auto translations = kxtest::Translations(czech, kxtest::Captions());
    EXPECT_EQ(kxtest::ShowingCzech(translations, kxtest::Captions()), std::vector<std::string>{}) << language;
    // Needed in each language again, because taking the pictures ended on the General page.
    f->PageControlKXTERMs->setCurrentWidget(f->SheetSendEvents);
    EXPECT_EQ(CutEventTexts(*f), std::vector<std::string>{}) << language;
    screenshots(code);
    kxtest::ChooseProgramLanguage(form, "Čeština");
  }
}

// One type in two versions, with and without the event page, and one case for each of the other
// two types.
INSTANTIATE_TEST_SUITE_P(Frames, Term31MainWindow,
                         ::testing::Values(Term31LanguageCase{"KXTERM1", Kxterm::Type31, 0x0107},
                                           Term31LanguageCase{"KXTERM3", Kxterm::Type31, 0x0300},
                                           Term31LanguageCase{"KXTERM_QIL", Kxterm::Type32, 0x0200},
                                           Term31LanguageCase{"KXTERM_WUJ", Kxterm::Type33, 0x0300}));

} // namespace
