/*
 * Drives the monitoring window against an engine connected to a simulated device, and checks its
 * cells, control pages, layout, docking, log and warnings. A rig moves the engine, the device and
 * the test's clock forward, so a test acts on the form, runs the rig for some simulated time and
 * then compares the cells or the bytes the device holds. The form is given its engine before
 * Connect and is detached again while that engine still exists. Tests that dock the form in a
 * local tab widget must also float it again before that widget is destroyed.
 */
#include "protocol/EngineRig.h"
#include "protocol/Kx6v3Rig.h"
#include "protocol/Kx7v4.h"
#include "protocol/KxDetect.h"
#include "protocol/ui/TFormMonitoring.h"
#include "foundation/ZelLanguage.h"
#include "support/LanguageState.h"
#include "support/TempSettings.h"
#include "tools/devsim/DemoMonitoring.h"
#include "tools/devsim/DeviceSim45.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include "platform/Registry.h"
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QStyle>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTreeView>
#include <gtest/gtest.h>

namespace {

// A device module with a name for the first digital output only.
class OneNamedOutput : public KxMonitoringIo {
public:
  std::optional<KxDigInputTexts> DigitalInput(int) const override { return std::nullopt; }
  std::optional<KxDigOutputTexts> DigitalOutput(int index) const override
  {
    // Output 0 has the module's words and output 1 has none, so one device shows both ways of
    // naming a row.
    if (index == 0) return KxDigOutputTexts{"Pump", "off", "on", "pulse"};
    return std::nullopt;
  }
  std::optional<KxAnalogTexts> AnalogInput(int) const override { return std::nullopt; }
  std::optional<KxAnalogTexts> AnalogOutput(int) const override { return aout; }
  // Empty unless a test fills it. It serves all analog outputs, whatever their index, and its
  // third member decides which control page the form opens.
  std::optional<KxAnalogTexts> aout;
};

struct Rig : kxtest::EngineRig<devsim::DeviceSim45, TKX7v4> {
  Rig() : EngineRig(Config(), 64, [](VZelCommunicationComponent* ch) { return new TKX7v4(nullptr, ch, 5); })
  {
    devsim::InstallDemoMonitoring(device);
    // Answers the engine's request for a password from code, so that connecting needs no dialog.
    engine->OnGetPassword.Set(this, [](TKXUniversal*, int, std::string& pw, Tristate&) { pw = "1234"; });
  }
  // Static because it is called for the base class's argument, before the Rig object itself has
  // been constructed.
  static devsim::Device45Config Config()
  {
    devsim::Device45Config c;
    c.memorySize = 64;
    return c;
  }
};

class MonitoringFixture : public ::testing::Test {
protected:
  // The form gets its module texts and its engine before Connect, so it is already attached when
  // the groups arrive. The information slot is there even without groups, so only a second slot
  // shows that the device's description has been read; the extra second then lets the values
  // follow.
  MonitoringFixture()
  {
    form.Io = &io;
    form.SetEngine(rig.engine);
    rig.engine->Connect();
    rig.RunUntil([&] { return !form.Slots().empty() && form.Slots().size() > 1; }, 10000);
    rig.Run(1000); // a few poll cycles
  }
  // Detaches the form while all members still exist. They are destroyed in reverse order, the form
  // first and the temporary settings last, so keep the rig and the module texts declared above the
  // form.
  ~MonitoringFixture() override { form.SetEngine(nullptr); }

  // Top-level rows follow the order of Slots(), so the position in that list is the row. An absent
  // slot gives an invalid index, which a Qt model takes as its root; Row would then point at a
  // top-level caption instead of a group.
  QModelIndex SlotRow(int number) const
  {
    const auto& all = form.Slots();
    for (size_t i = 0; i < all.size(); ++i)
      if (all[i].number == number) return form.VSTValues->model()->index(int(i), 0);
    return {};
  }
  QModelIndex Row(int slot, int row, int column = 0) const
  {
    return form.VSTValues->model()->index(row, column, SlotRow(slot));
  }
  std::string Cell(int slot, int row, int column) const { return form.CellText(Row(slot, row, column)); }
  void Focus(int slot, int row) { form.VSTValues->setCurrentIndex(Row(slot, row)); }

