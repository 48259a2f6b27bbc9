// Every dialog a device page opens, opened as the user opens it: by a click on the page's own button,
// for every row of the table of device types. The page the dialog shows holds controls the user can
// reach, and they show the configuration's values; every dialog belongs to the main window and opens
// over it, on the screen.
#include "TableFrames.h"
#include "devices/a-series/ui/ProgramWindow.h"
#include "devices/a-series/PtyRig.h"
#include "TableRows.h"
#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "analog/ui/TFormAnaIn7.h"
#include "analog/ui/TFormAnaOut7.h"
#include "controller/VUniModule.h"
#include "controller/ui/AppServices.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "devices/pages/ui/DevicePageFrame.h"
#include "devices/ui/DeviceFrames.h"
#include "lists/ui/ChooserForm.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormKX6UserList.h"
#include "widgets/ui/MFEdit.h"
#include "platform/ui/VirtualTree.h"
#include "platform/MessageBox.h"
#include "platform/ui/Form.h"
#include "support/FakeClock.h"
#include "support/LanguageState.h"
#include "support/MessageBoxResponder.h"
#include "support/ObjectPath.h"
#include "support/ProgramLanguage.h"
#include "support/RunUntil.h"
#include "support/TempSettings.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBuffer>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>
#include <QTimer>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <set>

namespace {

using kxtest::RunUntil;
using kxtest::TableRow;

// Boxes a page button may ask (a removal, say) are answered No or Cancel: nothing is changed.
class SafeAnswers : public platform::MessageBoxHandler {
public:
  SafeAnswers() : previous_(platform::SetMessageBoxHandler(this)) {}
  ~SafeAnswers() override { platform::SetMessageBoxHandler(previous_); }
  int Show(const std::string&, const std::string&, uint32_t flags) override
  {
    switch (flags & 0x0F) {
    case 1: case 3: case 5: return platform::IDCANCEL;
    case 4: return platform::IDNO;
    default: return platform::DefaultButtonResult(flags);
    }
  }

private:
  platform::MessageBoxHandler* previous_;
};

struct RowWindow : kxtest::ProgramWindow {
  explicit RowWindow(const TableRow& row, std::vector<std::string> params = {})
      : ProgramWindow([&row](const AppServices& s) { return kxtest::RowFrames(s, row.row); }, std::move(params))
  {
  }
};

std::set<platform::Form*> ShownForms(const QWidget& main)
{
  std::set<platform::Form*> out;
  for (platform::Form* f : platform::AllForms())
    if (f != &main && f->isWindow() && f->isVisible()) out.insert(f);
  return out;
}

bool TakesInput(const QWidget* w)
{
  return qobject_cast<const QComboBox*>(w) || qobject_cast<const QLineEdit*>(w) ||
         qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w) ||
         qobject_cast<const QAbstractItemView*>(w) || qobject_cast<const QAbstractSpinBox*>(w) ||
         qobject_cast<const QCheckBox*>(w) || qobject_cast<const QRadioButton*>(w);
}

// What is wrong with the dialog as it opened: a page shown that the tab row hides, a shown page with
// no control to use, a choice that shows nothing, an analog kind other than the configuration's.
std::vector<std::string> Faults(QWidget& dialog)
{
  std::vector<std::string> out;
  QWidget* shown = &dialog;
  for (QTabWidget* tabs : dialog.findChildren<QTabWidget*>()) {
    if (!tabs->isVisible()) continue;
    const int at = tabs->currentIndex();
    if (at < 0 || !tabs->isTabVisible(at) || !tabs->isTabEnabled(at)) {
      out.push_back("shows the hidden page " + (at < 0 ? std::string("none") : tabs->widget(at)->objectName().toStdString()));
      continue;
    }
    if (shown == &dialog) shown = tabs->widget(at);
  }
  int usable = 0;
  for (QWidget* w : shown->findChildren<QWidget*>())
    if (w->isVisible() && w->isEnabled() && TakesInput(w)) ++usable;
  if (usable == 0) out.push_back("holds no control to use on its shown page " + shown->objectName().toStdString());
  for (QComboBox* combo : shown->findChildren<QComboBox*>())
    if (combo->isVisible() && combo->currentIndex() < 0 && combo->currentText().isEmpty())
      out.push_back(kxtest::PathOf(combo) + " shows nothing");
  if (auto* out7 = qobject_cast<TFormAnaOut7*>(&dialog); out7 && out7->Output())
    if (out7->ComboAoutKind->currentIndex() != out7->Output()->Kind.GetValue())
      out.push_back("kind " + std::to_string(out7->ComboAoutKind->currentIndex()) + ", the output's " +
                    std::to_string(out7->Output()->Kind.GetValue()));
  if (auto* in7 = qobject_cast<TFormAnaIn7*>(&dialog); in7 && !in7->Input()) out.push_back("shows no input");
  if (dialog.windowTitle().isEmpty()) out.push_back("has no title");
  return out;
}

