// Every device type's pages in the program's main window, in each language: no key or wheel turn
// on the tab bar reaches a page the device does not have, and no such page takes edits; every button
// of the pages does something when clicked; no text falls back to the built-in Czech. With KX_SCREENSHOT_DIR set, every shown page goes there as PNG.
#include "TableRows.h"
#include "controller/VUniModule.h"
#include "controller/ui/AppServices.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormOptions.h"
#include "analog/ui/TFormAnaIn.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "comm/ui/TFormCommConfig.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormProgress.h"
#include "devices/b5/ui/TFormB5__12__F0opts.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/TFormKX6UserList.h"
#include "lists/ui/TFormKX6act.h"
#include "lists/ui/TFormPhoneList.h"
#include "lists/ui/TFormUserList.h"
#include "protocol/ui/TFormAutodetect.h"
#include "protocol/ui/TFormMonitoring.h"
#include "widgets/ui/VZelTerminal.h"
#include "devices/DeviceModules.h"
#include "devices/pages/ui/DevicePageFrame.h"
#include "devices/ui/DeviceFrames.h"
#include "model/ui/ControlEvents.h"
#include "foundation/ZelLanguage.h"
#include "platform/ui/Form.h"
#include "platform/ui/RadioGroup.h"
#include "support/CaptionSlips.h"
#include "support/CutTexts.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/ObjectPath.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"
#include "support/UntranslatedTexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>
#include <QWheelEvent>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using kxtest::RunUntil;

using kxtest::TableRow;

// The B5 rows shown with an expansion board.
const char* Expansion(const TableRow& row)
{
  const std::string name = kxtest::RowName(row);
  return name == "B5_12_F0_2_01_A" ? "7A" : name == "B5_12_F0_3_00_T" ? "EXP" : "";
}

// The row the window's B5 options dialog answers for; a base, so that it is there before the window.
struct FrameRowChoice {
  const TableRow* current = nullptr;
};

// The main window as main makes it; the B5 options dialog answers unshown with the row's variant.
struct EveryFrameWindow : FrameRowChoice, kxtest::ProgramWindow {
  static DeviceFrameFactories Frames(const AppServices& services, const TableRow*& current)
  {
    DeviceFrameFactories frames = ProgramDeviceFrames(services);
    frames.b5Options = [&current](bool, char, const std::string&, b5::TB5OptsResult& r) {
      r.VariantLetter = current && !current->row.variant.empty() ? current->row.variant[0] : 'A';
      r.ExpansionText = current ? Expansion(*current) : "";
      return b5::kModalOk;
    };
    return frames;
  }
  EveryFrameWindow() : ProgramWindow([this](const AppServices& s) { return Frames(s, current); }) {}
};

QTabWidget* ShownPages(TFormMain& form)
{
  auto* frame = form.findChild<DevicePageFrame*>();
  return frame ? frame->findChild<TDevicePageControl*>() : nullptr;
}

std::string PageName(const QTabWidget& tabs, int i)
{
  return i < 0 ? "none" : tabs.widget(i)->objectName().toStdString();
}

