// Every device's pages driven as a user drives them: each bound control of each page is changed
// through its widget (clicks and keys), the configuration is written into kx-devsim serving that
// device, and a fresh program that reads the device back must show the same on every control, in
// the analog-input dialog and in the first action list.
#include "ProgramWindow.h"
#include "analog/ui/TFormAnaIn.h"
#include "analog/ui/TFormAnaIn7.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormMain.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "devices/a-series/ui/TFrameKXA7.h"
#include "devices/pages/ui/DevicePageFrame.h"
#include "foundation/ZelFormat.h"
#include "foundation/ui/TIACheckControl.h"
#include "lists/ui/ListDialogs.h"
#include "lists/ui/TActionMemo.h"
#include "lists/ui/TFormActionList.h"
#include "lists/ui/TFormChooseActionKindV2.h"
#include "lists/ui/TFormKX6act.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "model/VSVBA_TelNum.h"
#include "model/ui/ControlBinding.h"
#include "model/ui/ControlEvents.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "support/DevsimPty.h"
#include "support/RunUntil.h"
#include "support/RefusedControls.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QFocusEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QRadioButton>
#include <QSlider>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::RunUntil;

struct PageEditCase {
  const char* name;
  std::vector<const char*> sim;  // kx-devsim's arguments
  // Controls of what the configuration file holds and the device does not (the read shows the
  // device's form of it).
  std::vector<const char*> fileOnly = {};
  // The simulator's image holds texts the program puts its own in place of on a read (the B5 3.00's
  // battery texts in the language's words): the first read tells it and leaves it to save.
  bool toldOnRead = false;
};

void PrintTo(const PageEditCase& c, std::ostream* os) { *os << c.name; }

// The frame the main window shows now.
DevicePageFrame* ShownFrame(TFormMain& form)
{
  for (DevicePageFrame* f : form.findChildren<DevicePageFrame*>())
    if (f->isVisible() && f->findChild<TDevicePageControl*>()) return f;
  return nullptr;
}

TDevicePageControl* Pages(DevicePageFrame& frame) { return frame.findChild<TDevicePageControl*>(); }

// A path that names the same control in another program's frame of the same device: object
// names, or the class and the place among its siblings of that class.
std::string ControlPath(const QWidget* w, const QWidget* frame)
{
  std::string path;
  for (const QObject* o = w; o && o != frame; o = o->parent()) {
    std::string part = o->objectName().toStdString();
    if (part.empty()) {
      int place = 0;
      if (const QObject* p = o->parent())
        for (const QObject* s : p->children()) {
          if (s == o) break;
          if (s->metaObject() == o->metaObject() && s->objectName().isEmpty()) ++place;
        }
      part = std::string(o->metaObject()->className()) + "#" + std::to_string(place);
    }
    path = path.empty() ? part : part + "/" + path;
  }
  return path;
}

bool HasEvents(const QWidget* w)
{
  const ControlEvents* e = ControlEvents::Find(w);
  return e && (e->OnChange || e->OnClick || e->OnExit);
}

// What a control shows, as text; empty for a control the test leaves alone.
std::string Shown(const QWidget* w)
{
  if (auto* c = qobject_cast<const TIACheckControl*>(w)) return c->GetChecked() ? "[x]" : "[ ]";
  if (auto* b = qobject_cast<const QCheckBox*>(w)) return b->isChecked() ? "[x]" : "[ ]";
  if (auto* b = qobject_cast<const QRadioButton*>(w)) return b->isChecked() ? "(x)" : "( )";
  if (auto* c = qobject_cast<const QComboBox*>(w)) return "<" + c->currentText().toStdString() + ">";
  if (auto* s = qobject_cast<const QAbstractSlider*>(w)) return "|" + std::to_string(s->value()) + "|";
  if (auto* e = qobject_cast<const QLineEdit*>(w)) return "'" + e->text().toStdString() + "'";
  if (auto* m = qobject_cast<const QPlainTextEdit*>(w)) return "{" + m->toPlainText().toStdString() + "}";
  return {};
}

// Every bound control of every page, by path, with what it shows; each page is shown first, so
// that what it shows is what its bindings put there.
std::map<std::string, std::string> Snapshot(DevicePageFrame& frame)
{
  std::map<std::string, std::string> shown;
  QTabWidget& pages = *Pages(frame);
  const int current = pages.currentIndex();
  for (int i = 0; i < pages.count(); ++i) {
    if (!pages.isTabVisible(i)) continue;
    pages.setCurrentIndex(i);
    QApplication::processEvents();
    for (QWidget* w : pages.widget(i)->findChildren<QWidget*>())
      if (w->isVisible() && HasEvents(w)) {
        const std::string s = Shown(w);
        if (!s.empty()) shown[ControlPath(w, &frame)] = s;
      }
  }
  pages.setCurrentIndex(current);
  return shown;
}

bool IsBox(const QWidget* w)
{
  return qobject_cast<const QAbstractButton*>(w) || qobject_cast<const TIACheckControl*>(w);
}

bool ShowsRed(const QWidget* w) { return w->palette().color(QPalette::Text) == QColor(Qt::red); }

// A text the field may take, different from what it holds: another last digit, another last
// letter, or a short text in an empty field.
QString OtherText(const QString& text, int n)
{
  if (text.isEmpty()) return QString::number(1 + n % 9);
  QString other = text;
  const QChar last = text.back();
  if (last.isDigit()) other.back() = QChar('0' + (last.digitValue() + 1 + n % 8) % 10);
  else if (last.isLetter()) other.back() = QChar((last.toUpper() == 'K' ? 'M' : 'K'));
  else other += QChar('0' + n % 10);
  return other;
}

struct EditCount {
  int checks = 0, combos = 0, tracks = 0, texts = 0, refused = 0;
};

void Commit(QWidget* w)
{
  QTest::keyClick(w, Qt::Key_Return);
  QApplication::processEvents();
}

// The focus leaves the control, as when the user tabs on.
void LeaveControl(QWidget* w)
{
  QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(w, &out);
  QApplication::processEvents();
}

// Changes one control as a user would; false when it took nothing.
bool EditControl(QWidget* w, int n, EditCount& count)
{
  if (auto* c = qobject_cast<TIACheckControl*>(w)) {
    QTest::mouseClick(c, Qt::LeftButton);
    ++count.checks;
    return true;
  }
  if (auto* b = qobject_cast<QCheckBox*>(w)) {
    QTest::mouseClick(b, Qt::LeftButton);
    ++count.checks;
    return true;
  }
  if (auto* b = qobject_cast<QRadioButton*>(w)) {
    if (b->isChecked()) return false;
    QTest::mouseClick(b, Qt::LeftButton);
    ++count.checks;
    return true;
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    if (c->count() < 2) return false;
    c->setFocus();
    QTest::keyClick(c, c->currentIndex() + 1 < c->count() ? Qt::Key_Down : Qt::Key_Up);
    Commit(c);
    ++count.combos;
    return true;
  }
  if (auto* s = qobject_cast<QAbstractSlider*>(w)) {
    s->setFocus();
    QTest::keyClick(s, s->value() < s->maximum() ? Qt::Key_Right : Qt::Key_Left);
    ++count.tracks;
    return true;
  }
  if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
    // A message text: the user types one of their own.
    if (m->isReadOnly()) return false;
    m->setFocus();
    m->selectAll();
    QTest::keyClicks(m, "ALARM " + QString::number(n));
    ++count.texts;
    return true;
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->isReadOnly()) return false;
    const QString before = e->text();
    e->setFocus();
    e->selectAll();
    QTest::keyClicks(e, OtherText(before, n));
    // Enter in the three-state dialog is its OK, which a refused value holds back with a message:
    // the user who sees the field red takes it back first.
    const bool enterCloses = qobject_cast<TFormAnaIn*>(e->window()) != nullptr;
    if (enterCloses) LeaveControl(e);
    else Commit(e);
    if (ShowsRed(e) || e->text() == before) {
      // The field refuses it: the user takes it back.
      QTest::keyClick(e, Qt::Key_Escape);
      QApplication::processEvents();
      ++count.refused;
      return false;
    }
    if (enterCloses) Commit(e);
    ++count.texts;
    return true;
  }
  return false;
}