// The dialog belongs to the main window and lies over it, wholly on the screen.
std::vector<std::string> PlaceFaults(QWidget& dialog, QWidget& main)
{
  std::vector<std::string> out;
  const QWindow* own = dialog.windowHandle();
  const bool child = dialog.parentWidget() && dialog.parentWidget()->window() == &main;
  if (!child && (!own || own->transientParent() != main.windowHandle())) out.push_back("does not belong to the main window");
  const QRect placed = dialog.frameGeometry();
  const QRect screen = main.screen()->availableGeometry();
  if (!screen.contains(placed)) out.push_back("lies off the screen");
  const QRect over = main.frameGeometry();
  if (!placed.intersects(over)) out.push_back("opens away from the main window");
  else if (placed.width() <= over.width() && placed.height() <= over.height() &&
           (std::abs(placed.center().x() - over.center().x()) > 1 || std::abs(placed.center().y() - over.center().y()) > 1) &&
           screen.contains(QRect(over.center() - QPoint(placed.width() / 2, placed.height() / 2), placed.size())))
    out.push_back("is not centred over the main window");
  return out;
}

class PageDialogs : public ::testing::TestWithParam<TableRow> {};

// The two checks one walk over the openers makes, as their failures name them.
constexpr const char* kOpensWhole = "EachOpensWholeWithTheValuesOverTheMainWindow: ";
constexpr const char* kCancelLeaves = "CancelLeavesTheConfigurationAndItsMarkAsTheyWere: ";

// Checks the dialogs a click opened and closes them; an action list's Add opens each kind's editor.
class DialogWalk {
public:
  DialogWalk(TFormMain& form, const QString& shots) : form_(form), shots_(shots)
  {
    // A chooser's own loop ends when it hides; asked for a kind, it takes it.
    QObject::connect(&chooser_, &QTimer::timeout, [this] {
      for (platform::Form* f : platform::AllForms())
        if (auto* c = qobject_cast<ChooserForm*>(f); c && c->isVisible()) {
          if (kind_ >= 0 && c->VirtualStringTree1->Child(nullptr, uint32_t(kind_))) {
            c->VirtualStringTree1->SetFocusedNode(c->VirtualStringTree1->Child(nullptr, uint32_t(kind_)));
            c->BtnOk->click();
          } else {
            c->hide();
          }
        }
    });
    chooser_.start(20);
  }
  // `more` sees each dialog the click opened once it was checked, before it is closed.
  using More = std::function<void(platform::Form& dialog, const std::string& path)>;
  void Click(QAbstractButton& b, const std::string& tag, const More& more = {})
  {
    const std::set<platform::Form*> before = ShownForms(form_);
    const std::string path = kxtest::PathOf(&b);
    b.click();
    kxtest::SettleProgram(form_);
    for (platform::Form* dialog : ShownForms(form_)) {
      if (before.count(dialog)) continue;
      if (!qobject_cast<TFormMsgBox*>(dialog)) Check(*dialog, path, tag);
      if (auto* list = qobject_cast<TFormActionList*>(dialog))
        for (const int kind : {0, 1}) {
          kind_ = kind;
          Click(*list->BtnAdd, tag + "_kind" + std::to_string(kind));
          kind_ = -1;
        }
      if (more) more(*dialog, path);
      dialog->close();
      if (dialog->isVisible()) dialog->hide();
      QApplication::processEvents();
    }
  }
  std::map<std::string, int> opened;

private:
  void Check(QWidget& dialog, const std::string& path, const std::string& tag)
  {
    const std::string name = dialog.objectName().toStdString();
    if (opened[name]++ == 0 && !shots_.isEmpty())
      QApplication::primaryScreen()->grabWindow(0).save(shots_ + "/Place_" + QString::fromStdString(tag + "_" + name) + ".png");
    for (const std::string& fault : Faults(dialog)) ADD_FAILURE() << kOpensWhole << path << " opens " << name << ", which " << fault;
    for (const std::string& fault : PlaceFaults(dialog, form_))
      ADD_FAILURE() << kOpensWhole << path << " opens " << name << ", which " << fault;
  }
  TFormMain& form_;
  QString shots_;
  QTimer chooser_;
  int kind_ = -1;
};