// A hidden page that can be reached or edited, each with how.
std::vector<std::string> HiddenPagesReached(QTabWidget& tabs)
{
  std::vector<std::string> out;
  int first = -1;
  for (int i = tabs.count() - 1; i >= 0; --i) {
    if (tabs.isTabVisible(i)) first = i;
    else if (tabs.isTabEnabled(i) || tabs.widget(i)->isEnabled()) out.push_back(PageName(tabs, i) + " takes edits");
  }
  if (first < 0) return {"no page shown"};
  auto check = [&](const std::string& how) {
    if (const int i = tabs.currentIndex(); i < 0 || !tabs.isTabVisible(i)) out.push_back(PageName(tabs, i) + " by " + how);
  };
  QTabBar* bar = tabs.tabBar();
  struct Press {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool onBar;
    const char* name;
  };
  const Press presses[] = {{Qt::Key_Right, {}, true, "Right"},
                           {Qt::Key_Left, {}, true, "Left"},
                           {Qt::Key_Tab, Qt::ControlModifier, false, "Ctrl+Tab"},
                           {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, false, "Ctrl+Shift+Tab"},
                           {Qt::Key_PageDown, Qt::ControlModifier, false, "Ctrl+PgDown"},
                           {Qt::Key_PageUp, Qt::ControlModifier, false, "Ctrl+PgUp"}};
  for (const Press& p : presses) {
    tabs.setCurrentIndex(p.key == Qt::Key_Left ? tabs.count() - 1 : first);
    if (p.key == Qt::Key_Left && !tabs.isTabVisible(tabs.count() - 1)) tabs.setCurrentIndex(first);
    for (int k = 0; k <= tabs.count(); ++k) {
      QTest::keyClick(p.onBar ? static_cast<QWidget*>(bar) : &tabs, p.key, p.modifiers);
      check(p.name);
    }
  }
  for (const int delta : {-120, 120}) {
    tabs.setCurrentIndex(first);
    for (int k = 0; k <= tabs.count(); ++k) {
      const QPointF at = bar->rect().center();
      QWheelEvent wheel(at, bar->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                        Qt::NoScrollPhase, false);
      QApplication::sendEvent(bar, &wheel);
      check(delta < 0 ? "wheel down" : "wheel up");
    }
  }
  tabs.setCurrentIndex(first);
  return out;
}

// The keys the windows asked for and found in no language file, with the built-in text each gave,
// by language (Czech, English, Swedish, in that order); the form translator's lookups (sections
// named after a form) are left out, as it keeps a control's own text.
class BuiltInTexts {
public:
  explicit BuiltInTexts(const void* owner) : language_(VZelLanguage::ProcessLanguage())
  {
    if (!language_) return;
    language_->OnBuiltInText.Set(owner, [this](const std::string& section, const std::string& key,
                                               const std::string& text) {
      const std::string form = section.substr(0, section.find('.'));
      for (platform::Form* f : platform::AllForms())
        if (f->objectName().toStdString() == form) return;
      if (!text.empty() && pass_ < 3) texts_[pass_].emplace(std::pair{section, key}, text);
    });
  }
  ~BuiltInTexts()
  {
    if (language_) language_->OnBuiltInText.Clear();
  }
  // The lookups from now on are of the next language (Czech first, then English and Swedish).
  void Next() { ++pass_; }
  // A built-in text that every language shows alike is the Czech one: its key is missing from the
  // files.
  std::vector<std::string> InNoFile() const
  {
    std::vector<std::string> out;
    for (const auto& [where, text] : texts_[0]) {
      const auto en = texts_[1].find(where), sv = texts_[2].find(where);
      const bool words = std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(uint8_t(c)); });
      if (words && en != texts_[1].end() && sv != texts_[2].end() && en->second == text && sv->second == text)
        out.push_back(where.first + "/" + where.second + " is in no language file: \"" + text + "\"");
    }
    return out;
  }

private:
  VZelLanguage* language_;
  int pass_ = 0;
  std::map<std::pair<std::string, std::string>, std::string> texts_[3];
};

// The receivers a signal of the object has, connections made by anyone counted.
struct SignalPeek : QObject {
  static int Receivers(const QObject* o, const char* signal)
  {
    return (o->*&SignalPeek::receivers)(signal);
  }
};

int ButtonReceivers(const QAbstractButton* b)
{
  return SignalPeek::Receivers(b, SIGNAL(clicked(bool))) + SignalPeek::Receivers(b, SIGNAL(pressed())) +
         SignalPeek::Receivers(b, SIGNAL(released())) + SignalPeek::Receivers(b, SIGNAL(toggled(bool)));
}