  kxtest::TempSettings settings;
  Rig rig;
  OneNamedOutput io;
  TFormMonitoring form;
};

TEST_F(MonitoringFixture, ShowsTheSlotsOfASimulatedProtocolFiveDevice)
{
  // These captions are compared as single bytes of the Czech code page, where \xED is í and \xE1
  // is á, while texts taken from Qt widgets with toStdString are UTF-8.
  std::vector<std::string> captions;
  for (const auto& s : form.Slots()) captions.push_back(s.caption);
  EXPECT_EQ(captions, (std::vector<std::string>{"Provozn\xED informace", "Digit\xE1ln\xED vstupy",
                                                "Digit\xE1ln\xED v\xFDstupy", "Analogov\xE9 vstupy",
                                                "Analogov\xE9 v\xFDstupy"}));
  EXPECT_TRUE(form.VSTValues->isVisibleTo(&form));
  EXPECT_FALSE(form.LabelConnectPlease->isVisibleTo(&form));
  const QAbstractItemModel* m = form.VSTValues->model();
  // Each group's caption spans its row, whatever the width of the first column.
  for (int row = 0; row < m->rowCount(); ++row) EXPECT_TRUE(form.VSTValues->isFirstColumnSpanned(row, {})) << row;
  EXPECT_FALSE(form.VSTValues->isFirstColumnSpanned(0, SlotRow(kxSlotDigInputs)));
  EXPECT_EQ(m->rowCount(SlotRow(kxSlotInfo)), rig.engine->GetInfoRowCount());
  EXPECT_EQ(m->rowCount(SlotRow(kxSlotDigInputs)), 4);
  // The information rows, with the engine's colour behind a failed configuration flag.
  EXPECT_EQ(Cell(kxSlotInfo, 0, 1), "Stav automatu");
  EXPECT_EQ(Cell(kxSlotInfo, 0, 3), "12.03");
  const int mainConf = 4; // automaton, signal, operator, basic, main
  EXPECT_EQ(Cell(kxSlotInfo, mainConf, 3), "Chyba!");
  // The cell's background colour is read from the role Qt::UserRole + 1. The row above serves as
  // the contrast: its flag is in order, so it stays white.
  EXPECT_EQ(Row(kxSlotInfo, mainConf, 3).data(Qt::UserRole + 1).value<QColor>(), QColor(0xFF, 0xC0, 0xC0));
  EXPECT_EQ(Row(kxSlotInfo, mainConf - 1, 3).data(Qt::UserRole + 1).value<QColor>(), QColor(Qt::white));
  // Group rows: the module's texts where it has them, the numbered defaults elsewhere.
  EXPECT_EQ(Cell(kxSlotDigOutputs, 0, 0), "1");
  EXPECT_EQ(Cell(kxSlotDigOutputs, 0, 3), "Pump");
  // The module's word for state 0 is shown here, while output 1, which has no words, shows its
  // bare state.
  EXPECT_EQ(Cell(kxSlotDigOutputs, 0, 5), "off");
  EXPECT_EQ(Cell(kxSlotDigOutputs, 1, 3), "1000 1") << "no module object: the general rule";
  EXPECT_EQ(Cell(kxSlotDigOutputs, 1, 5), "1");
  EXPECT_EQ(Cell(kxSlotAnInputs, 0, 1), "AIn1");
  EXPECT_EQ(Cell(kxSlotAnInputs, 0, 2), "0x800");
  EXPECT_EQ(Cell(kxSlotAnInputs, 0, 5), "12.5 V");
  EXPECT_EQ(Cell(kxSlotDigInputs, 1, 3), "Vstup 2");
  EXPECT_NE(Cell(kxSlotDigInputs, 1, 7), "-") << "a value that arrived has an age";
}

TEST_F(MonitoringFixture, SwitchingADigitalOutputSendsTheSetThatTheDeviceReceives)
{
  Focus(kxSlotDigOutputs, 0);
  EXPECT_EQ(form.PageControl1->currentWidget(), form.SheetDOut);
  EXPECT_EQ(form.GroupSheet->title().toStdString(), "Dig. výstup 1");
  // The output has to start at 0, since the button switches to the other state and the test
  // expects 1 afterwards.
  ASSERT_EQ(*rig.device.value(1, 0), std::vector<uint8_t>{0});
  form.BtnDOutChange->click();
  rig.Run(500);
  EXPECT_GE(rig.device.framesReceived(0x0B), 1);
  EXPECT_EQ(*rig.device.value(1, 0), std::vector<uint8_t>{1});
  // The first run carries the set to the device; this one gives the engine time to read the new
  // state back, so that the row changes to "on" and "H".
  rig.Run(500);
  EXPECT_EQ(Cell(kxSlotDigOutputs, 0, 5), "on");
  EXPECT_EQ(Cell(kxSlotDigOutputs, 0, 2), "H");
}

TEST_F(MonitoringFixture, TheTrackBarSetsTheAnalogOutputOnlyWhileChecked)
{
  Focus(kxSlotAnOutputs, 0);
  EXPECT_EQ(form.PageControl1->currentWidget(), form.SheetAOut);
  // Moving the slider while the box is unchecked must send nothing, so the count of set frames
  // (0x0B) stays at zero. Checking the box afterwards sends the position already chosen, without
  // another move.
  form.TrackBarAOut->setValue(1000);
  rig.Run(500);
  EXPECT_EQ(rig.device.framesReceived(0x0B), 0);
  form.CheckAOut->setChecked(true);
  rig.Run(500);
  // The slider runs upside down, so position 1000 means 4095 - 1000 = 3095, or 0x0C17, and the
  // device holds it low byte first.
  EXPECT_EQ(*rig.device.value(4, 0), (std::vector<uint8_t>{0x17, 0x0C})) << "4095 - 1000 = 0x0C17";
}

TEST_F(MonitoringFixture, AnIsolatedLogicOutputGetsOnAndOffButtons)
{
  // Set before the row is focused, because focusing picks the page: these texts, with 1 as their
  // last member, lead to the on and off buttons instead of the slider.
  io.aout = KxAnalogTexts{"AO", "Valve", 1};
  Focus(kxSlotAnOutputs, 0);
  EXPECT_EQ(form.PageControl1->currentWidget(), form.SheetAOutD);
  form.BtnAOutDOn->click();
  rig.Run(500);
  // On writes the full scale of 4095, 0x0FFF, low byte first.
  EXPECT_EQ(*rig.device.value(4, 0), (std::vector<uint8_t>{0xFF, 0x0F}));
}

TEST_F(MonitoringFixture, MiniViewHidesTheControlsAndFourColumns)
{
  // The window has to be shown, because isVisible is false for every child of a hidden window,
  // whatever its own setting. Tests that leave the form hidden ask isVisibleTo instead.
  form.show();
  Focus(kxSlotDigOutputs, 0);
  form.ItemShowMiniClick();
  EXPECT_FALSE(form.GroupSheet->isVisible());
  for (int c : {1, 2, 6, 7}) EXPECT_TRUE(form.VSTValues->isColumnHidden(c)) << c;
  form.ItemShowAllClick();
  EXPECT_TRUE(form.GroupSheet->isVisible());
  EXPECT_FALSE(form.VSTValues->isColumnHidden(7));
  form.hide();
}

TEST_F(MonitoringFixture, AnEngineWithoutLiveValuesHidesTheTree)
{
  FakeCommChannel channel;
  TKxDetect detect(nullptr, &channel);
  form.SetEngine(&detect);
  EXPECT_FALSE(form.VSTValues->isVisibleTo(&form));
  EXPECT_TRUE(form.LabelConnectPlease->isVisibleTo(&form));
  EXPECT_EQ(form.LabelConnectPlease->text().toStdString(), "Připojte zařízení");
  EXPECT_EQ(form.PageControl1->currentWidget(), form.Sheet_Unknown);
  // The detecting engine and its channel are locals, destroyed before the fixture's destructor
  // runs, so the form has to let go of them here.
  form.SetEngine(nullptr);
}

// A letter the Czech code page lacks ("å" of Swedish) reaches the column heads and the group rows
// as the language file writes it.
TEST_F(MonitoringFixture, SwedishHeadsAndGroupsKeepTheirLetters)
{
  kxtest::LanguageState state;
  VZelLanguage language;
  language.Start();
  form.Language = &language;
  language.SelectLanguageByName("Svenska");
  form.ChangeMonitoring(rig.engine, true, nullptr);
  const QAbstractItemModel* m = form.VSTValues->model();
  EXPECT_EQ(m->headerData(7, Qt::Horizontal).toString(), QString::fromUtf8("Ålder"));
  EXPECT_EQ(SlotRow(kxSlotDigInputs).data().toString(), QString::fromUtf8("Digitala ingångar"));
  // The language object is a local and the form outlives it, so the pointer is cleared before the
  // test ends.
  form.Language = nullptr;
}

class MonitoringScreenshots : public MonitoringFixture {};

TEST_F(MonitoringScreenshots, TheWindowWithEveryRowOpen)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  form.show();
  form.VSTValues->expandAll();
  Focus(kxSlotDigOutputs, 0);
  for (int c = 0; c < 8; ++c) form.VSTValues->resizeColumnToContents(c);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.grab().save(QDir(dir).filePath("monitoring.png")));
}

} // namespace

