/*
 * Moves text between Qt controls and the program's code pages, and handles the keys, commits and
 * refused entries of the device pages. All text access runs through one reader and one writer that
 * know the control types, with thin wrappers choosing the interface's or the device's code page.
 * Refused entries are gathered by a pass over the settings, during which the bindings call the
 * Note functions to add to a list that exists only for that pass.
 */
#include "model/ui/ControlBinding.h"

#include "model/BindingForms.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStandardPaths>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <algorithm>
#include <cstdlib>
#include <utility>

namespace {

QString ControlQText(const QWidget* control)
{
  // Stays empty for a null control or a type not handled here. Multi-line edits give their line
  // ends as CR LF, which SetControlQText turns back.
  QString text;
  if (auto* edit = qobject_cast<const QLineEdit*>(control)) text = edit->text();
  else if (auto* combo = qobject_cast<const QComboBox*>(control)) text = combo->currentText();
  else if (auto* memo = qobject_cast<const QPlainTextEdit*>(control))
    text = memo->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  else if (auto* rich = qobject_cast<const QTextEdit*>(control))
    text = rich->toPlainText().replace(QLatin1Char('\n'), QLatin1String("\r\n"));
  else if (auto* label = qobject_cast<const QLabel*>(control)) text = label->text();
  return text;
}

void SetControlQText(QWidget* control, QString q)
{
  if (auto* edit = qobject_cast<QLineEdit*>(control)) {
    // Setting an equal text again would still move the cursor and drop the undo history, so the
    // edits are written only on a change.
    if (edit->text() != q) {
      edit->setText(q);
      // A shown text longer than its field reads from its beginning.
      if (edit->isReadOnly()) edit->setCursorPosition(0);
    }
  } else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    // An editable box takes any text. A fixed list can only select: an empty text, or one that
    // matches no item, leaves nothing selected.
    if (combo->isEditable()) combo->setEditText(q);
    else if (q.isEmpty()) combo->setCurrentIndex(-1);
    else combo->setCurrentIndex(combo->findText(q));
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) {
    // Must come before the comparison: Qt's text has bare line feeds, so a text of several lines
    // with CR LF would seem changed each time.
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (memo->toPlainText() != q) memo->setPlainText(q);
  } else if (auto* rich = qobject_cast<QTextEdit*>(control)) {
    q.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    if (rich->toPlainText() != q) rich->setPlainText(q);
  } else if (auto* label = qobject_cast<QLabel*>(control)) {
    label->setText(q);
  }
}

} // namespace

std::string ControlText(const QWidget* control) { return platform::QStringToUi(ControlQText(control)); }

void SetControlText(QWidget* control, const std::string& text) { SetControlQText(control, platform::UiToQString(text)); }

std::string DeviceControlText(const QWidget* control, bool& lost)
{
  // lost tells the caller that the typed text holds something the device's code page cannot take.
  return WideToCodePage(ControlQText(control).toStdU16String(), kDeviceCodePage, lost);
}

std::string DeviceControlTextFolded(const QWidget* control, std::u16string& folded, bool& lost)
{
  return WideToCodePageFolded(ControlQText(control).toStdU16String(), kDeviceCodePage, folded, lost);
}

std::string ControlTextWhole(const QWidget* control) { return platform::QStringToUi(ControlQText(control)); }

void SetDeviceControlText(QWidget* control, const std::string& bytes)
{
  SetControlQText(control, QString::fromStdU16String(CodePageToWide(bytes, kDeviceCodePage)));
}

void SelectAllText(QWidget* control)
{
  if (auto* edit = qobject_cast<QLineEdit*>(control)) edit->selectAll();
  else if (auto* combo = qobject_cast<QComboBox*>(control)) {
    combo->hidePopup();
    // A box that is not editable has no line edit.
    if (combo->lineEdit()) combo->lineEdit()->selectAll();
  } else if (auto* memo = qobject_cast<QPlainTextEdit*>(control)) memo->selectAll();
}

