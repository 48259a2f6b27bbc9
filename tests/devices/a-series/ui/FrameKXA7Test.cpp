/*
 * Checks the device page frame on its own, without a module behind it: how its row lists bind
 * items to rows, how rows are cloned from templates, how the terminal and live-values windows dock
 * as tabs, and whether its captions have stored texts. The row tests stand in for the module by
 * hooking the lists' Attach and Detach callbacks, which write into a Bound record that the checks
 * then read. Rows have to be made before a list is configured, and the hooks set before that too,
 * since configuring already binds the first page. The docking tests share one terminal and one
 * monitoring window, which outlive the frame they dock in.
 */
#include "devices/a-series/ui/TFrameKXA7.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/TIACheckControl.h"
#include "support/FakeClock.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "platform/ui/TabPages.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSlider>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <map>
#include <set>

namespace {

// What the rows of a list are bound to after the last scroll: row -> item, and the detached items.
struct Bound {
  // Holds the current binding only. A row hidden by a short list has no entry, so the map's size
  // is the number of bound rows.
  std::map<int, int> rowItem;
  std::set<int> detached;
};

// Replaces both callbacks of the list with ones that record into bound, by reference, so bound has
// to stay alive for as long as the list can call them. It has to run before Configure, or the
// first bindings go unrecorded.
void Track(FrameRowList& list, Bound& bound)
{
  list.Attach = [&bound](int item, int row) {
    bound.rowItem[row] = item;
    // An item scrolled back into view no longer counts as detached, which lets a test compare the
    // detached set exactly.
    bound.detached.erase(item);
  };
  list.Detach = [&bound](int item) {
    bound.detached.insert(item);
    // Rows are dropped by the item they hold, not by number: if a row has already been given
    // another item, the late Detach of its old one leaves the new entry alone. The iterator moves
    // on through erase's return value, because erasing invalidates the one it was given.
    for (auto it = bound.rowItem.begin(); it != bound.rowItem.end();)
      it = it->second == item ? bound.rowItem.erase(it) : std::next(it);
  };
}

// Counts the rows shown on the page, taking each row's first control as the measure and expecting
// the others to agree with it. Controls() must not be empty. isVisibleTo asks about visibility
// relative to the page, so a page that is not the current tab can be counted too.
template <class Row>
int VisibleRows(const std::vector<Row>& rows, const QWidget* page)
{
  int n = 0;
  for (const Row& r : rows) {
    const auto controls = r.Controls();
    const bool shown = controls.front()->isVisibleTo(page);
    for (QWidget* c : controls) EXPECT_EQ(c->isVisibleTo(page), shown) << "a row shows only in part";
    n += shown ? 1 : 0;
  }
  return n;
}

// The counts the module gives the lists (inputs with PWW, events, outputs, analog inputs, outputs).
struct Variant {
  const char* name;
  bool expansion;
  int digitalOutputs;
  // Includes the supply input as the last item: two inputs and the supply give 3, twelve and the
  // supply give 13.
  int analogInputs;
  int analogOutputs;
};

// Builds a frame per variant in the order the lists need: rows, then hooks, then item counts, and
// the sheets last. Each test therefore starts with the first page of every list bound and
// recorded.
class FrameRowsTest : public ::testing::TestWithParam<Variant> {
protected:
  FrameRowsTest()
  {
    frame.resize(640, 360);
    frame.show();
    const Variant& v = GetParam();
    frame.MakeRows(v.expansion);
    Track(frame.DigitalInputList, din);
    Track(frame.NumberedEventList, events);
    Track(frame.DigitalOutputList, dout);
    Track(frame.AnalogInputList, ain);
    Track(frame.AnalogOutputList, aout);
    frame.DigitalInputList.Configure(9);
    frame.NumberedEventList.Configure(128);
    frame.DigitalOutputList.Configure(v.digitalOutputs);
    frame.AnalogInputList.Configure(v.analogInputs);
    frame.AnalogOutputList.Configure(v.analogOutputs);
    frame.ShowSheets(true, v.analogOutputs > 0);
  }