// A push or tool button that nothing hears: no binding's click handler, no slot on its signals
// beyond those a fresh button of its kind hears itself, no menu or action behind it.
bool ButtonDoesNothing(const QAbstractButton* b)
{
  const ControlEvents* e = ControlEvents::Find(b);
  if (e && (e->OnClick || e->OnChange)) return false;
  if (auto* t = qobject_cast<const QToolButton*>(b); t && (t->menu() || t->defaultAction())) return false;
  std::unique_ptr<QAbstractButton> fresh;
  if (qobject_cast<const QToolButton*>(b)) fresh = std::make_unique<QToolButton>();
  else fresh = std::make_unique<QPushButton>();
  // The events object listens to clicked itself, whether a binding set a handler or not.
  return ButtonReceivers(b) - (e ? 1 : 0) <= ButtonReceivers(fresh.get());
}

// Shows each page the device has in turn (the events of its showing handled; with `settle`, that
// program's ticks after it too) and calls `visit` with it; the page shown before is shown again.
void ForEachShownPage(QTabWidget& pages, const std::function<void(QWidget&)>& visit, TFormMain* settle = nullptr)
{
  const int current = pages.currentIndex();
  for (int i = 0; i < pages.count(); ++i) {
    if (!pages.isTabVisible(i)) continue;
    pages.setCurrentIndex(i);
    QApplication::processEvents();
    if (settle) kxtest::SettleProgram(*settle);
    visit(*pages.widget(i));
  }
  pages.setCurrentIndex(current);
}

// The shown, enabled buttons of the pages that do nothing when clicked ("..." and details buttons
// included); check boxes and radio buttons hold values and are left to the edit tests.
std::set<std::string> DeadButtons(QTabWidget& pages)
{
  std::set<std::string> dead;
  ForEachShownPage(pages, [&dead](QWidget& page) {
    for (QAbstractButton* b : page.findChildren<QAbstractButton*>())
      if (b->isVisible() && b->isEnabled() && !qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) &&
          !qobject_cast<QTabBar*>(b->parentWidget()) && ButtonDoesNothing(b))
        dead.insert(kxtest::PathOf(b));
  });
  return dead;
}

// "page/path" of every combo box on a shown page that shows nothing: no item, no text and no grey
// hint of what its empty value means.
std::vector<std::string> EmptyComboBoxes(QTabWidget& pages)
{
  std::vector<std::string> out;
  for (int i = 0; i < pages.count(); ++i) {
    QWidget* page = pages.widget(i);
    if (!pages.isTabVisible(i)) continue;
    for (const QComboBox* combo : page->findChildren<QComboBox*>())
      if (combo->isVisibleTo(page) && combo->currentIndex() < 0 && combo->currentText().isEmpty() &&
          (!combo->lineEdit() || combo->lineEdit()->placeholderText().isEmpty()))
        out.push_back(kxtest::PathOf(combo));
  }
  return out;
}

class EveryFrame : public ::testing::TestWithParam<TableRow> {
public:
  static void SetUpTestSuite() { window = std::make_unique<EveryFrameWindow>(); }
  static void TearDownTestSuite() { window.reset(); }
  static std::unique_ptr<EveryFrameWindow> window;
};
std::unique_ptr<EveryFrameWindow> EveryFrame::window;

// The row's new configuration shows its module's frame, in which no key reaches a page the device
// does not have, and every button of the pages does something.
TEST_P(EveryFrame, NoKeyReachesAHiddenPageAndNoButtonIsDead)
{
  TFormMain& form = window->form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  window->current = &GetParam();
  form.SetSaved(true);
  form.GetController()->NewConfigurationClick(GetParam().row.type, GetParam().row.version);
  const int built = form.GetController()->GetCurrentIndex();
  ASSERT_GE(built, 0);
  EXPECT_EQ(DeviceModuleTable()[size_t(built)].name, std::string(GetParam().module->name));
  QTabWidget* pages = ShownPages(form);
  ASSERT_NE(pages, nullptr) << "no frame";
  pages->tabBar()->setFocus();
  EXPECT_EQ(HiddenPagesReached(*pages), std::vector<std::string>{});
  EXPECT_EQ(DeadButtons(*pages), std::set<std::string>{});
}