namespace {

// The page of a tab widget that holds the control and has a scroll bar among its own children.
QScrollBar* PageScrollBarOf(QWidget* control)
{
  // QTabWidget keeps its pages in an inner QStackedWidget, so a page is known by its parent and
  // grandparent. If a page has no scroll bar of its own, the search goes on outwards to an
  // enclosing tab page; of several bars, the last child wins.
  for (QWidget* w = control->parentWidget(); w; w = w->parentWidget()) {
    auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
    if (!stack || !qobject_cast<QTabWidget*>(stack->parentWidget())) continue;
    QScrollBar* bar = nullptr;
    for (QObject* child : w->children())
      if (auto* b = qobject_cast<QScrollBar*>(child)) bar = b;
    if (bar) return bar;
  }
  return nullptr;
}

bool CanTakeFocus(const QWidget* w)
{
  // isHidden is true only for a widget hidden itself, so one whose parent is merely not shown yet
  // still counts. Controls that take focus by click alone are passed over.
  return w->isEnabled() && !w->isHidden() && (w->focusPolicy() & Qt::TabFocus);
}

} // namespace

void EditKeyNavigate(QWidget* control, int& key)
{
  // Multi-line edits need these keys to move their own cursor.
  if (!control || qobject_cast<QPlainTextEdit*>(control) || qobject_cast<QTextEdit*>(control)) return;
  if (key != VK_UP && key != VK_DOWN && key != VK_PRIOR && key != VK_NEXT) return;
  QScrollBar* bar = PageScrollBarOf(control);
  PageScrollBar state;
  if (bar) {
    // Qt's maximum is the last position; the page model counts the page into the range.
    state = {bar->value(), bar->maximum() + bar->pageStep() - 1, bar->pageStep(), !bar->isHidden()};
  }
  int steps = NavigationSteps(key, bar ? &state : nullptr);
  if (bar) {
    // The scroll bar takes its share of the steps first and its new position is written back; only
    // the steps left over move the focus.
    steps = ScrollBarAbsorb(state, steps);
    bar->setValue(state.position);
  }
  QWidget* target = control;
  if (QWidget* parent = control->parentWidget(); parent && steps != 0) {
    std::vector<QWidget*> widgets;
    std::vector<ControlBox> boxes;
    for (QObject* child : parent->children()) {
      auto* w = qobject_cast<QWidget*>(child);
      if (!w || w->isWindow()) continue;
      // Both lists grow together, so an index from NextInColumn also finds the widget. Controls
      // that cannot take focus are listed too, with their flag false, to keep the starting control
      // and its neighbours in place.
      widgets.push_back(w);
      const QRect g = w->geometry();
      boxes.push_back({g.x(), g.y(), g.width(), CanTakeFocus(w)});
    }
    int at = int(std::find(widgets.begin(), widgets.end(), control) - widgets.begin());
    const int direction = steps > 0 ? 1 : -1;
    for (int n = std::abs(steps); n > 0; --n) {
      const int next = NextInColumn(boxes, at, direction, parent->height());
      // At the end of the column the remaining steps are dropped and the last control reached is
      // the target.
      if (next < 0) break;
      at = next;
    }
    target = widgets[at];
  }
  if (!CanTakeFocus(target)) return;
  if (target != control) target->setFocus(Qt::OtherFocusReason);
  // Zero tells the caller that the key is used up. It is also cleared when the focus stays where
  // it is, for instance after the page has only scrolled; if the target cannot take focus, the key
  // is left as it was.
  key = 0;
}

void CommitFocusedEdit(QAbstractButton* button)
{
  // A click on a tool button does not take the focus by default, so the edit being typed in gets
  // no focus change that would commit it. Other buttons are left alone here.
  if (!qobject_cast<QToolButton*>(button)) return;
  QWidget* window = button->window();
  QWidget* focused = window ? window->focusWidget() : nullptr;
  // focusWidget also names the child that would get the focus when the window becomes active, so
  // hasFocus checks that it really has it now.
  if (!focused || !focused->hasFocus()) return;
  CommitFocusedControl(window);
}