// Each shown page's buttons in turn: a click that opens a dialog (the notices aside) has it checked
// and closed again. With KX_SCREENSHOT_DIR set, the screen is grabbed as each kind first opens, in
// each language.
// The buttons a page offers that open something: not its check boxes, choices or tabs.
std::vector<QPointer<QAbstractButton>> DialogOpenersOf(QWidget& page)
{
  std::vector<QPointer<QAbstractButton>> buttons;
  for (QAbstractButton* b : page.findChildren<QAbstractButton*>())
    if (!qobject_cast<QCheckBox*>(b) && !qobject_cast<QRadioButton*>(b) && !qobject_cast<QTabBar*>(b->parentWidget()))
      buttons.emplace_back(b);
  return buttons;
}

// Each shown page chosen in turn, and each of its openers still shown and enabled handed to `click`.
template <typename Click>
void ForEachOpener(QTabWidget& pages, Click click)
{
  for (int i = 0; i < pages.count(); ++i) {
    QWidget* page = pages.widget(i);
    if (!pages.isTabVisible(i) || qobject_cast<platform::Form*>(page) || page->findChild<platform::Form*>()) continue;
    pages.setCurrentIndex(i);
    QApplication::processEvents();
    for (const QPointer<QAbstractButton>& b : DialogOpenersOf(*page))
      if (b && b->isVisible() && b->isEnabled()) click(*b);
  }
}

// What a Cancel must leave as it was: the image the configuration writes and the change mark.
struct HeldConfiguration {
  QByteArray image;
  bool saved;
  bool operator==(const HeldConfiguration&) const = default;
};

// Where two images part first, for the failure's line.
std::string FirstDifference(const QByteArray& a, const QByteArray& b)
{
  std::string out = std::to_string(a.size()) + "/" + std::to_string(b.size()) + " bytes, differing at";
  int shown = 0;
  for (qsizetype at = 0; at < std::min(a.size(), b.size()) && shown < 12; ++at)
    if (a[at] != b[at]) {
      out += " " + std::to_string(at) + ":" + QByteArray(1, a[at]).toHex().toStdString() + "/" +
             QByteArray(1, b[at]).toHex().toStdString();
      ++shown;
    }
  return out;
}

HeldConfiguration Held(TFormMain& form)
{
  // The image carries the clock a write sets: the same instant for every look.
  kxtest::FakeClock frozen;
  QBuffer buffer;
  buffer.open(QIODevice::WriteOnly);
  form.GetController()->SaveEep(buffer);
  return {buffer.data(), form.IsSaved()};
}