// Each language's texts come from its file (no lookup of the pages ends in the built-in text),
// every caption fits its control and every combo box shows its value; every shown page is grabbed when screenshots are asked for.
TEST_P(EveryFrame, EveryTextComesFromTheLanguageFileAndFits)
{
  TFormMain& form = window->form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  window->current = &GetParam();
  VZelLanguage* language = VZelLanguage::ProcessLanguage();
  ASSERT_NE(language, nullptr);
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  BuiltInTexts builtIn(this);
  // The advanced level shows every control a user can reach.
  form.OptionsWindow().RGroupExpLevel->SetItemIndex(1);
  for (const auto& [name, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, name);
    form.SetSaved(true);
    form.GetController()->NewConfigurationClick(GetParam().row.type, GetParam().row.version);
    kxtest::SettleProgram(form);
    builtIn.Next();
    QTabWidget* pages = ShownPages(form);
    if (!pages) {
      ADD_FAILURE() << code << ": no pages";
      break;
    }
    // Each page as it shows, at the size the window gives it; the frame's other controls besides.
    std::set<std::string> cuts;
    for (const std::string& cut : kxtest::CutTexts(*form.findChild<DevicePageFrame*>())) cuts.insert(cut);
    ForEachShownPage(*pages, [&cuts, pages, code](QWidget& page) {
      for (const std::string& cut : kxtest::CutTexts(page)) cuts.insert(cut);
      for (const std::string& cut : kxtest::CutChoices(page)) cuts.insert(cut + " (choice)");
      if (code != std::string("cs"))
        for (const std::string& czech : kxtest::CzechCaptions(page)) cuts.insert(czech + " (left in Czech)");
      // The chosen tab shows whole, and the row starts at the bar's left edge (no gap before it).
      const QTabBar& bar = *pages->tabBar();
      int first = 0;
      while (!bar.isTabVisible(first)) ++first;
      const QRect chosen = bar.tabRect(pages->indexOf(&page));
      if (bar.tabRect(first).left() > 0 || chosen.left() < 0 || chosen.right() > bar.width())
        cuts.insert("tab row scrolled away from " + page.objectName().toStdString());
    });
    for (const std::string& cut : cuts) ADD_FAILURE() << code << ": cut " << cut;
    // A new configuration's every choice shows the value in force.
    for (const std::string& empty : EmptyComboBoxes(*pages)) ADD_FAILURE() << code << ": nothing shown in " << empty;
    // The tab row fits, or its arrows show to reach the pages beyond it.
    QTabBar* tabs = pages->tabBar();
    int last = tabs->count() - 1;
    while (last > 0 && !tabs->isTabVisible(last)) --last;
    const auto arrows = tabs->findChildren<QToolButton*>();
    const bool arrowShown = std::any_of(arrows.begin(), arrows.end(), [](QToolButton* b) { return b->isVisible(); });
    EXPECT_TRUE(arrowShown || tabs->tabRect(last).right() < tabs->width()) << code;
    if (shots.isEmpty()) continue;
    ForEachShownPage(
        *pages,
        [&](QWidget& page) {
          form.grab().toImage().save(shots + "/Every_" + QString::fromStdString(kxtest::RowName(GetParam())) + "_" + code + "_" + page.objectName() + ".png");
        },

        &form);
  }
  form.OptionsWindow().RGroupExpLevel->SetItemIndex(0);
  kxtest::ChooseProgramLanguage(form, "Čeština");
  for (const std::string& missing : builtIn.InNoFile()) ADD_FAILURE() << missing;
}

// Every row of the table, File > New's and the simulator's only alike.
INSTANTIATE_TEST_SUITE_P(Types, EveryFrame, ::testing::ValuesIn(kxtest::TableRows()),
                         [](const auto& info) { return kxtest::RowName(info.param); });

// The program's dialogs, each as the program makes it: the main window's own, the shared ones of the
// device pages, and those made on demand (kept by the test while it runs).
struct DialogCase {
  const char* name;
  QWidget* (*make)(EveryFrameWindow& w, std::vector<std::unique_ptr<QWidget>>& made);
};