// The page's user table with its Add button, where the device has one.
struct UserTable {
  platform::VirtualStringTree* tree = nullptr;
  QAbstractButton* add = nullptr;
  std::vector<int> columns;  // phone, name, code
};

UserTable FindUserTable(DevicePageFrame& frame)
{
  UserTable t;
  if ((t.tree = frame.findChild<platform::VirtualStringTree*>("VSTAllUsers"))) t.columns = {0, 1, 2};
  else if ((t.tree = frame.findChild<platform::VirtualStringTree*>("VSTGlobalUserList"))) t.columns = {1, 0, 2};
  t.add = frame.findChild<QAbstractButton*>("BtnAddGlobalUser");
  QTabWidget& pages = *Pages(frame);
  for (int i = 0; t.tree && i < pages.count(); ++i)
    if (pages.widget(i)->isAncestorOf(t.tree) && !pages.isTabVisible(i)) t.tree = nullptr;
  return t;
}

// The editor the table opened for its focused cell.
QLineEdit* CellEditor(platform::VirtualStringTree& tree)
{
  for (QLineEdit* e : tree.window()->findChildren<QLineEdit*>())
    if (e->isVisible() && !HasEvents(e) && (tree.isAncestorOf(e) || e->objectName() == "VSTEditor1Edit")) return e;
  return nullptr;
}

// Typed as people write a number; the table keeps it without the blanks and dashes.
const char* const kUserCells[3] = {"+420 777-111 222", "Jana", "4321"};
const std::vector<std::string> kUserShown = {"+420777111222", "Jana", "4321"};

// Users > Add, then the phone, the name and the code typed in the new row, each ended with Enter.
void AddUserByTyping(DevicePageFrame& frame, UserTable& t)
{
  Pages(frame)->setCurrentWidget(Pages(frame)->widget(0));
  for (int i = 0; i < Pages(frame)->count(); ++i)
    if (Pages(frame)->widget(i)->isAncestorOf(t.tree)) Pages(frame)->setCurrentIndex(i);
  QApplication::processEvents();
  const uint32_t rows = t.tree->RootNodeCount();
  QTest::mouseClick(t.add, Qt::LeftButton);
  ASSERT_EQ(t.tree->RootNodeCount(), rows + 1);
  // The row's cells in the order the table takes them, left to right.
  std::vector<std::pair<int, const char*>> cells;
  for (int k = 0; k < 3; ++k) cells.push_back({t.columns[size_t(k)], kUserCells[k]});
  std::sort(cells.begin(), cells.end());
  for (const auto& [column, text] : cells) {
    ASSERT_TRUE(t.tree->IsEditing()) << "column " << column;
    ASSERT_EQ(t.tree->EditedColumn(), column);
    QLineEdit* editor = CellEditor(*t.tree);
    ASSERT_TRUE(editor) << "column " << column;
    editor->selectAll();
    QTest::keyClicks(editor, QString::fromUtf8(text));
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();
  }
  if (t.tree->IsEditing()) t.tree->EndEditNode();
}

// The cells of the table's last row: phone, name, code.
std::vector<std::string> LastUser(const UserTable& t)
{
  std::vector<std::string> cells;
  if (!t.tree || t.tree->RootNodeCount() == 0) return cells;
  platform::VirtualNode* last = t.tree->Child(nullptr, t.tree->RootNodeCount() - 1);
  for (int column : t.columns) cells.push_back(t.tree->Text(last, column));
  return cells;
}

// Numbers typed as people write them, and what the field, and then the device, keeps: blanks and
// dashes dropped, a leading "00" the international form, Italy's "(0)" kept as the 0 it dials.
const std::pair<const char*, const char*> kTypedPhones[] = {{"+420 777-111 222", "+420777111222"},
                                                            {"+39 (0)6 1234 5678", "+390612345678"},
                                                            {"00420777111444", "+420777111444"}};

// Types those numbers into the frame's first phone fields; each field's path with what it shows.
std::map<std::string, std::string> TypePhones(DevicePageFrame& frame)
{
  std::map<std::string, std::string> typed;
  QTabWidget& pages = *Pages(frame);
  size_t k = 0;
  for (int i = 0; i < pages.count() && k < std::size(kTypedPhones); ++i) {
    if (!pages.isTabVisible(i)) continue;
    pages.setCurrentIndex(i);
    QApplication::processEvents();
    for (QLineEdit* e : pages.widget(i)->findChildren<QLineEdit*>()) {
      if (k == std::size(kTypedPhones)) break;
      if (!e->objectName().startsWith("EditPhoneNumber") || !e->isVisible() || !e->isEnabled() || e->isReadOnly() ||
          !HasEvents(e))
        continue;
      const auto [text, kept] = kTypedPhones[k++];
      e->setFocus();
      e->selectAll();
      QTest::keyClicks(e, QString::fromUtf8(text));
      Commit(e);
      LeaveControl(e);
      const std::string path = ControlPath(e, &frame);
      EXPECT_EQ(e->text().toStdString(), kept) << path << " typed " << text;
      EXPECT_FALSE(ShowsRed(e)) << path;
      typed[path] = "'" + std::string(kept) + "'";
    }
  }
  return typed;
}

// Edits every bound control under `root` (boxes or the others) as a user would, each then left;
// a control that does not show what it was set to once left fails.
void EditAll(QWidget& root, QWidget& frame, bool boxes, int& n, EditCount& count,
             const std::function<void()>& reopen = {})
{
  for (QWidget* w : root.findChildren<QWidget*>()) {
    // Enter in a dialog's field is its OK: the user opens it again for the next field.
    if (reopen && !root.isVisible()) reopen();
    // A kind asks first and brings the kind's defaults: it is changed once, before the rest.
    if (w->objectName().startsWith("ComboAinKind")) continue;
    if (!w->isVisible() || !w->isEnabled() || !HasEvents(w) || IsBox(w) != boxes || Shown(w).empty() ||
        !EditControl(w, n++, count))
      continue;
    // The user moves on: the control shows what it stored.
    const std::string set = Shown(w);
    LeaveControl(w);
    if (Shown(w) != set)
      ADD_FAILURE() << ControlPath(w, &frame) << " was set to " << set << ", shows " << Shown(w) << " once left";
  }
}

// The analog-input dialog of the frame's first analog input, opened with the button of its row,
// with its OK button (none: it takes what is set as it goes); none where the frame has no such rows.
struct AnalogDialog {
  QWidget* window = nullptr;
  QAbstractButton* ok = nullptr;
};

AnalogDialog OpenAnalogDialog(kxtest::ProgramWindow& program, DevicePageFrame& frame)
{
  QAbstractButton* details = frame.findChild<QAbstractButton*>("BtnAinDetail1");
  if (auto* f = qobject_cast<TFrameKXA7*>(&frame))
    details = f->AnalogInputRows.empty() ? nullptr : f->AnalogInputRows[0].Details;
  if (!details) return {};
  QTabWidget& pages = *Pages(frame);
  for (int i = 0; i < pages.count(); ++i)
    if (pages.widget(i)->isAncestorOf(details)) pages.setCurrentIndex(i);
  QApplication::processEvents();
  if (!details->isVisible() || !details->isEnabled()) return {};
  QTest::mouseClick(details, Qt::LeftButton);
  if (TFormAnaIn7* d = program.dialogs.AnalogInput.get(); d && d->isVisible()) return {d, nullptr};
  if (TFormAnaIn* d = program.dialogs.ThreeStateInput.get(); d && d->isVisible()) return {d, d->BtnOK};
  return {};
}