// Changes what the dialog lets the user change: in a picker a user added (its name typed and
// taken) and chosen, elsewhere the first box ticked and a letter typed into the first field.
void ChangeIn(QWidget& dialog)
{
  if (auto* picker = qobject_cast<TFormKX6UserList*>(&dialog)) {
    if (picker->BtnAdd->isVisible() && picker->BtnAdd->isEnabled()) {
      QTest::mouseClick(picker->BtnAdd, Qt::LeftButton);
      picker->MFEdit1->clear();
      QTest::keyClicks(picker->MFEdit1, "N0");
      QTest::keyClick(picker->MFEdit1, Qt::Key_Return);
      QTest::keyClick(picker->MFEdit1, Qt::Key_Escape);
    }
    platform::VirtualStringTree* all = picker->VSTAvailable;
    if (platform::VirtualNode* last = all->GetLast()) {
      all->ClearSelection();
      all->SetSelected(last, true);
      QTest::mouseClick(picker->BtnSelect, Qt::LeftButton);
    }
    return;
  }
  for (QCheckBox* box : dialog.findChildren<QCheckBox*>())
    if (box->isVisible() && box->isEnabled()) {
      box->click();
      break;
    }
  for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
    if (edit->isVisible() && edit->isEnabled() && !edit->isReadOnly()) {
      edit->setFocus();
      QTest::keyClicks(edit, "7");
      QTest::keyClick(edit, Qt::Key_Tab);
      break;
    }
  // A recipients button: a user added in its list window and every user chosen, the window closed.
  for (QToolButton* users : dialog.findChildren<QToolButton*>(QRegularExpression("^BtnUList")))
    if (users->isVisible() && users->isEnabled()) {
      users->click();
      QApplication::processEvents();
      for (platform::Form* f : platform::AllForms())
        if (f->objectName() == "FormUserList" && f->isVisible()) {
          for (const char* button : {"BtnAdd", "BtnAddAll", "BtnOk"})
            if (auto* b = f->findChild<QPushButton*>(button); b && b->isEnabled()) QTest::mouseClick(b, Qt::LeftButton);
          QApplication::processEvents();
        }
      break;
    }
}

// Each dialog with a Cancel that a page's button opens, the first of its kind: changed, then cancelled, it
// leaves the image and the change mark exactly as they were, saved or changed before.
class CancelCheck {
public:
  explicit CancelCheck(TFormMain& form) : form_(form) {}
  // Before an opener's click: every other dialog starts from a changed configuration, and the mark must
  // stay as it was either way.
  void Before()
  {
    savedBefore_ = !savedBefore_;
    Again();
  }
  // Before another click of the same opener: the same mark again.
  void Again()
  {
    form_.SetSaved(savedBefore_);
    before_ = Held(form_);
  }
  bool Wants(platform::Form& dialog) const
  {
    auto* cancel = dialog.findChild<QPushButton*>("BtnCancel");
    return cancel && cancel->isVisible() && !cancelled.count(dialog.objectName().toStdString());
  }
  void Cancel(platform::Form& dialog, const std::string& path)
  {
    auto* cancel = dialog.findChild<QPushButton*>("BtnCancel");
    const std::string name = dialog.objectName().toStdString();
    cancelled.insert(name);
    ChangeIn(dialog);
    if (!(Held(form_) == before_)) changed.insert(name);
    QTest::mouseClick(cancel, Qt::LeftButton);
    kxtest::SettleProgram(form_);
    EXPECT_FALSE(dialog.isVisible()) << kCancelLeaves << path << " opens " << name;
    EXPECT_TRUE(Held(form_) == before_) << kCancelLeaves << path << " opens " << name << ", whose Cancel leaves "
                                        << (Held(form_).image == before_.image ? "" : "another image (" + FirstDifference(before_.image, Held(form_).image) + ") and ")
                                        << (Held(form_).saved ? "the saved mark" : "the changed mark");
  }
  // A click of the opener whose new dialogs are only cancelled and closed.
  void Click(QAbstractButton& b)
  {
    const std::set<platform::Form*> shown = ShownForms(form_);
    const std::string path = kxtest::PathOf(&b);
    b.click();
    kxtest::SettleProgram(form_);
    for (platform::Form* dialog : ShownForms(form_)) {
      if (shown.count(dialog)) continue;
      if (Wants(*dialog)) Cancel(*dialog, path);
      dialog->close();
      if (dialog->isVisible()) dialog->hide();
      QApplication::processEvents();
    }
  }
  std::set<std::string> cancelled, changed;

private:
  TFormMain& form_;
  bool savedBefore_ = true;
  HeldConfiguration before_;
};