template <class Dialog> QWidget* MadeDialog(EveryFrameWindow&, std::vector<std::unique_ptr<QWidget>>& made)
{
  made.push_back(std::make_unique<Dialog>());
  return made.back().get();
}

// "path: n of m" of every shown table under root whose columns leave part of its width empty.
std::vector<std::string> NarrowTables(const QWidget& root)
{
  std::vector<std::string> out;
  for (const QTreeView* tree : root.findChildren<QTreeView*>()) {
    if (!tree->isVisible() || tree->header()->count() == 0) continue;
    const int used = tree->header()->length(), room = tree->viewport()->width();
    if (used < room - 1) out.push_back(kxtest::PathOf(tree) + ": " + std::to_string(used) + " of " + std::to_string(room));
  }
  return out;
}

// "path: n in m" of every shown table under root whose columns are wider than it, its head shown or
// not: a scroll bar under a list that has nothing to scroll.
std::vector<std::string> WideTables(const QWidget& root)
{
  std::vector<std::string> out;
  for (const QTreeView* tree : root.findChildren<QTreeView*>()) {
    if (!tree->isVisible() || tree->header()->count() == 0) continue;
    const int used = tree->header()->length(), room = tree->viewport()->width();
    if (used > room) out.push_back(kxtest::PathOf(tree) + ": " + std::to_string(used) + " in " + std::to_string(room));
  }
  return out;
}

class EveryDialogFits : public ::testing::TestWithParam<DialogCase> {
public:
  static void SetUpTestSuite() { window = std::make_unique<EveryFrameWindow>(); }
  static void TearDownTestSuite() { window.reset(); }
  static std::unique_ptr<EveryFrameWindow> window;
};
std::unique_ptr<EveryFrameWindow> EveryDialogFits::window;

// In each language every caption of the dialog fits its control, none keeps its Czech text where
// the language translates it, and no text of it comes from the built-in Czech; its tables fill
// their width, and no more, also in a larger dialog when it can be enlarged. With
// KX_SCREENSHOT_DIR set, the dialog is grabbed in each language.
TEST_P(EveryDialogFits, InEachLanguage)
{
  TFormMain& form = window->form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  std::vector<std::unique_ptr<QWidget>> made;
  BuiltInTexts builtIn(this);
  kxtest::ChooseProgramLanguage(form, "Čeština");
  QWidget* dialog = GetParam().make(*window, made);
  ASSERT_NE(dialog, nullptr);
  dialog->show();
  kxtest::SettleProgram(form);
  const auto captions = [dialog] {
    auto all = kxtest::Captions();
    std::erase_if(all, [dialog](const auto& c) {
      const auto* w = qobject_cast<const QWidget*>(c.first);
      return !w || (w != dialog && !dialog->isAncestorOf(w));
    });
    return all;
  };
  const auto czech = captions();
  for (const auto& [name, code] : {std::pair{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}}) {
    kxtest::ChooseProgramLanguage(form, name);
    builtIn.Next();
    // A modal dialog cannot see the language change while open: it shows again in the new one.
    dialog->hide();
    dialog->show();
    kxtest::SettleProgram(form);
    if (code != std::string("cs"))
      for (const std::string& czechText : kxtest::ShowingCzech(kxtest::Translations(czech, captions()), captions()))
        ADD_FAILURE() << code << ": " << czechText;
    // Each page of the dialog in turn, as a page's layout places its controls when it shows.
    std::set<std::string> cuts;
    const auto look = [&](const QString& page) {
      kxtest::SettleProgram(form);
      for (const std::string& cut : kxtest::CutTexts(*dialog, true)) cuts.insert(cut);
      for (const std::string& cut : kxtest::CutChoices(*dialog)) cuts.insert(cut + " (choice)");
      if (code != std::string("cs"))
        for (const std::string& czech : kxtest::CzechCaptions(*dialog, {"ComboLanguage"}))
          cuts.insert(czech + " (left in Czech)");
      for (const std::string& narrow : NarrowTables(*dialog)) cuts.insert(narrow + " (table narrower than its room)");
      for (const std::string& wide : WideTables(*dialog)) cuts.insert(wide + " (columns wider than their table)");
      if (dialog->minimumSize() != dialog->maximumSize()) {
        const QSize was = dialog->size();
        dialog->resize(was + QSize(200, 100));
        kxtest::SettleProgram(form);
        for (const std::string& narrow : NarrowTables(*dialog)) cuts.insert(narrow + " (table narrower than its room, enlarged)");
        dialog->resize(was);
        kxtest::SettleProgram(form);
      }
      if (!shots.isEmpty()) dialog->grab().save(shots + "/Dialog_" + GetParam().name + "_" + code + page + ".png");
    };
    look("");
    for (QTabWidget* tabs : dialog->findChildren<QTabWidget*>()) {
      const int shown = tabs->currentIndex();
      for (int i = 0; i < tabs->count(); ++i)
        if (i != shown && tabs->isTabVisible(i)) {
          tabs->setCurrentIndex(i);
          look("_" + tabs->widget(i)->objectName());
        }
      tabs->setCurrentIndex(shown);
    }
    for (const std::string& cut : cuts) ADD_FAILURE() << code << ": cut " << cut;
  }
  kxtest::ChooseProgramLanguage(form, "Čeština");
  for (const std::string& missing : builtIn.InNoFile()) ADD_FAILURE() << missing;
  dialog->hide();
}