// The input's kind, changed to the next one in the dialog's kind box after "Yes" to the question:
// the new kind's levels, zones and delays are then the ones edited.
void ChangeAnalogKind(kxtest::ProgramWindow& program, QWidget& dialog)
{
  for (QComboBox* kind : dialog.findChildren<QComboBox*>())
    if (kind->objectName().startsWith("ComboAinKind") && kind->isVisible() && kind->isEnabled() &&
        kind->count() > 1) {
      const QString before = kind->currentText();
      program.boxes.Expect("change the type of the input?", platform::IDYES);
      kind->setFocus();
      QTest::keyClick(kind, kind->currentIndex() + 1 < kind->count() ? Qt::Key_Down : Qt::Key_Up);
      Commit(kind);
      EXPECT_NE(kind->currentText(), before);
      return;
    }
}

void CloseAnalogDialog(const AnalogDialog& dialog)
{
  if (dialog.ok) QTest::mouseClick(dialog.ok, Qt::LeftButton);
  else dialog.window->close();
  QApplication::processEvents();
}

std::map<std::string, std::string> DialogSnapshot(QWidget& dialog)
{
  std::map<std::string, std::string> shown;
  for (QWidget* w : dialog.findChildren<QWidget*>())
    if (w->isVisible() && HasEvents(w)) {
      const std::string s = Shown(w);
      if (!s.empty()) shown[ControlPath(w, &dialog)] = s;
    }
  return shown;
}

// Shows the page that holds `w`.
void ShowPageOf(DevicePageFrame& frame, const QWidget* w)
{
  QTabWidget& pages = *Pages(frame);
  for (int i = 0; i < pages.count(); ++i)
    if (pages.widget(i)->isAncestorOf(w)) pages.setCurrentIndex(i);
  QApplication::processEvents();
}

// The frame's first button that opens an action list (its glyph tells), with its path.
QAbstractButton* ActionListButton(DevicePageFrame& frame, const std::string& path = {})
{
  QTabWidget& pages = *Pages(frame);
  for (int i = 0; i < pages.count(); ++i) {
    if (!pages.isTabVisible(i)) continue;
    for (QAbstractButton* b : pages.widget(i)->findChildren<QAbstractButton*>())
      if (b->property("glyph").toString().startsWith("GLYPH_KLIC") &&
          (path.empty() ? !b->isHidden() && b->isEnabled() : ControlPath(b, &frame) == path)) {
        ShowPageOf(frame, b);
        if (b->isVisible()) return b;
      }
  }
  return nullptr;
}

// What the action-list window shows of the list the button opens: its enable box and each row's
// cells; it closes with Cancel.
std::vector<std::string> ActionRows(TFormActionList& window, QAbstractButton& button)
{
  QTest::mouseClick(&button, Qt::LeftButton);
  std::vector<std::string> rows;
  if (!window.isVisible()) return rows;
  rows.push_back(window.CheckEnabled->isChecked() ? "[x]" : "[ ]");
  platform::VirtualStringTree& t = *window.VSTActions;
  for (uint32_t r = 0; r < t.RootNodeCount(); ++r) {
    std::string row;
    for (int c = 0; c < std::max(1, t.ColumnCount()); ++c) row += t.Text(t.Child(nullptr, r), c) + "|";
    rows.push_back(row);
  }
  QTest::mouseClick(window.BtnCancel, Qt::LeftButton);
  return rows;
}

// Adds an SMS action to the frame's first action list as a user does: the list's button, Add, the
// kind picked in the chooser, a text typed and the first user chosen in the action's editor, OK in
// both windows. The button's path with what the window then shows; nothing where the frame has none.
std::pair<std::string, std::vector<std::string>> AddSmsAction(kxtest::ProgramWindow& program, DevicePageFrame& frame,
                                                              const QString& text = QStringLiteral("DOOR OPEN"))
{
  QAbstractButton* button = ActionListButton(frame);
  if (!button) return {};
  TFormActionList& window = *program.dialogs.Lists->ActionList;
  QTest::mouseClick(button, Qt::LeftButton);
  EXPECT_TRUE(window.isVisible()) << ControlPath(button, &frame);
  if (!window.isVisible()) return {};
  TFormChooseActionKindV2& chooser = *program.dialogs.Lists->ChooseActionKind;
  QTimer::singleShot(0, &chooser, [&chooser] {
    chooser.VirtualStringTree1->SetFocusedNode(chooser.VirtualStringTree1->Child(nullptr, 0));
    QTest::mouseClick(chooser.BtnOk, Qt::LeftButton);
  });
  QTest::mouseClick(window.BtnAdd, Qt::LeftButton);
  auto* editor = dynamic_cast<TFormKX6actSMS*>(SharedPickerWindow());
  EXPECT_TRUE(editor && editor->isVisible());
  if (editor) {
    editor->Memo1->setFocus();
    // Key by key; a letter no key of the test's keyboard has comes as its text.
    for (const QChar c : text) QTest::sendKeyEvent(QTest::Click, editor->Memo1, Qt::Key_unknown, QString(c), Qt::NoModifier);
    if (editor->VSTAvailable->RootNodeCount() > 0) {
      platform::VirtualNode* first = editor->VSTAvailable->Child(nullptr, 0);
      editor->VSTAvailable->SetFocusedNode(first);
      editor->VSTAvailable->SetSelected(first, true);
      QTest::mouseClick(editor->BtnSelect, Qt::LeftButton);
    }
    QTest::mouseClick(editor->BtnOK, Qt::LeftButton);
  }
  QTest::mouseClick(window.BtnOk, Qt::LeftButton);
  return {ControlPath(button, &frame), ActionRows(window, *button)};
}

// A read or a write takes seconds: looking every 20 ms, not every 2, spares most of the idle turns.
constexpr int kTransferSliceMs = 20;

// Runs the read or the write the call starts until the message window tells its result: true when
// it ended well, after `notes` warnings (what the program changed on its own) and nothing else.
bool Transfer(TFormMain& form, void (TFormMain::*start)(), int ms = 60000, int notes = 0)
{
  TFormMsgBox& box = form.MessageWindow();
  while (box.QueueLength() > 0) box.BtnOkClick();
  (form.*start)();
  if (!RunUntil([&] { return box.QueueLength() > 0; }, ms, kTransferSliceMs)) return false;
  std::vector<int> icons;
  while (box.QueueLength() > 0) {
    icons.push_back(box.IconIndex());
    box.BtnOkClick();
  }
  std::vector<int> expected(size_t(notes), 1);
  expected.push_back(2);
  EXPECT_EQ(icons, expected);
  return icons == expected;
}

// The program reads the device; the frame it then shows (none, and a failure, when it did not).
DevicePageFrame* ReadIntoFrame(TFormMain& form, int notes = 0)
{
  if (!RunUntil([&] { return form.IsRunning(); }, 5000) || !Transfer(form, &TFormMain::ReadEEPROMClick, 60000, notes)) {
    ADD_FAILURE() << "the read did not end well";
    return nullptr;
  }
  return ShownFrame(form);
}