namespace {

TEST_F(MonitoringFixture, WithoutTheDeveloperSettingNoLogIsWritten)
{
  QTemporaryDir data;
  // Qt derives its data folder from this variable on Linux, so the log's path falls into the
  // temporary folder and no real log is touched.
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  EXPECT_FALSE(form.CheckDevLog->isVisibleTo(&form));
  // Ticked although it is hidden, and with more than ten seconds passed a line would be due; it is
  // therefore the setting alone that keeps the log from being written.
  form.CheckDevLog->setChecked(true);
  rig.clock.Advance(10001);
  form.Tick();
  EXPECT_FALSE(QFile::exists(TFormMonitoring::DevLogPath()));
  qunsetenv("XDG_DATA_HOME");
}

TEST(MonitoringLog, TheDeveloperSettingShowsTheBoxAndTheLogGetsALineEveryTenSeconds)
{
  kxtest::TempSettings settings;
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());
  {
    // The setting is stored before the form is constructed, and the inner block closes the
    // registry key before anything else uses the settings.
    platform::Registry reg;
    ASSERT_TRUE(reg.OpenKey("Software\\ZEL s.r.o.\\KX Init\\Options\\Forms\\FormMonitoring", true));
    reg.WriteInteger("DevLog", 1);
  }
  Rig rig;
  TFormMonitoring form;
  form.SetEngine(rig.engine);
  rig.engine->Connect();
  rig.RunUntil([&] { return form.Slots().size() > 1; }, 10000);
  rig.Run(1000);
  EXPECT_TRUE(form.CheckDevLog->isVisibleTo(&form));
  form.CheckDevLog->setChecked(true);
  // 10001 ms is just past the interval, so this tick writes a line. The 5000 ms that follow are
  // less than ten seconds, so the next tick adds none.
  rig.clock.Advance(10001);
  form.Tick();
  rig.clock.Advance(5000);
  form.Tick(); // too early for a second line
  QFile log(TFormMonitoring::DevLogPath());
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  const QList<QByteArray> lines = log.readAll().split('\n');
  // One line ending in a line feed splits into two parts, the second one empty. A second log line
  // would make three.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith("Stav automatu,\"12.03\",\"12.03\",")) << lines[0].toStdString();
  EXPECT_TRUE(lines[0].contains(",DIn2,,1,,")) << lines[0].toStdString();
  // Lines end with a carriage return and a line feed; splitting at the line feed leaves the
  // carriage return in place.
  EXPECT_TRUE(lines[0].endsWith("\r"));
  form.SetEngine(nullptr);
  qunsetenv("XDG_DATA_HOME");
}

} // namespace