INSTANTIATE_TEST_SUITE_P(
    Dialogs, EveryDialogFits,
    ::testing::Values(
        DialogCase{"Options", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.OptionsWindow(); }},
        DialogCase{"About", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.AboutWindow(); }},
        DialogCase{"LiveValues", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.MonitoringWindow(); }},
        DialogCase{"PortScan", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.AutodetectWindow(); }},
        DialogCase{"Messages", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.MessageWindow(); }},
        DialogCase{"Progress", [](EveryFrameWindow& w, auto&) -> QWidget* { return &w.form.ProgressWindow(); }},
        DialogCase{"Terminal", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.form.Terminal().Form(); }},
        DialogCase{"AnalogInput", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.AnalogInput.get(); }},
        DialogCase{"AnalogOutput", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.AnalogOutput.get(); }},
        DialogCase{"ActionList", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.Lists->ActionList.get(); }},
        DialogCase{"ActionKind",
                   [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.Lists->ChooseActionKind.get(); }},
        DialogCase{"Macro", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.Lists->ChooseMacro.get(); }},
        DialogCase{"PhoneList", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.Lists->PhoneList.get(); }},
        DialogCase{"UserList", [](EveryFrameWindow& w, auto&) -> QWidget* { return w.dialogs.Lists->UserList.get(); }},
        DialogCase{"KX6UserList", MadeDialog<TFormKX6UserList>}, DialogCase{"KX6SmsAction", MadeDialog<TFormKX6actSMS>},
        DialogCase{"KX6DtmfAction", MadeDialog<TFormKX6actDTMF>},
        DialogCase{"KX6DominoAction", MadeDialog<TFormKX6actDomino>},
        DialogCase{"ThreeStateAnalogInput", MadeDialog<TFormAnaIn>}, DialogCase{"PortSettings", MadeDialog<TFormCommConfig>},
        DialogCase{"B5Variant",
                   [](EveryFrameWindow&, auto& made) -> QWidget* {
                     auto dialog = std::make_unique<TFormB5__12__F0opts>();
                     dialog->Init(true, 'T', "EXP");
                     made.push_back(std::move(dialog));
                     return made.back().get();
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The analog-output dialog's state page is not used; no key reaches it.
TEST(EveryDialog, NoKeyReachesTheAnalogOutputDialogsHiddenPage)
{
  kxtest::TempSettings settings;
  TFormAnaOut7 dialog(nullptr);
  dialog.show();
  EXPECT_EQ(HiddenPagesReached(*dialog.PageControl1), std::vector<std::string>{});
}

} // namespace