// The dialogs the rows whose pages have them must have opened and cancelled.
void ExpectTheRowsDialogs(const TableRow& row, const std::map<std::string, int>& opened, const CancelCheck& cancels)
{
  std::string seen, cancelledSeen;
  for (const auto& [name, times] : opened) seen += name + " ";
  for (const std::string& name : cancels.cancelled) cancelledSeen += name + " ";
  ::testing::Test::RecordProperty("dialogs", seen);
  ::testing::Test::RecordProperty("cancelled", cancelledSeen);
  // The rows whose pages have them open the analog, action-list, editor and user dialogs at least, and
  // cancel a changed picker, action list and analog input dialog.
  if (row.module->name == std::string("A4__D3__80")) {
    for (const char* dialog : {"FormAnaIn7", "FormActionList", "FormKX6UserList", "FormKX6actSMS", "FormKX6actDTMF"})
      EXPECT_TRUE(opened.count(dialog)) << kOpensWhole << seen;
    if ((row.row.type & 0xFFFFFF) == 0xA4D381) {
      EXPECT_TRUE(opened.count("FormAnaOut7")) << kOpensWhole << seen;
    }
    for (const char* dialog : {"FormKX6UserList", "FormActionList"})
      EXPECT_TRUE(cancels.cancelled.count(dialog)) << kCancelLeaves << cancelledSeen;
    EXPECT_TRUE(cancels.changed.count("FormKX6UserList")) << kCancelLeaves << "the picker's change did not reach the configuration";
  }
  for (const uint32_t type : {0x19D382u, 0x30D382u})
    if ((row.row.type & 0xFFFFFF) == type) {
      EXPECT_TRUE(cancels.cancelled.count("FormAnaIn")) << kCancelLeaves << cancelledSeen;
      EXPECT_TRUE(cancels.changed.count("FormAnaIn")) << kCancelLeaves << "the analog dialog's change did not reach the configuration";
    }
}

// One walk over every shown page's openers makes two checks, each named in its failures: every dialog
// opens whole with the values over the main window, and the Cancel of each kind of dialog leaves the
// configuration and its mark as they were (in the first language).
TEST_P(PageDialogs, EachOpensWholeWithTheValuesAndItsCancelLeavesTheConfigurationAsItWas)
{
  RowWindow w(GetParam());
  TFormMain& form = w.form;
  ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
  if (form.OptionsWindow().isVisible()) form.OptionsWindow().close();
  const QString shots = qEnvironmentVariable("KX_SCREENSHOT_DIR");
  SafeAnswers answers;
  std::map<std::string, int> opened;
  CancelCheck cancels(form);
  const std::vector<std::pair<const char*, const char*>> languages =
      shots.isEmpty() ? std::vector<std::pair<const char*, const char*>>{{"", "cs"}}
                      : std::vector<std::pair<const char*, const char*>>{{"Čeština", "cs"}, {"English", "en"}, {"Svenska", "sv"}};
  for (const auto& [language, code] : languages) {
    if (*language) {
      QComboBox* combo = form.OptionsWindow().ComboLanguage;
      combo->setCurrentIndex(combo->findText(QString::fromUtf8(language)));
      QApplication::processEvents();
    }
    const bool cancelling = language == languages.front().first;
    form.SetSaved(true);
    form.GetController()->NewConfigurationClick(GetParam().row.type, GetParam().row.version);
    auto* frame = form.findChild<DevicePageFrame*>();
    ASSERT_NE(frame, nullptr);
    QTabWidget* pages = frame->findChild<TDevicePageControl*>();
    ASSERT_NE(pages, nullptr);
    DialogWalk walk(form, shots);
    const std::string tag = kxtest::RowName(GetParam()) + "_" + code;
    ForEachOpener(*pages, [&](QAbstractButton& b) {
      if (!cancelling) return walk.Click(b, tag);
      cancels.Before();
      bool again = false;
      walk.Click(b, tag, [&](platform::Form& dialog, const std::string& path) {
        if (!cancels.Wants(dialog)) return;
        // An action list's Add has opened its editors by now: its Cancel is checked on a click of its own.
        if (qobject_cast<TFormActionList*>(&dialog)) again = true;
        else cancels.Cancel(dialog, path);
      });
      if (!again) return;
      cancels.Again();
      cancels.Click(b);
    });
    for (const auto& [name, times] : walk.opened) opened[name] += times;
  }
  ExpectTheRowsDialogs(GetParam(), opened, cancels);
  form.SetSaved(true);
}