namespace {

// "column row: text" of each shown cell whose text does not fit it; the captions span their rows.
std::vector<std::string> CutCells(const QTreeView& tree, const QModelIndex& parent = {})
{
  std::vector<std::string> out;
  const QAbstractItemModel& m = *tree.model();
  // Qt's item views keep the style's focus margin plus one pixel free on both sides of a text, so
  // a text only as wide as its cell would already be cut.
  const int margin = 2 * (tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1);
  for (int row = 0; row < m.rowCount(parent); ++row) {
    // Cells at the top level are passed over, since those captions span the whole row and the
    // width of one column says nothing about them.
    for (int c = 0; parent.isValid() && c < m.columnCount(parent); ++c) {
      const QModelIndex cell = m.index(row, c, parent);
      const QString text = cell.data().toString();
      if (tree.isColumnHidden(c) || text.isEmpty()) continue;
      if (QFontMetrics(tree.font()).horizontalAdvance(text) + margin > tree.visualRect(cell).width())
        out.push_back(std::to_string(c) + " " + std::to_string(row) + ": " + text.toStdString());
    }
    const QModelIndex node = m.index(row, 0, parent);
    // Rows under a collapsed node are not on screen and have no cell rectangle to compare with, so
    // only expanded nodes are followed.
    if (tree.isExpanded(node)) {
      const auto inner = CutCells(tree, node);
      out.insert(out.end(), inner.begin(), inner.end());
    }
  }
  return out;
}

int ShownColumnsWidth(const QTreeView& tree)
{
  int sum = 0;
  for (int c = 0; c < tree.model()->columnCount(); ++c)
    if (!tree.isColumnHidden(c)) sum += tree.columnWidth(c);
  return sum;
}

// Floating and docked, every text shows whole and an enlarged window gives its width to the names
// and values, leaving no empty part.
TEST_F(MonitoringFixture, TheTreeFollowsTheWindowsSize)
{
  QTreeView& tree = *form.VSTValues;
  form.resize(760, 420);
  form.show();
  tree.expandAll();
  // Resizing and expanding take full effect through queued events, so these are processed before
  // any width is measured.
  QCoreApplication::processEvents();
  EXPECT_EQ(CutCells(tree), std::vector<std::string>{});
  EXPECT_EQ(ShownColumnsWidth(tree), tree.viewport()->width());
  const int name = tree.columnWidth(3), value = tree.columnWidth(5), terminal = tree.columnWidth(1);
  form.resize(1500, 420);
  QCoreApplication::processEvents();
  EXPECT_EQ(CutCells(tree), std::vector<std::string>{});
  EXPECT_EQ(ShownColumnsWidth(tree), tree.viewport()->width()) << "no empty part";
  // The window grows by 740 pixels, from 760 to 1500. Names and values must each gain at least 300
  // of them, while the terminal column keeps its width.
  EXPECT_GE(tree.columnWidth(3), name + 300);
  EXPECT_GE(tree.columnWidth(5), value + 300);
  EXPECT_EQ(tree.columnWidth(1), terminal) << "a column of short texts keeps their width";
  form.ItemShowFilteredClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(ShownColumnsWidth(tree), tree.viewport()->width()) << "the hidden columns' width is shared too";

  QTabWidget page;
  page.addTab(new QWidget, "A");
  page.resize(700, 400);
  page.show();
  form.DockTarget = &page;
  // Setting DockTarget alone moves nothing; the form enters the page during this call.
  form.ChangeMonitoring(rig.engine, false, nullptr);
  ASSERT_GE(page.indexOf(&form), 0);
  page.setCurrentWidget(&form);
  form.ItemShowAllClick();
  QCoreApplication::processEvents();
  EXPECT_EQ(CutCells(tree), std::vector<std::string>{});
  const int dockedName = tree.columnWidth(3);
  page.resize(1400, 600);
  QCoreApplication::processEvents();
  EXPECT_EQ(CutCells(tree), std::vector<std::string>{});
  EXPECT_EQ(ShownColumnsWidth(tree), tree.viewport()->width());
  EXPECT_GE(tree.columnWidth(3), dockedName + 300);
  // Floating and back.
  form.BtnUndockClick();
  ASSERT_TRUE(form.isWindow());
  EXPECT_TRUE(form.BtnDockBack->isVisibleTo(&form));
  // DockTarget is cleared once the form has docked, so the way back relies on the page the form
  // remembers for itself.
  form.BtnDockBack->click();
  EXPECT_GE(page.indexOf(&form), 0);
  EXPECT_FALSE(form.BtnDockBack->isVisibleTo(&form));
  // The form has to float again before the test ends. A tab widget deletes its child pages when it
  // is destroyed, and this form is a member of the fixture, not an object of its own on the heap.
  form.BtnUndockClick();
  form.hide();
}

// Docked in the main window's page (632 x 508, not resizable) the list fits its view, and the
// controls' panel shows only beside a value that has controls.
TEST_F(MonitoringFixture, DockedInTheMainWindowTheListFitsItsPage)
{
  QTreeView& tree = *form.VSTValues;
  QTabWidget page;
  page.addTab(new QWidget, "A");
  // The main window's 632 x 508 less the space around the page leaves 616 x 388 for the docked
  // form.
  page.resize(632 - 16, 508 - 120);
  page.show();
  form.show();
  form.DockTarget = &page;
  form.ChangeMonitoring(rig.engine, false, nullptr);
  ASSERT_GE(page.indexOf(&form), 0);
  page.setCurrentWidget(&form);
  form.ItemShowAllClick();
  tree.expandAll();
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.GroupSheet->isVisible()) << "an empty panel beside the list";
  EXPECT_LE(ShownColumnsWidth(tree), tree.viewport()->width());
  // A digital output has controls, so the panel appears and takes part of the width; the columns
  // have to shrink to the narrower view. The digital input focused afterwards has none, and the
  // panel goes away again.
  Focus(kxSlotDigOutputs, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(form.GroupSheet->isVisible());
  EXPECT_LE(ShownColumnsWidth(tree), tree.viewport()->width()) << "with the controls beside it";
  Focus(kxSlotDigInputs, 0);
  QCoreApplication::processEvents();
  EXPECT_FALSE(form.GroupSheet->isVisible());
  // Undocked and closed by the title bar's close: back on its page, not lost.
  form.BtnUndockClick();
  ASSERT_EQ(page.indexOf(&form), -1);
  // Closing a floating form that has a page docks it again instead of hiding it, which is why the
  // test still has to undock it below.
  form.close();
  EXPECT_GE(page.indexOf(&form), 0);
  EXPECT_FALSE(form.isWindow());
  form.BtnUndockClick();
  form.hide();
}

TEST_F(MonitoringFixture, DocksIntoTheDevicePageAtTheNextChangeAndFloatsAgain)
{
  QTabWidget page;
  page.addTab(new QWidget, "A");
  page.addTab(new QWidget, "B");
  // The second page is made active so that a form which brought itself to the front on docking
  // would change the current index.
  page.setCurrentIndex(1);
  form.show();
  form.DockTarget = &page;
  form.ChangeMonitoring(rig.engine, false, nullptr);
  EXPECT_EQ(page.count(), 3);
  EXPECT_GE(page.indexOf(&form), 0);
  EXPECT_EQ(page.currentIndex(), 1) << "the device page's active page stays";
  EXPECT_TRUE(form.DockTarget.isNull());
  form.BtnUndockClick();
  EXPECT_EQ(page.count(), 2);
  EXPECT_TRUE(form.isWindow());
  form.hide();
}

// Docked in a page of the main window's size, floating, and back on its page after its close, in
// each language.
TEST_F(MonitoringScreenshots, DockedFloatingAndClosedInEachLanguage)
{
  const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  if (dir.isEmpty()) GTEST_SKIP() << "review pictures: ctest -L screenshots names their folder";
  kxtest::LanguageState state;
  VZelLanguage language;
  language.Start();
  form.Language = &language;
  QTabWidget page;
  page.addTab(new QWidget, "General");
  page.resize(632 - 16, 508 - 120);
  page.show();
  form.show();
  // Only the first element names its type; the braces after it take their type from that one, so
  // it has to stay a spelled-out pair.
  for (const auto& [name, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
    language.SelectLanguageByName(name);
    // Set anew for each language, because docking clears it.
    form.DockTarget = &page;
    form.ChangeMonitoring(rig.engine, true, nullptr);
    rig.Run(300);
    page.setCurrentWidget(&form);
    form.VSTValues->expandAll();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.grab().save(QDir(dir).filePath(QString("monitoring-docked-%1.png").arg(code))));
    Focus(kxSlotDigOutputs, 0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.grab().save(QDir(dir).filePath(QString("monitoring-docked-output-%1.png").arg(code))));
    form.BtnUndockClick();
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.grab().save(QDir(dir).filePath(QString("monitoring-floating-%1.png").arg(code))));
    form.close();
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.grab().save(QDir(dir).filePath(QString("monitoring-closed-%1.png").arg(code))));
  }
  // The close at the end of each round has put the form back on the page, so it is taken out once
  // more before the local tab widget is destroyed.
  form.BtnUndockClick();
  form.hide();
  form.Language = nullptr;
}

} // namespace