void CommitFocusedControl(QWidget* window)
{
  QWidget* focused = window ? window->focusWidget() : nullptr;
  // An editable combo box's own edit has the focus; its events belong to the combo box.
  for (QWidget* w = focused; w && w != window; w = w->parentWidget()) {
    if (ControlEvents* e = ControlEvents::Find(w)) {
      e->Exit();
      return;
    }
    // The climb goes on only from a child into its combo box; otherwise an unrelated container's
    // Exit could run. The window itself is not asked.
    if (!qobject_cast<QComboBox*>(w->parentWidget())) return;
  }
}

namespace {
// The search runs on the user-interface thread; the bindings add to it while it runs.
thread_local std::vector<TRefusedEdit>* g_refusedEdits = nullptr;
} // namespace

std::vector<TRefusedEdit> RefusedEdits(VSetting& root, VSetting* more)
{
  std::vector<TRefusedEdit> found;
  // Puts the previous list back on every way out, including an exception, so the pointer never
  // outlives found and a nested search returns to the outer one.
  struct Scope {
    std::vector<TRefusedEdit>* previous;
    ~Scope() { g_refusedEdits = previous; }
  } scope{std::exchange(g_refusedEdits, &found)};
  // root goes first, so for a control refused in both trees the entry from root is the one
  // NoteRefusedEdit keeps.
  root.DoPass(spFindRefused);
  if (more) more->DoPass(spFindRefused);
  return found;
}

void NoteRefusedControl(QWidget* control)
{
  if (control) NoteRefusedEdit(control, ControlText(control));
}

void NoteRefusedEdit(QWidget* control, std::string typed, std::string field, std::string refused)
{
  // Outside a RefusedEdits pass there is no list and the note is ignored, so bindings may call
  // this at any time.
  if (!g_refusedEdits || !control) return;
  // A control that two bindings share is named once.
  for (const TRefusedEdit& e : *g_refusedEdits)
    if (e.control == control) return;
  g_refusedEdits->push_back({control, std::move(typed), std::move(field), std::move(refused)});
}

void NoteRefusedRow(QWidget* control, std::string typed, std::string field)
{
  if (!g_refusedEdits || !control) return;
  // Unlike NoteRefusedEdit, this lets one control appear several times, once for each different
  // pair of typed text and field, as a table with several bad rows needs.
  for (const TRefusedEdit& e : *g_refusedEdits)
    if (e.control == control && e.typed == typed && e.field == field) return;
  g_refusedEdits->push_back({control, std::move(typed), std::move(field), {}});
}

bool LoadSmscList(QComboBox* combo)
{
  // Each failure returns before the box is touched, so its present items stay when the file is
  // missing or cannot be read.
  if (!combo) return false;
  const QString path = QStandardPaths::locate(QStandardPaths::GenericConfigLocation, QStringLiteral("zel_smsc.ini"));
  if (path.isEmpty()) return false;
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return false;
  const QByteArray bytes = file.readAll();
  if (file.error() != QFileDevice::NoError) return false;
  QStringList items;
  for (QByteArray line : bytes.split('\n')) {
    if (line.endsWith('\r')) line.chop(1);
    items.push_back(platform::UiToQString(std::string_view(line.constData(), size_t(line.size()))));
  }
  // A line feed at the end of the file leaves one empty piece after the split, which is no entry:
  // "A\r\nB\r\n" gives A and B. Blank lines further up stay as items, and an empty file empties
  // the box and still returns true.
  if (!items.isEmpty() && items.back().isEmpty()) items.pop_back();
  combo->clear();
  combo->addItems(items);
  return true;
}