void EditEveryPageAndReadBack(const PageEditCase& c)
{
  QStringList args;
  for (const char* a : c.sim) args << a;
  kxtest::DevsimPty sim(args);
  ASSERT_FALSE(sim.path.empty());
  std::map<std::string, std::string> edited;
  EditCount count;
  bool hasUsers = false;
  std::map<std::string, std::string> dialogEdited, phones;
  std::pair<std::string, std::vector<std::string>> actions;
  {
    kxtest::ProgramWindow program({"/PORT=" + sim.path});
    TFormMain& form = program.form;
    DevicePageFrame* frame = ReadIntoFrame(form, c.toldOnRead ? 1 : 0);
    ASSERT_TRUE(frame);
    const std::map<std::string, std::string> read = Snapshot(*frame);
    EXPECT_EQ(form.IsSaved(), !c.toldOnRead) << "a plain read marks the configuration changed";
    QTabWidget& pages = *Pages(*frame);
    int n = 0;
    // Texts and choices first, then the boxes: a box may depend on a text (a number to send to).
    for (const bool boxes : {false, true})
      for (int i = 0; i < pages.count(); ++i) {
        if (!pages.isTabVisible(i)) continue;
        pages.setCurrentIndex(i);
        QApplication::processEvents();
        EditAll(*pages.widget(i), *frame, boxes, n, count);
      }
    phones = TypePhones(*frame);
    if (const AnalogDialog dialog = OpenAnalogDialog(program, *frame); dialog.window) {
      const auto reopen = [&] { OpenAnalogDialog(program, *frame); };
      ChangeAnalogKind(program, *dialog.window);
      for (const bool boxes : {false, true}) EditAll(*dialog.window, *dialog.window, boxes, n, count, reopen);
      if (!dialog.window->isVisible()) reopen();
      dialogEdited = DialogSnapshot(*dialog.window);
      CloseAnalogDialog(dialog);
    }
    UserTable users = FindUserTable(*frame);
    if (users.tree) {
      AddUserByTyping(*frame, users);
      EXPECT_EQ(LastUser(users), kUserShown);
      hasUsers = true;
    }
    // After the user: the action's editor offers the users to choose from.
    actions = AddSmsAction(program, *frame);
    edited = Snapshot(*frame);
    EXPECT_NE(edited, read) << "nothing was edited";
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty())
      for (int i = 0; i < pages.count(); ++i) {
        if (!pages.isTabVisible(i)) continue;
        pages.setCurrentIndex(i);
        QApplication::processEvents();
        form.grab().toImage().save(dir + "/PageEdits_" + c.name + "_" + pages.widget(i)->objectName() + ".png");
      }
    ASSERT_TRUE(Transfer(form, &TFormMain::WriteEEPROMClick));
    // The pages still show what was set.
    EXPECT_EQ(Snapshot(*frame), edited);
  }
  kxtest::ProgramWindow fresh({"/PORT=" + sim.path});
  DevicePageFrame* frame = ReadIntoFrame(fresh.form);
  ASSERT_TRUE(frame);
  const std::map<std::string, std::string> back = Snapshot(*frame);
  // A plain read, and a look at every page, leave nothing to save.
  EXPECT_TRUE(fresh.form.IsSaved());
  for (const auto& [path, kept] : phones) {
    const auto it = back.find(path);
    EXPECT_TRUE(it != back.end() && it->second == kept) << path << " was typed as " << kept << " and reads back "
                                                        << (it == back.end() ? "nothing" : it->second);
  }
  if (hasUsers) {
    EXPECT_EQ(LastUser(FindUserTable(*frame)), kUserShown);
  }
  if (!actions.first.empty()) {
    QAbstractButton* button = ActionListButton(*frame, actions.first);
    ASSERT_TRUE(button) << actions.first;
    EXPECT_EQ(ActionRows(*fresh.dialogs.Lists->ActionList, *button), actions.second) << actions.first;
  }
  if (!dialogEdited.empty()) {
    const AnalogDialog dialog = OpenAnalogDialog(fresh, *frame);
    ASSERT_TRUE(dialog.window);
    EXPECT_EQ(DialogSnapshot(*dialog.window), dialogEdited);
    CloseAnalogDialog(dialog);
  }
  for (const auto& [path, shown] : edited) {
    // The program's own option, kept in its settings, not in the device.
    if (path.find("EditInternationalPrefix") != std::string::npos) continue;
    if (std::any_of(c.fileOnly.begin(), c.fileOnly.end(),
                    [&](const char* name) { return path.find(name) != std::string::npos; }))
      continue;
    const auto it = back.find(path);
    if (it == back.end()) ADD_FAILURE() << path << " is not shown after the read";
    else if (it->second != shown) ADD_FAILURE() << path << " was " << shown << ", read back " << it->second;
  }
  std::printf("%s: %d check boxes, %d combo boxes, %d track bars, %d texts changed, %d texts refused, %zu phones typed, %zu dialog controls, %zu action rows\n",
              c.name, count.checks, count.combos, count.tracks, count.texts, count.refused, phones.size(), dialogEdited.size(),
              actions.second.size());
}

// Answers the question the next call asks in the message window with its left button ("go on") or
// its right one (cancel), as the user clicks; the question's text, empty when none was asked.
std::string Answered(TFormMsgBox& box, bool goOn, const std::function<void()>& call)
{
  auto asked = std::make_shared<std::string>();
  QTimer::singleShot(0, &box, [&box, goOn, asked] {
    if (!box.QuestionOpen()) return;
    *asked = box.findChild<QLabel*>("Label1")->text().toStdString();
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty())
      box.grab().save(dir + "/RefusedEditsQuestion.png");
    QTest::mouseClick(box.findChild<QPushButton*>(goOn ? "Button1" : "BtnOk"), Qt::LeftButton);
  });
  call();
  QApplication::processEvents();
  return *asked;
}

// The first visible bound edit of the frame whose name starts with `prefix`; its page is shown.
QLineEdit* FirstEdit(DevicePageFrame& frame, const QString& prefix)
{
  QTabWidget& pages = *Pages(frame);
  for (int i = 0; i < pages.count(); ++i) {
    if (!pages.isTabVisible(i)) continue;
    pages.setCurrentIndex(i);
    QApplication::processEvents();
    for (QLineEdit* e : pages.widget(i)->findChildren<QLineEdit*>())
      if (e->objectName().startsWith(prefix) && e->isVisible() && HasEvents(e)) return e;
  }
  return nullptr;
}

void TypeAndLeave(QLineEdit* e, const QString& text, bool enter)
{
  e->setFocus();
  e->selectAll();
  // Key by key; a letter no key of the test's keyboard has comes as its text.
  for (const QChar c : text) {
    if (c.unicode() < 0x80) QTest::keyClick(e, c.toLatin1());
    else QTest::sendKeyEvent(QTest::Click, e, Qt::Key_unknown, QString(c), Qt::NoModifier);
  }
  if (enter) Commit(e);
  // The focus goes on to another control (told by hand where the window has no real focus).
  const bool focused = e->hasFocus();
  e->clearFocus();
  if (!focused) LeaveControl(e);
}