namespace {

TEST(MonitoringProtocol3, TheSimulatorsDescriptionShowsItsSlotsAndScaledValues)
{
  kxtest::Kx6v3Rig rig;
  devsim::InstallDemoMonitoring(rig.device);
  TFormMonitoring form;
  form.SetEngine(rig.engine);
  rig.engine->Connect();
  // More than one slot means that the groups have arrived, as the information slot alone is there
  // from the start. The two seconds after it let the values come in.
  ASSERT_TRUE(rig.RunUntil([&] { return form.Slots().size() > 1; }, 10000));
  rig.Run(2000);
  std::vector<int> numbers;
  for (const auto& s : form.Slots()) numbers.push_back(s.number);
  EXPECT_EQ(numbers, (std::vector<int>{kxSlotInfo, kxSlotDigInputs, kxSlotDigOutputs, kxSlotAnInputs}));
  const QAbstractItemModel* m = form.VSTValues->model();
  // The fourth top-level row is the analog inputs, as the list of numbers above has just
  // confirmed. The protocol 3 description has no analog outputs, so nothing follows it.
  const QModelIndex analog = m->index(3, 0);
  EXPECT_EQ(form.CellText(m->index(0, 5, analog)), "3000mV");
  EXPECT_EQ(form.CellText(m->index(1, 3, m->index(0, 0))), "22/31") << "signal strength";
  form.SetEngine(nullptr);
}

} // namespace