// The first page the tab row shows, and the one chosen.
std::pair<std::string, std::string> FirstAndChosen(TFormMain& form)
{
  auto* frame = form.findChild<DevicePageFrame*>();
  QTabWidget* pages = frame ? frame->findChild<TDevicePageControl*>() : nullptr;
  if (!pages) return {"no pages", ""};
  int first = 0;
  while (first < pages->count() && !pages->isTabVisible(first)) ++first;
  const auto name = [pages](int i) { return i < 0 || i >= pages->count() ? std::string("none") : pages->widget(i)->objectName().toStdString(); };
  return {name(first), name(pages->currentIndex())};
}

// Chooses the last page shown, as a user who looked at it.
void ChooseLastPage(TFormMain& form)
{
  auto* frame = form.findChild<DevicePageFrame*>();
  QTabWidget* pages = frame ? frame->findChild<TDevicePageControl*>() : nullptr;
  if (!pages) return;
  for (int i = pages->count() - 1; i >= 0; --i)
    if (pages->isTabVisible(i) && !qobject_cast<platform::Form*>(pages->widget(i))) {
      pages->setCurrentIndex(i);
      return;
    }
}

// Each type opens on its first page after File > New, a load, Connect and Read, whichever page
// the window showed before.
TEST_P(PageDialogs, OpensOnItsFirstPage)
{
  const DeviceTypeRow& row = GetParam().row;
  QStringList args{"--type", QString::fromStdString(devsim::SimTypeText(row.type)), "--version",
                   QString::fromStdString(devsim::SimVersionText(row.version)), "--protocol",
                   QString::number(GetParam().module->protocols.back()), "--password", "1234"};
  if (!row.variant.empty()) args << "--variant" << QString::fromStdString(row.variant);
  kxtest::Simulator sim(args);
  ASSERT_FALSE(sim.path.empty()) << "kx-devsim did not start";
  QTemporaryDir dir;
  const std::string file = dir.filePath("row.xml").toStdString();
  // New and load each begin with a new configuration of their own, so they share a window; Connect and
  // Read each need a fresh one.
  std::unique_ptr<RowWindow> w;
  for (const char* how : {"New", "load", "Connect", "Read"}) {
    const std::string step = how;
    if (step != "load") {
      w.reset();
      w = std::make_unique<RowWindow>(GetParam(), std::vector<std::string>{"/PORT=" + sim.path, "/PASSWORD=1234"});
    }
    TFormMain& form = w->form;
    ASSERT_TRUE(RunUntil([&] { return form.IsRunning(); }, 5000));
    if (form.OptionsWindow().isVisible()) form.OptionsWindow().close();
    if (step == "New" || step == "load") {
      form.GetController()->NewConfigurationClick(row.type, row.version);
      form.SetSaved(true);
    }
    if (step == "New") {
      ChooseLastPage(form);
      form.GetController()->NewConfigurationClick(row.type, row.version);
    } else if (step == "load") {
      ASSERT_TRUE(form.SaveConfigFile(QString::fromStdString(file)));
      ChooseLastPage(form);
      form.GetController()->NewConfigurationClick(row.type, row.version);
      ChooseLastPage(form);
      form.LoadConfigFile(QString::fromStdString(file), false);
    } else {
      // A fresh window holds no pages: the program builds the device's.
      if (step == "Connect") form.BtnConnectClick();
      else form.ReadEEPROMClick();
      ASSERT_TRUE(RunUntil([&] { return form.GetController()->GetCurrentIndex() >= 0 && form.findChild<DevicePageFrame*>(); }, 30000))
          << step;
      if (step == "Read") {
        ASSERT_TRUE(RunUntil([&] { return form.MessageWindow().QueueLength() > 0; }, 30000)) << "no read result";
      }
      while (form.MessageWindow().QueueLength() > 0) form.MessageWindow().BtnOkClick();
    }
    const auto [first, chosen] = FirstAndChosen(form);
    EXPECT_EQ(chosen, first) << "after " << step;
    form.SetSaved(true);
  }
}

INSTANTIATE_TEST_SUITE_P(Types, PageDialogs, ::testing::ValuesIn(kxtest::TableRows()),
                         [](const auto& info) { return kxtest::RowName(info.param); });

} // namespace