// A number that cannot be coded, typed into a phone field and left with Tab: it stays as typed, red
// and pending, the user is told, and Write never sends a cut form of it. Nor the number in force
// unasked: Write (and a save) first names the fields that were not taken, a text the device's
// code page cannot hold among them; Cancel writes and saves nothing, going on writes and saves the
// values in force.
TEST(RefusedPhone, StaysRedIsReportedAndIsNeverWrittenCut)
{
  kxtest::DevsimPty sim({"--type", "01-DA-01"});
  ASSERT_FALSE(sim.path.empty());
  QTemporaryDir dir;
  const std::string file = dir.filePath("refused.xml").toStdString();
  std::string path, before, original;
  {
    kxtest::ProgramWindow program({"/PORT=" + sim.path});
    TFormMain& form = program.form;
    TFormMsgBox& box = form.MessageWindow();
    DevicePageFrame* frame = ReadIntoFrame(form);
    ASSERT_TRUE(frame);
    QLineEdit* phone = FirstEdit(*frame, "EditPhoneNumber");
    ASSERT_TRUE(phone);
    path = ControlPath(phone, frame);
    original = Snapshot(*frame)[path];
    // A number the device can hold, then the one it cannot take: a letter in it; and a text with a
    // letter the device's code page lacks.
    const auto edit = [&] {
      TypeAndLeave(phone, "+420777111333", true);
      before = Snapshot(*frame)[path];
      ASSERT_EQ(before, "'+420777111333'");
      program.boxes.Expect("+420 777 12a 333", 1);
      TypeAndLeave(phone, "+420 777 12a 333", false);
      EXPECT_EQ(phone->text().toStdString(), "+420 777 12a 333");
      EXPECT_TRUE(ShowsRed(phone));
    };
    edit();
    ASSERT_NE(before, original);
    // Escape takes it back: the number in force shows, in black, and nothing is refused any more.
    phone->setFocus();
    QTest::keyClick(phone, Qt::Key_Escape);
    EXPECT_EQ(phone->text().toStdString(), "+420777111333");
    EXPECT_FALSE(ShowsRed(phone));
    EXPECT_TRUE(RefusedControls(*form.GetController()->SettingsRoot()).empty());
    program.boxes.Expect("+420 777 12a 333", 1);
    TypeAndLeave(phone, "+420 777 12a 333", false);
    QLineEdit* text = FirstEdit(*frame, "EditDinMessLH");
    ASSERT_TRUE(text);
    TypeAndLeave(text, QString::fromUtf8("ALARM Ж"), false);
    EXPECT_TRUE(ShowsRed(text));
    // A number above its range is not pulled to the limit: it stays as typed, red and pending.
    QLineEdit* pulse = FirstEdit(*frame, "EditPulseTime");
    ASSERT_TRUE(pulse);
    TypeAndLeave(pulse, "30", false);
    EXPECT_EQ(pulse->text().toStdString(), "30");
    EXPECT_TRUE(ShowsRed(pulse));
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty())
      form.grab().save(dir + "/RefusedNumber.png");
    EXPECT_EQ(program.boxes.shown.size(), 2u);
    // Still pending after a look at every page. Write asks first, naming the fields by their page;
    // Cancel starts nothing.
    Snapshot(*frame);
    const std::string asked = Answered(box, false, [&] { form.WriteEEPROMClick(); });
    for (const QLineEdit* e : {phone, text, pulse}) {
      const QTabWidget& pages = *Pages(*frame);
      int page = 0;
      while (page < pages.count() && !pages.widget(page)->isAncestorOf(e)) ++page;
      const std::string line = pages.tabText(page).remove('&').toStdString() + ", ";
      EXPECT_NE(asked.find(line), std::string::npos) << line << " in " << asked;
    }
    EXPECT_NE(asked.find("+420 777 12a 333"), std::string::npos) << asked;
    EXPECT_NE(asked.find("ALARM"), std::string::npos) << asked;
    EXPECT_EQ(std::count(asked.begin(), asked.end(), '\n'), 4) << asked;
    EXPECT_TRUE(ShowsRed(phone));
    // A save asks the same; Cancel leaves no file, going on saves the number in force.
    EXPECT_NE(Answered(box, false, [&] { EXPECT_FALSE(form.SaveConfigFile(QString::fromStdString(file))); }), "");
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(file)));
    EXPECT_NE(Answered(box, true, [&] { EXPECT_TRUE(form.SaveConfigFile(QString::fromStdString(file))); }), "");
    QFile saved(QString::fromStdString(file));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray xml = saved.readAll();
    EXPECT_TRUE(xml.contains("+420777111333"));
    EXPECT_FALSE(xml.contains("12a"));
    // The device still holds what it had: the cancelled write sent nothing (the save left nothing
    // to ask before the read).
    ASSERT_TRUE(Transfer(form, &TFormMain::ReadEEPROMClick));
    EXPECT_EQ(Snapshot(*frame)[path], original);
    // Going on writes the values in force; the refused ones stay as typed, red and pending.
    edit();
    EXPECT_NE(Answered(box, true, [&] { ASSERT_TRUE(Transfer(form, &TFormMain::WriteEEPROMClick)); }), "");
    EXPECT_EQ(phone->text().toStdString(), "+420 777 12a 333");
    EXPECT_TRUE(ShowsRed(phone));
    EXPECT_EQ(program.boxes.shown.size(), 3u);
  }
  kxtest::ProgramWindow fresh({"/PORT=" + sim.path});
  DevicePageFrame* frame = ReadIntoFrame(fresh.form);
  ASSERT_TRUE(frame);
  EXPECT_EQ(Snapshot(*frame)[path], before);
}

// The international prefix takes an optional "+" and digits only: "+4a2" stays red as typed, a local
// number typed afterwards is built with the prefix in force (never with a filler digit for the "a"),
// and Write names the prefix among the fields not taken.
class RefusedPrefix : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedPrefix, StaysRedBuildsNoNumberAndWriteNamesIt)
{
  kxtest::DevsimPty sim({"--type", GetParam()});
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path});
  TFormMain& form = program.form;
  DevicePageFrame* frame = ReadIntoFrame(form);
  ASSERT_TRUE(frame);
  QLineEdit* prefix = FirstEdit(*frame, "EditInternationalPrefix");
  ASSERT_TRUE(prefix);
  const std::string inForce = prefix->text().toStdString();
  ASSERT_FALSE(ShowsRed(prefix)) << inForce;
  ASSERT_FALSE(inForce.empty());
  TypeAndLeave(prefix, "+4a2", false);
  EXPECT_EQ(prefix->text().toStdString(), "+4a2");
  EXPECT_TRUE(ShowsRed(prefix));
  // Every number is to be international (the box shows only above the basic level, which converts all).
  QCheckBox* always = frame->findChild<QCheckBox*>("CheckAlwaysInterNumber");
  ASSERT_TRUE(always);
  if (always->isVisible() && !always->isChecked()) {
    for (int i = 0; i < Pages(*frame)->count(); ++i)
      if (Pages(*frame)->widget(i)->isAncestorOf(always)) Pages(*frame)->setCurrentIndex(i);
    QTest::mouseClick(always, Qt::LeftButton);
  }
  QLineEdit* phone = FirstEdit(*frame, "EditPhoneNumber");
  ASSERT_TRUE(phone);
  TypeAndLeave(phone, "0777 111 222", true);
  RunUntil([&] { return phone->text().startsWith('+'); }, 3000);
  const std::string number = phone->text().toStdString();
  EXPECT_EQ(number.find('?'), std::string::npos) << number;
  EXPECT_EQ(number, (inForce.front() == '+' ? inForce : "+" + inForce) + "777111222");
  EXPECT_EQ(form.GetController()->InternationalPrefix()->GetBytes(), inForce);
  EXPECT_FALSE(ShowsRed(phone));
  const std::string asked = Answered(form.MessageWindow(), false, [&] { form.WriteEEPROMClick(); });
  EXPECT_NE(asked.find("+4a2"), std::string::npos) << asked;
  EXPECT_TRUE(ShowsRed(prefix));
  EXPECT_EQ(program.boxes.shown.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Frames, RefusedPrefix, ::testing::Values("01-DA-02", "32-D3-82"),
                         [](const auto& info) { return std::string(info.param[0] == '0' ? "KX2" : "KxtermQil"); });

// The international prefix is "+" and a country code of one to three digits that does not start
// with 0; "00" in front reads as "+", the digits alone serve as well. Anything else (an empty text
// too) stays red as typed, builds no number and is named by Write and a save; the field is red
// exactly then. Typed one after another, as a user tries them, with the local number "0777 111 222"
// under "Always international number format".
struct PrefixCase {
  const char* typed;
  const char* country;  // the code the numbers are then built with; nullptr: refused
};

