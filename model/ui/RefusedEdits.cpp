#include "model/ui/RefusedEdits.h"

#include "foundation/ZelFormat.h"
#include "model/ui/ControlBinding.h"
#include "platform/UiText.h"

#include <QGroupBox>
#include <QLabel>
#include <QStackedWidget>
#include <QTabWidget>

#include <algorithm>
#include <climits>

namespace {

QString Plain(QString caption)
{
  caption.remove(QLatin1Char('&'));
  // The word joiner that keeps a wrapped "L->H" whole is drawn as nothing and has no place in a message.
  caption.remove(QChar(0x2060));
  caption = caption.trimmed();
  while (caption.endsWith(QLatin1Char(':'))) caption.chop(1);
  return caption.trimmed();
}

bool Captions(const QLabel* l) { return l && !l->isHidden() && !Plain(l->text()).isEmpty(); }

// The label that names the control: one that has it as its buddy, else the nearest one to its left
// on the same row.
const QLabel* LabelOf(const QWidget* control)
{
  const QWidget* parent = control->parentWidget();
  if (!parent) return nullptr;
  for (const QLabel* l : control->window()->findChildren<QLabel*>())
    if (l->buddy() == control && Captions(l)) return l;
  const QRect at = control->geometry();
  const QLabel* best = nullptr;
  int gap = INT_MAX;
  for (const QObject* child : parent->children()) {
    const auto* l = qobject_cast<const QLabel*>(child);
    if (!Captions(l)) continue;
    const QRect r = l->geometry();
    const int middle = r.center().y();
    if (r.right() > at.left() || middle < at.top() || middle > at.bottom()) continue;
    if (at.left() - r.right() < gap) {
      gap = at.left() - r.right();
      best = l;
    }
  }
  return best;
}

// The heading of the control's column where its rows sit under headings: the nearest label above it
// that spans at least half of its width, or a turned caption (taller than wide) standing wholly over it.
const QLabel* HeadingOf(const QWidget* control, const QLabel* label)
{
  const QWidget* parent = control->parentWidget();
  if (!parent) return nullptr;
  const QRect at = control->geometry();
  const QLabel* best = nullptr;
  for (const QObject* child : parent->children()) {
    const auto* l = qobject_cast<const QLabel*>(child);
    if (l == label || !Captions(l)) continue;
    const QRect r = l->geometry();
    const int overlap = std::min(r.right(), at.right()) - std::max(r.left(), at.left()) + 1;
    const bool turned = r.height() > r.width() && overlap == r.width();
    if (r.bottom() > at.top() || (2 * overlap < at.width() && !turned)) continue;
    if (!best || r.bottom() > best->geometry().bottom()) best = l;
  }
  return best;
}

} // namespace

namespace {

std::string Line(const QWidget* control, const std::string& typed, const std::string& field, const std::string& format)
{
  // Outermost first: the page, the groups on it, the label, the column.
  QStringList where;
  for (const QWidget* w = control->parentWidget(); w && !w->isWindow(); w = w->parentWidget()) {
    QString caption;
    if (const auto* group = qobject_cast<const QGroupBox*>(w)) caption = group->title();
    else if (const auto* stack = qobject_cast<const QStackedWidget*>(w->parentWidget()))
      if (const auto* tabs = qobject_cast<const QTabWidget*>(stack->parentWidget()))
        caption = tabs->tabText(tabs->indexOf(const_cast<QWidget*>(w)));
    caption = Plain(caption);
    if (!caption.isEmpty()) where.prepend(caption);
  }
  if (const QWidget* window = control->window(); window && window->property("namesRefusedEditsByTitle").toBool())
    where.prepend(window->windowTitle());
  if (!field.empty()) {
    where.append(platform::UiToQString(field));
  } else {
    const QLabel* label = LabelOf(control);
    if (label) where.append(Plain(label->text()));
    if (const QLabel* heading = HeadingOf(control, label)) where.append(Plain(heading->text()));
  }
  // A group captioned as its page ("Messages, Messages") is named once.
  where.erase(std::unique(where.begin(), where.end()), where.end());
  // A long text would only bury the others.
  constexpr int kShown = 40;
  std::string text = typed;
  if (text.size() > size_t(kShown)) text = text.substr(0, kShown) + "...";
  return FormatArgs(format, {platform::QStringToUi(where.join(QStringLiteral(", "))), text});
}

} // namespace

std::string RefusedEditLine(const QWidget* control, const std::string& typed, const std::string& format)
{
  return Line(control, typed, {}, format);
}

std::string RefusedEditLine(const QWidget* control, const std::string& format)
{
  return RefusedEditLine(control, ControlText(control), format);
}

std::string RefusedEditLines(const std::vector<TRefusedEdit>& edits, const std::string& format,
                             const std::string& charsFormat, const std::string& moreFormat)
{
  // A question of every line of a long table would outgrow the screen.
  constexpr size_t kShown = 10;
  const size_t shown = moreFormat.empty() || edits.size() <= kShown ? edits.size() : kShown - 1;
  std::string lines;
  for (size_t i = 0; i < shown; ++i) {
    const TRefusedEdit& e = edits[i];
    lines += "\n- " + Line(e.control, e.typed, e.field, format);
    // Appended apart: GCC 12 warns (-Wrestrict) on the temporary of " " + text.
    if (!e.refused.empty() && !charsFormat.empty()) lines.append(1, ' ').append(FormatArgs(charsFormat, {e.refused}));
  }
  if (shown < edits.size()) lines.append("\n- ").append(FormatArgs(moreFormat, {int(edits.size() - shown)}));
  return lines;
}