namespace {

class FakeServices : public KxMonitoringServices {
public:
  bool ExpertiseAdvanced() const override { return advanced; }
  void TerminalWarning(const std::string& text) override { warnings.push_back(text); }
  bool advanced = false;
  std::vector<std::string> warnings;
};

TEST(MonitoringServices, AnAnalogReadingOutOfRangeIsReportedToAdvancedUsersOnly)
{
  for (const bool advanced : {false, true}) {
    // A fresh rig, form and services object for each round keeps the readings and warnings of one
    // user level out of the other. The services are declared before the form and so outlive it.
    Rig rig;
    // The second and third bytes are the reading, low byte first: 0x00, 0x10 is 0x1000, or 4096,
    // one more than the 4095 a 12-bit converter can give. It is set before Connect so that the
    // first reading is already out of range.
    rig.device.setValue(3, 0, {1, 0x00, 0x10, 0, 0}); // 4096: beyond the converter's range
    FakeServices services;
    services.advanced = advanced;
    TFormMonitoring form;
    form.Services = &services;
    form.SetEngine(rig.engine);
    rig.engine->Connect();
    rig.RunUntil([&] { return form.Slots().size() > 1; }, 10000);
    rig.Run(1000);
    EXPECT_EQ(!services.warnings.empty(), advanced);
    // An empty list has already failed the check above; testing it again keeps front() from being
    // called on an empty vector.
    if (advanced && !services.warnings.empty()) {
      EXPECT_EQ(services.warnings.front(), "AIN mimo rozsah");
    }
    form.SetEngine(nullptr);
  }
}

} // namespace