class PrefixRule : public ::testing::TestWithParam<const char*> {
protected:
  // The frame of the device read, every number to be international (the box shows only above the
  // basic level, which converts all).
  DevicePageFrame* Frame(const std::string& stored = {})
  {
    if (!stored.empty()) program.form.GetController()->InternationalPrefix()->SetValue(stored);
    DevicePageFrame* frame = ReadIntoFrame(program.form);
    if (!frame) return nullptr;
    QCheckBox* always = frame->findChild<QCheckBox*>("CheckAlwaysInterNumber");
    if (always && always->isVisible() && !always->isChecked()) {
      for (int i = 0; i < Pages(*frame)->count(); ++i)
        if (Pages(*frame)->widget(i)->isAncestorOf(always)) Pages(*frame)->setCurrentIndex(i);
      QTest::mouseClick(always, Qt::LeftButton);
    }
    prefix = FirstEdit(*frame, "EditInternationalPrefix");
    phone = FirstEdit(*frame, "EditPhoneNumber");
    return prefix && phone ? frame : nullptr;
  }
  // The number the local one becomes.
  std::string Built()
  {
    TypeAndLeave(phone, "0777 111 222", true);
    QApplication::processEvents();
    return phone->text().toStdString();
  }
  std::string SaveQuestion()
  {
    return Answered(program.form.MessageWindow(), false, [&] { program.form.SaveConfigFile(dir.filePath("p.xml")); });
  }

  kxtest::DevsimPty sim{{"--type", GetParam()}};
  kxtest::ProgramWindow program{{"/PORT=" + sim.path}};
  QTemporaryDir dir;
  QLineEdit* prefix = nullptr;
  QLineEdit* phone = nullptr;
};

TEST_P(PrefixRule, TypedBuildsNumbersOnlyWithACountryCodeAndIsRedExactlyWhenRefused)
{
  ASSERT_TRUE(Frame());
  std::string country = PrefixCountryCode(prefix->text().toStdString());
  ASSERT_FALSE(country.empty()) << prefix->text().toStdString();
  ASSERT_FALSE(ShowsRed(prefix));
  const PrefixCase cases[] = {{"+420", "420"}, {"420", "420"},  {"00420", "420"}, {"+1", "1"},   {"+1234", nullptr},
                              {"+4a2", nullptr}, {"+123456789", nullptr}, {"0420", nullptr}, {"", nullptr}};
  for (const PrefixCase& c : cases) {
    SCOPED_TRACE(std::string("prefix \"") + c.typed + "\"");
    prefix->setFocus();
    prefix->selectAll();
    QTest::keyClick(prefix, Qt::Key_Delete);
    TypeAndLeave(prefix, c.typed, false);
    EXPECT_EQ(prefix->text().toStdString(), c.typed);
    EXPECT_EQ(ShowsRed(prefix), c.country == nullptr);
    if (c.country) country = c.country;
    // North America's trunk prefix is 1: a number under a 0 is none of its, and stays as typed.
    EXPECT_EQ(Built(), country == "1" ? "0777111222" : "+" + country + "777111222");
    EXPECT_FALSE(ShowsRed(phone));
    const std::string saveAsked = SaveQuestion();
    if (c.country) {
      EXPECT_EQ(saveAsked, "");
      EXPECT_EQ(program.form.GetController()->InternationalPrefix()->GetBytes(), c.typed);
      continue;
    }
    EXPECT_NE(saveAsked, "");
    const std::string writeAsked = Answered(program.form.MessageWindow(), false, [&] { program.form.WriteEEPROMClick(); });
    EXPECT_NE(writeAsked.find(c.typed), std::string::npos) << writeAsked;
    EXPECT_EQ(std::count(writeAsked.begin(), writeAsked.end(), '\n'), 2) << writeAsked;
    EXPECT_EQ(PrefixCountryCode(program.form.GetController()->InternationalPrefix()->GetBytes()), country);
    EXPECT_TRUE(ShowsRed(prefix));
  }
  EXPECT_EQ(program.boxes.shown.size(), 0u);
}

// A prefix the settings kept from an earlier version is read by the same rule: "00420" builds with
// 420, "+4a2" shows red and is named by a save, and no number is built with it.
TEST_P(PrefixRule, StoredWithZerosBuildsWithTheCountryCode)
{
  ASSERT_TRUE(Frame("00420"));
  EXPECT_EQ(prefix->text().toStdString(), "00420");
  EXPECT_FALSE(ShowsRed(prefix));
  EXPECT_EQ(Built(), "+420777111222");
  EXPECT_EQ(SaveQuestion(), "");
}

TEST_P(PrefixRule, StoredWithALetterIsRedNamedAndBuildsNothing)
{
  ASSERT_TRUE(Frame("+4a2"));
  EXPECT_EQ(prefix->text().toStdString(), "+4a2");
  EXPECT_TRUE(ShowsRed(prefix));
  EXPECT_EQ(Built(), "0777111222");
  const std::string asked = SaveQuestion();
  EXPECT_NE(asked.find("+4a2"), std::string::npos) << asked;
  // Entering the field and leaving it changes nothing.
  TypeAndLeave(prefix, "", false);
  EXPECT_TRUE(ShowsRed(prefix));
  EXPECT_EQ(program.form.GetController()->InternationalPrefix()->GetBytes(), "+4a2");
}

INSTANTIATE_TEST_SUITE_P(Frames, PrefixRule, ::testing::Values("01-DA-02", "32-D3-82"),
                         [](const auto& info) { return std::string(info.param[0] == '0' ? "KX2" : "KxtermQil"); });

// One rule for a typed text, on the device's pages and in an SMS action, as a user types it and the
// device then holds it: composed first; a letter the field keeps plain becomes its own plain form,
// told in the one fold message that quotes what the device then holds; a character the field cannot
// hold keeps the field red as typed and the device its text.
struct TypedTextCase {
  const char* name;
  const char* type;
  const char* edit;    // the field's name; empty: an SMS action of the first action list
  const char* typed;   // UTF-8
  const char* held;    // UTF-8, as a fresh read shows it; nullptr: refused
  const char* letters; // UTF-8 of the fold message; empty: no message
};

void PrintTo(const TypedTextCase& c, std::ostream* out) { *out << c.name; }

class TypedTexts : public ::testing::TestWithParam<TypedTextCase> {};

