/*
 * Describes controls with refused edits as text lines for a message. For each control the code
 * climbs its parents to collect captions, looks for the label that names it, and puts this path
 * and the control's text into the caller's format. Captions pass through one clean-up first, so
 * that mnemonics and colons do not show in the path.
 */
#include "controller/ui/RefusedEdits.h"

#include "foundation/ZelFormat.h"
#include "model/ui/ControlBinding.h"
#include "platform/UiText.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <climits>

namespace {

// Strips what a caption carries for the form alone: "&Port :" loses the ampersand, then the colon,
// and the last trim takes the space before it, leaving "Port".
QString Plain(QString caption)
{
  caption.remove(QLatin1Char('&'));
  caption = caption.trimmed();
  while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  return caption.trimmed();
}

// The label that names the control: one that has it as its buddy, else the nearest one to its left
// on the same row.
QString LabelOf(const QWidget* control)
{
  const QWidget* parent = control->parentWidget();
  if (!parent) return {};
  // Buddies are searched in the whole window, since a buddy label need not share the control's
  // parent.
  for (const QLabel* l : control->window()->findChildren<QLabel*>())
    if (l->buddy() == control && !Plain(l->text()).isEmpty()) return Plain(l->text());
  // Geometry is relative to the parent, so the search by position compares siblings alone.
  const QRect at = control->geometry();
  const QLabel* best = nullptr;
  int gap = INT_MAX;
  for (const QObject* child : parent->children()) {
    const auto* l = qobject_cast<const QLabel*>(child);
    if (!l || l->isHidden() || Plain(l->text()).isEmpty()) continue;
    const QRect r = l->geometry();
    const int middle = r.center().y();
    // The label must end at or before the control's left edge, and its vertical middle must lie
    // within the control's height.
    if (r.right() > at.left() || middle < at.top() || middle > at.bottom()) continue;
    // With the control at 100, labels ending at 40 and 90 leave gaps of 60 and 10, and the second
    // wins. On equal gaps the earlier child stays.
    if (at.left() - r.right() < gap) {
      gap = at.left() - r.right();
      best = l;
    }
  }
  return best ? Plain(best->text()) : QString();
}

} // namespace

std::string RefusedEditLine(const QWidget* control, const std::string& format)
{
  // Outermost first: the page, the groups on it, the label.
  QStringList where;
  for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    QString caption;
    // A tab page's parent is the stacked widget inside QTabWidget, so the tab widget is found two
    // levels above the page.
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) caption = group->title();
    else if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
      if (const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()))
        caption = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
    caption = Plain(caption);
    if (!caption.isEmpty()) where.prepend(caption);
  }
  if (const QWidget* window = control->window(); window && window->property("namesRefusedEditsByTitle").toBool())
    where.prepend(window->windowTitle());
  if (const QString label = LabelOf(control); !label.isEmpty()) where.append(label);
  // A long text would only bury the others.
  constexpr int kShown = 40;
  std::string text = ControlText(control);
  if (text.size() > size_t(kShown)) text = text.substr(0, kShown) + "...";
  return FormatArgs(format, {platform::QStringToUi(where.join(QStringLiteral(", "))), text});
}

std::string RefusedEditLines(const std::vector<QWidget*>& controls, const std::string& format)
{
  std::string lines;
  // Each entry starts with the line break, so the result can follow a heading directly; no
  // controls give an empty string.
  for (const QWidget* c : controls) lines += "\n- " + RefusedEditLine(c, format);
  return lines;
}