  TFrameKXA7 frame;
  Bound din, events, dout, ain, aout;
};

TEST_P(FrameRowsTest, RowsShowTheItemsAndHideTheRest)
{
  const Variant& v = GetParam();
  EXPECT_EQ(frame.DigitalInputRows.size(), 9u);
  EXPECT_EQ(frame.NumberedEventColumns.size(), 16u);
  EXPECT_EQ(frame.DigitalOutputRows.size(), 8u);
  EXPECT_EQ(frame.AnalogInputRows.size(), 8u);
  EXPECT_EQ(frame.AnalogOutputRows.size(), v.expansion ? 2u : 0u);

  EXPECT_EQ(VisibleRows(frame.DigitalInputRows, frame.SheetDIns), 9);
  EXPECT_EQ(VisibleRows(frame.NumberedEventColumns, frame.GroupVDins), 16);
  EXPECT_EQ(VisibleRows(frame.DigitalOutputRows, frame.SheetDOuts), v.digitalOutputs);
  // Never more than the eight rows there are: 13 inputs show 8, while 3 inputs show 3 and hide the
  // other five.
  EXPECT_EQ(VisibleRows(frame.AnalogInputRows, frame.SheetAIns), std::min(v.analogInputs, 8));
  EXPECT_EQ(VisibleRows(frame.AnalogOutputRows, frame.SheetAOuts), v.analogOutputs);

  EXPECT_EQ(dout.rowItem.size(), size_t(v.digitalOutputs));
  EXPECT_EQ(ain.rowItem.size(), size_t(std::min(v.analogInputs, 8)));
  EXPECT_EQ(events.rowItem.at(15), 15);
  // Configure also detaches items that were never bound: of 128 events the 16 columns take 0 to
  // 15, which leaves 112.
  EXPECT_EQ(events.detached.size(), 112u);

  // Only the numbered events (and on the 81 the analog inputs) have more items than rows.
  EXPECT_FALSE(frame.SBarDigIn->isVisibleTo(frame.SheetDIns));
  EXPECT_TRUE(frame.SBarVDigIn->isVisibleTo(frame.SheetAdvanced));
  EXPECT_FALSE(frame.SBarDigOut->isVisibleTo(frame.SheetDOuts));
  EXPECT_EQ(frame.SBarAnaIn->isVisibleTo(frame.SheetAIns), v.expansion);
  EXPECT_FALSE(frame.SBarAnaOut->isVisibleTo(frame.SheetAOuts));

  // The analog-output page, with the serial port of the expansion board, only on the 81.
  EXPECT_EQ(frame.PageControlKXA7->isTabVisible(frame.PageControlKXA7->indexOf(frame.SheetAOuts)), v.expansion);
  EXPECT_TRUE(frame.PageControlKXA7->isTabVisible(frame.PageControlKXA7->indexOf(frame.SheetAdvanced)));
}

INSTANTIATE_TEST_SUITE_P(A4, FrameRowsTest,
                         ::testing::Values(Variant{"A4D380", false, 4, 3, 0}, Variant{"A4D381", true, 8, 13, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// Makes the rows twice on one frame: first to check the clones' place and properties, then to show
// that a second MakeRows starts afresh from the templates as they are by then.
TEST(FrameKXA7, ClonedRowsFollowTheTemplatesAtTheRowPitch)
{
  TFrameKXA7 frame;
  frame.MakeRows(true);
  for (size_t r = 0; r < frame.DigitalInputRows.size(); ++r) {
    const DigitalInputRow& row = frame.DigitalInputRows[r];
    EXPECT_EQ(row.Name->geometry(), frame.DInTempl.Name->geometry().translated(0, int(r) * kRowPitch));
    EXPECT_EQ(row.Label->geometry(), frame.DInTempl.Label->geometry().translated(0, int(r) * kRowPitch));
    EXPECT_EQ(row.Name->parentWidget(), frame.SheetDIns);
    // The caption test finds controls by object name, so a named clone would turn up there as
    // well.
    EXPECT_TRUE(row.Name->objectName().isEmpty()) << "clones are not translated by name";
    EXPECT_EQ(row.LHSeparators[0]->text(), frame.DInTempl.LHSeparators[0]->text());
    EXPECT_EQ(row.ActLH->property("GroupIndex").toInt(), 2);
    EXPECT_TRUE(row.Ment->Text().empty());
  }
  for (size_t c = 0; c < frame.NumberedEventColumns.size(); ++c)
    EXPECT_EQ(frame.NumberedEventColumns[c].Button->geometry(),
              frame.VDInTempl.Button->geometry().translated(int(c) * kRowPitch, 0));
  // The change is made to the template between the two calls, so it can reach row 7 only if
  // MakeRows clones again.
  frame.DOutTempl.Startup->addItem("one more");
  frame.MakeRows(false);
  EXPECT_EQ(frame.DigitalOutputRows[7].Startup->count(), 4);
  EXPECT_EQ(frame.DigitalOutputRows[7].Startup->itemText(3), "one more");
  // Row 7 is the eighth row, so it lies 7 * 23 = 161 pixels below the template.
  EXPECT_EQ(frame.DigitalOutputRows[7].Startup->geometry().top(), frame.DOutTempl.Startup->geometry().top() + 7 * 23);
  EXPECT_TRUE(frame.AnalogOutputRows.empty());
  EXPECT_TRUE(frame.DInTempl.Name->isHidden());
  EXPECT_EQ(frame.AnalogInputRows[0].Name->parentWidget(), frame.SheetAIns);
}

TEST(FrameKXA7, ScrollingTheAnalogInputsToTheEndBindsTheLastEight)
{
  TFrameKXA7 frame;
  frame.resize(640, 360);
  frame.show();
  frame.MakeRows(true);
  frame.ShowSheets(true, true);
  Bound ain;
  Track(frame.AnalogInputList, ain);
  frame.AnalogInputList.Configure(13);
  EXPECT_EQ(frame.AnalogInputList.PageSize(), 8);
  // The highest item index, 13 - 1, not the highest position. With a page of 8 the list stops at
  // 12 - 8 + 1 = 5, where the last row shows item 12.
  EXPECT_EQ(frame.AnalogInputList.Maximum(), 12);
  EXPECT_FALSE(frame.LabelAinMoreUp->isVisibleTo(frame.SheetAIns));
  EXPECT_TRUE(frame.LabelAinMoreDown->isVisibleTo(frame.SheetAIns));

  frame.SBarAnaIn->setValue(frame.SBarAnaIn->maximum());
  EXPECT_EQ(frame.AnalogInputList.Position(), 5);
  for (int row = 0; row < 8; ++row) EXPECT_EQ(ain.rowItem.at(row), row + 5);
  // Items 8 to 12 were detached by Configure and have to leave the set again when the scroll binds
  // them, so only the five scrolled off the top remain.
  EXPECT_EQ(ain.detached, (std::set<int>{0, 1, 2, 3, 4}));
  EXPECT_TRUE(frame.LabelAinMoreUp->isVisibleTo(frame.SheetAIns));
  EXPECT_FALSE(frame.LabelAinMoreDown->isVisibleTo(frame.SheetAIns));

  // Scrolling the numbered events by a page shows events 16 to 31.
  Bound events;
  // The events list had no hooks until now, so it is configured after tracking to record its first
  // page before the scroll.
  Track(frame.NumberedEventList, events);
  frame.NumberedEventList.Configure(128);
  frame.SBarVDigIn->triggerAction(QAbstractSlider::SliderPageStepAdd);
  EXPECT_EQ(events.rowItem.at(0), 16);
  EXPECT_EQ(events.rowItem.at(15), 31);
  EXPECT_TRUE(events.detached.count(0));
}

TEST(FrameKXA7, ClickingTheReservedInputPictureMovesTheTrackBar)
{
  TFrameKXA7 frame;
  frame.resize(640, 360);
  platform::SetPageShown(*frame.PageControlKXA7, frame.SheetAdvanced, true);
  frame.PageControlKXA7->setCurrentWidget(frame.SheetAdvanced);
  frame.show();
  const int w = frame.VDinImage->width();
  struct Case {
    int x;
    int position;
  };
  // The picture is split into eight equal parts, and the position is the part clicked. At a width
  // of 160, x = 159 gives 7, 80 gives 4, 20 gives 1 and 19 still gives 0. Starting with 7 means
  // the 0 that follows has to come from a click and not from the initial value.
  for (const Case c : {Case{w - 1, 7}, Case{0, 0}, Case{w / 2, 4}, Case{w / 8, 1}, Case{w / 8 - 1, 0}}) {
    QTest::mouseClick(frame.VDinImage, Qt::LeftButton, {}, QPoint(c.x, 5));
    EXPECT_EQ(frame.VDinTBarReserved->value(), c.position) << "x = " << c.x;
  }
}

// The terminal and the live-values window dock as the last tabs of the frame's page control.
struct DockingFixture : ::testing::Test {
  kxtest::TempSettings settings;
  kxtest::FakeClock clock;
  VZelTerminal terminal;
  TFormMonitoring monitoring;
  // The terminal is set to docked before any frame exists, so a frame finds it in that state when
  // it is constructed.
  DockingFixture() { terminal.SetDocked(true); }
  PageFrameWindows Windows() { return {&terminal, &monitoring}; }
};

TEST_F(DockingFixture, TheTerminalDocksAsTheLastActiveTab)
{
  // Held by pointer so that the test can free the frame halfway and look at the terminal
  // afterwards.
  auto frame = std::make_unique<TFrameKXA7>(nullptr, Windows());
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, frame.get());
  TDevicePageControl* pages = frame->PageControlKXA7;
  EXPECT_EQ(terminal.ParentPageControl(), pages);
  ASSERT_TRUE(terminal.GetDocked());
  const int last = pages->count() - 1;
  // The tab's page is the parent of the terminal's form, not the form itself.
  EXPECT_EQ(pages->widget(last), terminal.Form()->parentWidget());
  EXPECT_EQ(pages->ImageIndex(last), DevicePageFrame::kTerminalImage);
  EXPECT_EQ(pages->currentIndex(), last);
  EXPECT_EQ(monitoring.DockTarget, pages);

  // Freeing the frame releases the terminal, which floats on.
  frame.reset();
  EXPECT_EQ(TFrameKXA7::CurrentFrameKXA7, nullptr);
  EXPECT_EQ(terminal.ParentPageControl(), nullptr);
  EXPECT_TRUE(terminal.Form()->isWindow());
}

TEST_F(DockingFixture, LiveValuesUndockAndDockBack)
{
  auto frame = std::make_unique<TFrameKXA7>(nullptr, Windows());
  TDevicePageControl* pages = frame->PageControlKXA7;
  frame->ShowSheets(true, false);
  frame->show();
  // The window docks itself as a tab (its own docking keeps the page shown); the frame's handler
  // makes it the last tab.
  pages->insertTab(0, &monitoring, "Live");
  // Inserted at 0 but found last: the frame reacts to the insertion and moves the tab.
  EXPECT_EQ(pages->indexOf(&monitoring), pages->count() - 1);
  EXPECT_EQ(pages->ImageIndex(pages->count() - 1), DevicePageFrame::kMonitoringImage);
  EXPECT_TRUE(monitoring.BtnUndock->isEnabled());

  // Onto the desktop: the undock button goes grey.
  monitoring.BtnUndockClick();
  EXPECT_EQ(pages->indexOf(&monitoring), -1);
  EXPECT_TRUE(monitoring.isWindow());
  EXPECT_FALSE(monitoring.BtnUndock->isEnabled());

  // Its own button takes it back.
  EXPECT_TRUE(monitoring.BtnDockBack->isVisibleTo(&monitoring));
  monitoring.BtnDockBackClick();
  EXPECT_EQ(pages->indexOf(&monitoring), pages->count() - 1);
  EXPECT_FALSE(monitoring.isWindow());
  EXPECT_TRUE(monitoring.BtnUndock->isEnabled());
  EXPECT_FALSE(monitoring.BtnDockBack->isVisibleTo(&monitoring));
  monitoring.BtnUndockClick();

  // Back onto the page control, behind the terminal's tab it was before.
  pages->addTab(&monitoring, "Live");
  EXPECT_EQ(pages->indexOf(&monitoring), pages->count() - 1);
  EXPECT_TRUE(monitoring.BtnUndock->isEnabled());
  EXPECT_FALSE(monitoring.BtnDockBack->isVisibleTo(&monitoring));

  // A docked live-values window leaves with the frame and floats, without its dock target.
  frame.reset();
  // The frame does not own the window. It must be let go before the page control is destroyed, or
  // Qt would delete it as a child although it is a member of the fixture.
  EXPECT_TRUE(monitoring.isWindow());
  EXPECT_EQ(monitoring.DockTarget, nullptr);
  EXPECT_FALSE(monitoring.BtnUndock->isEnabled());
}

TEST_F(DockingFixture, OtherPagesAreLeftWhereTheyAre)
{
  TFrameKXA7 frame(nullptr, Windows());
  TDevicePageControl* pages = frame.PageControlKXA7;
  const int terminalTab = pages->count() - 1;
  QWidget other;
  pages->insertTab(0, &other, "other");
  EXPECT_EQ(pages->indexOf(&other), 0);
  EXPECT_EQ(pages->ImageIndex(0), -1);
  // The index was taken before the insertion at 0, which pushes the terminal's tab one place up.
  EXPECT_EQ(pages->widget(terminalTab + 1), terminal.Form()->parentWidget());
  pages->removeTab(0);
  // removeTab does not delete the page or cut its parent link. other lives on the stack, so it is
  // detached here to keep the page control from ever deleting it.
  other.setParent(nullptr);
}

} // namespace

namespace {

// A control's caption as the widget holds it.
QString CaptionOf(const TFrameKXA7& frame, QObject* o)
{
  // Pages come first because their caption is kept by the page control's tab and not by the page
  // widget. Objects of other kinds give an empty string, which the caller skips.
  if (auto* w = qobject_cast<QWidget*>(o); w && frame.PageControlKXA7->indexOf(w) >= 0)
    return frame.PageControlKXA7->tabText(frame.PageControlKXA7->indexOf(w));
  if (auto* b = qobject_cast<QAbstractButton*>(o)) return b->text();
  if (auto* l = qobject_cast<QLabel*>(o)) return l->text();
  if (auto* g = qobject_cast<QGroupBox*>(o)) return g->title();
  return {};
}

// Every named caption of the frame has its text under [FormMain] in each built-in language, and the
// Czech file holds the frame's own texts. The language started here is the process's while it lives;
// what it installs goes back with the fixture.
class FrameLanguageTest : public ::testing::TestWithParam<int> {
protected:
  kxtest::TempSettings settings;
  // Declared before language, so it is destroyed after it, once the language object is gone.
  kxtest::LanguageState state;
  QTemporaryDir dir;
  VZelLanguage language;
};

TEST_P(FrameLanguageTest, EveryCaptionHasItsText)
{
  // The directory and the language id are set before Start, and the frame is built only after it.
  language.CfgDirectory = dir.path().toStdString();
  language.SetUserDefaultLanguageId(GetParam());
  language.Start();
  ASSERT_EQ(language.GetLanguageId(), GetParam());
  TFrameKXA7 frame;
  int captions = 0;
  for (QObject* o : frame.findChildren<QObject*>()) {
    const std::string name = o->objectName().toStdString();
    if (name.empty() || name.find("Templ") != std::string::npos || name == "LabelPwrBoxLabel" ||
        name == "LabelBattLabel" || qobject_cast<QLineEdit*>(o) || qobject_cast<QComboBox*>(o))
      continue;
    const QString text = CaptionOf(frame, o);
    if (text.isEmpty()) continue;
    ++captions;
    // The fallback "\x01" marks a missing entry, so an entry that is present but empty is not
    // mistaken for one that is absent.
    const std::string stored = language.GetStoredText("FormMain", name, "\x01");
    EXPECT_NE(stored, "\x01") << name;
    if (GetParam() == 0x0405) {
      EXPECT_EQ(stored, text.toStdString()) << name;
    }
  }
  // A floor on the number checked, since the loop would also pass if it found no captions at all.
  EXPECT_GT(captions, 60);
}

INSTANTIATE_TEST_SUITE_P(BuiltIn, FrameLanguageTest, ::testing::Values(0x0405, 0x0809, 0x041D));

} // namespace