TEST_P(TypedTexts, TheDeviceHoldsWhatTheFoldMessageQuotesOrTheFieldStaysRed)
{
  const TypedTextCase& c = GetParam();
  kxtest::DevsimPty sim({"--type", c.type});
  ASSERT_FALSE(sim.path.empty());
  std::string path, original;
  std::pair<std::string, std::vector<std::string>> actions;
  const QString typed = QString::fromUtf8(c.typed);
  {
    kxtest::ProgramWindow program({"/PORT=" + sim.path});
    TFormMain& form = program.form;
    DevicePageFrame* frame = ReadIntoFrame(form);
    ASSERT_TRUE(frame);
    // The device has no users: a new action is taken without recipients after its question.
    const bool action = !*c.edit;
    if (action) program.boxes.Expect("no recipient", platform::IDYES);
    if (*c.letters) program.boxes.Expect(platform::QStringToUi(QString::fromUtf8(c.letters)), 1);
    if (*c.edit) {
      QLineEdit* edit = FirstEdit(*frame, QString::fromUtf8(c.edit));
      ASSERT_TRUE(edit) << c.edit;
      path = ControlPath(edit, frame);
      original = Snapshot(*frame)[path];
      TypeAndLeave(edit, typed, true);
      EXPECT_EQ(ShowsRed(edit), !c.held);
      EXPECT_EQ(edit->text(), c.held ? QString::fromUtf8(c.held) : typed);
    } else {
      actions = AddSmsAction(program, *frame, typed);
      ASSERT_FALSE(actions.second.empty());
    }
    if (*c.letters) {
      ASSERT_EQ(program.boxes.shown.size(), action ? 2u : 1u);
      const QString box = platform::UiToQString(program.boxes.shown.back().text);
      if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
        QMessageBox shot(QMessageBox::Warning, QStringLiteral("KX Init"), box);
        shot.show();
        QApplication::processEvents();
        shot.grab().save(dir + "/FoldMessage_" + c.name + ".png");
      }
      // The box quotes, in its last quotes, exactly what the device holds.
      EXPECT_TRUE(box.contains(QString::fromUtf8(c.held) + QString::fromUtf8("\u201C.")) ||
                  box.contains(QString::fromUtf8(c.held) + QString::fromUtf8("\u201D.")))
          << box.toStdString();
    } else {
      EXPECT_EQ(program.boxes.shown.size(), action ? 1u : 0u);
    }
    if (!c.held) {
      // Going on writes the value in force.
      Answered(form.MessageWindow(), true, [&] { ASSERT_TRUE(Transfer(form, &TFormMain::WriteEEPROMClick)); });
    } else {
      // A busy machine's sanitizer build may take most of a minute over the line.
      ASSERT_TRUE(Transfer(form, &TFormMain::WriteEEPROMClick, 150000));
    }
  }
  kxtest::ProgramWindow fresh({"/PORT=" + sim.path});
  DevicePageFrame* frame = ReadIntoFrame(fresh.form);
  ASSERT_TRUE(frame);
  if (!*c.edit) {
    QAbstractButton* button = ActionListButton(*frame, actions.first);
    ASSERT_TRUE(button);
    const std::vector<std::string> rows = ActionRows(*fresh.dialogs.Lists->ActionList, *button);
    ASSERT_FALSE(rows.empty());
    EXPECT_TRUE(platform::UiToQString(rows.back()).contains(": " + QString::fromUtf8(c.held) + "|")) << rows.back();
    return;
  }
  const std::string back = Snapshot(*frame)[path];
  EXPECT_EQ(back, c.held ? "'" + std::string(c.held) + "'" : original);
}

INSTANTIATE_TEST_SUITE_P(
    Fields, TypedTexts,
    ::testing::Values(
        TypedTextCase{"A4StationSharpS", "A4-D3-80", "EditStationName", "Straße", "Strasse", "ß → ss"},
        // The station name tells its "€" as its sibling fields do.
        TypedTextCase{"A4StationEuro", "A4-D3-80", "EditStationName", "Pump 7 €", "Pump 7 EUR", "€ → EUR"},
        TypedTextCase{"A4InputNameCzechEuro", "A4-D3-80", "EditBattName", "čep A€B", "cep AEURB", "č → c, € → EUR"},
        TypedTextCase{"A4InputNameComposed", "A4-D3-80", "EditBattName", "Bra\xCC\x81na", "Brana", "á → a"},
        TypedTextCase{"A4PinWithLetter", "A4-D3-80", "EditPIN", "12a4", nullptr, ""},
        TypedTextCase{"A8SmsAction", "A8-D3-80", "", "Straße Dveře A€B åsa", "Straße Dveře A€B asa", "å → a"},
        TypedTextCase{"A8SmsActionComposed", "A8-D3-80", "", "Bra\xCC\x81na otevr\xCC\x8C" "ena", "Brána otevřena", ""},
        TypedTextCase{"KX4StationCzech", "03-D3-02", "EditStationName", "čep", "cep", "č → c"},
        TypedTextCase{"KX4SmsText", "03-D3-02", "EditDinMessLH", "Straße Dveře A€B åsa", "Strasse Dvere AEURB asa",
                      "å → a, ß → ss, ř → r, € → EUR"},
        TypedTextCase{"KX4PinWithLetter", "03-D3-02", "EditPIN", "12a4", nullptr, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// A refused delay stays what the user has to decide on: Escape in a user-table cell ends that cell's
// edit only (a user added there and never accepted goes), the delay stays as typed and red, and
// Write names it by its row and column with what was typed, not by its hours box's "0".
TEST(RefusedEditsInWindow, EscapeInAUserCellKeepsARefusedDelayAndWriteNamesIt)
{
  kxtest::DevsimPty sim({"--type", "A4-D3-81"});
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path});
  TFormMain& form = program.form;
  DevicePageFrame* frame = ReadIntoFrame(form);
  ASSERT_TRUE(frame);
  QLineEdit* minutes = frame->findChild<QLineEdit*>("EditPwrBoxLH2");
  ASSERT_TRUE(minutes);
  ShowPageOf(*frame, minutes);
  const QString hours = frame->findChild<QLineEdit*>("EditPwrBoxLH1")->text();
  const QString seconds = frame->findChild<QLineEdit*>("EditPwrBoxLH3")->text();
  TypeAndLeave(minutes, "99", false);
  ASSERT_TRUE(ShowsRed(minutes));

  UserTable users = FindUserTable(*frame);
  ASSERT_TRUE(users.tree && users.add);
  ShowPageOf(*frame, users.tree);
  const uint32_t rows = users.tree->RootNodeCount();
  QTest::mouseClick(users.add, Qt::LeftButton);
  ASSERT_TRUE(users.tree->IsEditing());
  QLineEdit* cell = CellEditor(*users.tree);
  ASSERT_TRUE(cell);
  QTest::keyClicks(cell, "+420777");
  QTest::keyClick(cell, Qt::Key_Escape);
  QApplication::processEvents();
  EXPECT_FALSE(users.tree->IsEditing());
  EXPECT_EQ(users.tree->RootNodeCount(), rows);

  ShowPageOf(*frame, minutes);
  EXPECT_EQ(minutes->text(), "99");
  EXPECT_TRUE(ShowsRed(minutes));
  const std::string asked = Answered(form.MessageWindow(), false, [&] { form.WriteEEPROMClick(); });
  // As the language gives it: without the joiner that keeps its arrow whole on the page.
  const QString heading = frame->findChild<QLabel*>("LabelSpecTimeLH")->text().remove(QChar(0x2060));
  const std::string line = platform::UiToQString(FormatArgs(VUniModule::Text("RefusedEditLine", ""),
                                                            {platform::QStringToUiLossy("PWB, " + heading),
                                                             platform::QStringToUiLossy(hours + ":99:" + seconds)}))
                               .toStdString();
  EXPECT_NE(asked.find(line), std::string::npos) << line << " in " << asked;
  EXPECT_EQ(std::count(asked.begin(), asked.end(), '\n'), 2) << asked;
}

// A text refused for a character its field cannot hold at all names that character in the question
// before a write, in each language.
TEST(RefusedEditsInWindow, TheQuestionNamesTheCharactersAFieldCannotHold)
{
  kxtest::DevsimPty sim({"--type", "A4-D3-80"});
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path});
  TFormMain& form = program.form;
  DevicePageFrame* frame = ReadIntoFrame(form);
  ASSERT_TRUE(frame);
  auto* edit = frame->findChild<QLineEdit*>("EditStationName");
  ASSERT_TRUE(edit);
  for (const char* language : {"\xC4\x8C" "e\xC5\xA1tina", "English", "Svenska"}) {
    SCOPED_TRACE(language);
    QComboBox* languages = form.OptionsWindow().ComboLanguage;
    languages->setCurrentIndex(languages->findText(QString::fromUtf8(language)));
    QApplication::processEvents();
    ShowPageOf(*frame, edit);
    TypeAndLeave(edit, QStringLiteral("Pump & 1,"), false);
    ASSERT_TRUE(ShowsRed(edit));
    const std::string said = FormatArgs(VUniModule::Text("RefusedEditChars", ""), {"\"&\", \",\""});
    const std::string asked = Answered(form.MessageWindow(), false, [&] { form.WriteEEPROMClick(); });
    EXPECT_NE(asked.find(platform::UiToQString(said).toStdString()), std::string::npos) << said << " in " << asked;
  }
}

// A refused field in a table of rows is named in the question before a write by its page, its row
// and its column, each as the page shows it, whether the column's caption stands level or turned;
// its text is quoted as the field holds it.
struct RefusedPlaceCase {
  const char* name;
  QStringList devsim;
  const char* edit;     // the field's name
  const char* typed;    // a text the field refuses
  const char* row;      // the row's label
  const char* column;   // the column's caption (none in a form of labelled fields)
  const char* time = nullptr;  // the name of a time's three boxes, less their number
};

class RefusedPlace : public ::testing::TestWithParam<RefusedPlaceCase> {};

TEST_P(RefusedPlace, WriteNamesThePageTheRowAndTheColumn)
{
  const RefusedPlaceCase& c = GetParam();
  kxtest::DevsimPty sim(c.devsim);
  ASSERT_FALSE(sim.path.empty());
  kxtest::ProgramWindow program({"/PORT=" + sim.path});
  TFormMain& form = program.form;
  DevicePageFrame* frame = ReadIntoFrame(form);
  ASSERT_TRUE(frame);
  auto* edit = frame->findChild<QLineEdit*>(c.edit);
  ASSERT_TRUE(edit) << c.edit;
  const auto caption = [&](const char* name) {
    const auto* l = frame->findChild<QLabel*>(name);
    return l ? l->text().remove(QChar(0x2060)).remove(QLatin1Char(':')).trimmed() : QStringLiteral("<%1>").arg(name);
  };
  for (const char* language : {"\xC4\x8C" "e\xC5\xA1tina", "English", "Svenska"}) {
    SCOPED_TRACE(language);
    QComboBox* languages = form.OptionsWindow().ComboLanguage;
    ASSERT_GE(languages->findText(QString::fromUtf8(language)), 0);
    languages->setCurrentIndex(languages->findText(QString::fromUtf8(language)));
    QApplication::processEvents();
    ShowPageOf(*frame, edit);
    TypeAndLeave(edit, QString::fromUtf8(c.typed), false);
    ASSERT_TRUE(ShowsRed(edit)) << edit->text().toStdString();
    QTabWidget& pages = *Pages(*frame);
    QString where = pages.tabText(pages.currentIndex()).remove(QLatin1Char('&'));
    if (const auto* group = qobject_cast<const QGroupBox*>(edit->parentWidget()); group && group->title().trimmed() != where)
      where += ", " + group->title().trimmed();
    where += ", " + caption(c.row);
    if (c.column) where += ", " + caption(c.column);
    // A time's boxes read side by side; each box shows the whole of what it holds.
    QString quoted = edit->text();
    if (c.time) {
      QStringList boxes;
      for (const char* n : {"1", "2", "3"}) boxes << frame->findChild<QLineEdit*>(c.time + QString::fromLatin1(n))->text();
      quoted = boxes.join(QLatin1Char(':'));
    }
    for (QLineEdit* box : frame->findChildren<QLineEdit*>())
      if (box->isVisible() && ShowsRed(box)) {
        QStyleOptionFrame option;
        option.initFrom(box);
        const QRect text = box->style()->subElementRect(QStyle::SE_LineEditContents, &option, box);
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->text()), text.width())
            << box->objectName().toStdString() << " holds " << box->text().toStdString() << " out of sight";
      }
    const std::string line = platform::UiToQString(FormatArgs(VUniModule::Text("RefusedEditLine", ""),
                                                              {platform::QStringToUiLossy(where), platform::QStringToUiLossy(quoted)}))
                                 .toStdString();
    const std::string asked = Answered(form.MessageWindow(), false, [&] { form.WriteEEPROMClick(); });
    EXPECT_NE(asked.find(line), std::string::npos) << line << " in " << asked;
    if (const QString dir = qEnvironmentVariable("KX_SCREENSHOT_DIR"); !dir.isEmpty()) {
      const QString name = dir + "/RefusedPlace_" + c.name + "_" + QString::fromUtf8(language).left(2);
      QFile::rename(dir + "/RefusedEditsQuestion.png", name + "_question.png");
      form.grab().save(name + "_page.png");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Types, RefusedPlace,
    ::testing::Values(
        RefusedPlaceCase{"U19v2Level", {"--type", "19-D3-82", "--version", "2.00"}, "EditAinLMLevel2", "1x", "LabelAin2",
                         "RLabelAInLMLevel"},
        RefusedPlaceCase{"U19v3Hyst", {"--type", "19-D3-82", "--version", "3.00"}, "EditAinMHHyst1", "1x", "LabelAin1",
                         "RLabelAInMHHyst"},
        RefusedPlaceCase{"U30Level", {"--type", "30-D3-82"}, "EditAinLMLevel1", "1x", "LabelAin1", "LabelAinLMLevel"},
        // The minutes box takes no third digit it could not show.
        RefusedPlaceCase{"A4Delay", {"--type", "A4-D3-81"}, "EditPwrBoxLH2", "999", "LabelPwrBoxLabel", "LabelSpecTimeLH",
                         "EditPwrBoxLH"},
        // A group captioned as its page is not named twice.
        RefusedPlaceCase{"U32Validity", {"--type", "32-D3-82"}, "EditVP", "99", "LabelVP", nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

// The newer layout (A-series, B5) and the older one (legacy and analog units, terminals) run as two
// entries, side by side.
class PageEdits : public ::testing::TestWithParam<PageEditCase> {};
class OlderPageEdits : public ::testing::TestWithParam<PageEditCase> {};

TEST_P(PageEdits, WhatIsSetOnEveryPageIsWhatAFreshReadShows) { EditEveryPageAndReadBack(GetParam()); }
TEST_P(OlderPageEdits, WhatIsSetOnEveryPageIsWhatAFreshReadShows) { EditEveryPageAndReadBack(GetParam()); }

std::string CaseName(const ::testing::TestParamInfo<PageEditCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Frames, PageEdits,
                         ::testing::Values(PageEditCase{"A4", {"--type", "A4-D3-80"}},
                                           PageEditCase{"A8", {"--type", "A8-D3-81"}},
                                           PageEditCase{"A0v2", {"--type", "A0-D3-02", "--version", "2.00"}},
                                           PageEditCase{"B5v2", {"--type", "B5-12-F0", "--version", "2.1"}},
                                           PageEditCase{"B5v3", {"--type", "B5-12-F0", "--version", "3.0"}, {}, true}),
                         CaseName);
INSTANTIATE_TEST_SUITE_P(Frames, OlderPageEdits,
                         ::testing::Values(PageEditCase{"U01DA", {"--type", "01-DA-01"}},
                                           PageEditCase{"U03D302", {"--type", "03-D3-02", "--version", "1.05"}},
                                           PageEditCase{"A0v1", {"--type", "A0-D3-02", "--version", "1.00"}},
                                           // The device holds the code alone: "no code" reads back as an empty one.
                                           PageEditCase{"U08D302", {"--type", "08-D3-02"}, {"DeviceCode"}},
                                           PageEditCase{"U19v2", {"--type", "19-D3-82", "--version", "2.00"}},
                                           PageEditCase{"U19v3", {"--type", "19-D3-82", "--version", "3.00"}},
                                           PageEditCase{"U23", {"--type", "23-D3-82", "--version", "3.00"}},
                                           PageEditCase{"U30", {"--type", "30-D3-82"}},
                                           PageEditCase{"U31v2", {"--type", "31-D3-82", "--version", "2.00"}}),
                         CaseName);

} // namespace
