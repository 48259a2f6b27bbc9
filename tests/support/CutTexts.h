#pragma once
// Finds captions too wide for their controls: a label, check box, radio button, push or tool
// button, group box, column head, read-only text field or empty field's grey hint whose text, in
// its own font, does not fit, a check box or radio button squeezed below its text's height; a
// word-wrapped label with a word longer than a line, with more lines than its height holds, or
// broken inside a word ("L-" over ">H"); a group box title that another control covers; two
// captions side by side with less than a word space between them (they read as one, "T1T2"); a
// control past the edge of the page or group it stands on; a table whose columns are wider than
// the table; two check boxes or radio buttons of one group with the same caption. Controls hidden
// on purpose are left out; a page not shown at the moment is not.
#include "support/ObjectPath.h"

#include <QAbstractItemModel>
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace kxtest {

// Where Qt breaks a text wrapped at word boundaries into lines of `width`: the start of each line.
inline std::vector<int> WrappedLineStarts(const QString& text, const QFont& font, int width)
{
  QTextLayout layout(text, font);
  QTextOption option;
  option.setWrapMode(QTextOption::WordWrap);
  layout.setTextOption(option);
  std::vector<int> starts;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(width);
    starts.push_back(line.textStart());
  }
  layout.endLayout();
  return starts;
}

// Where a plain label draws its text: one rectangle a line, in its parent's coordinates.
inline std::vector<QRect> TextLineRects(const QLabel& l)
{
  const QFontMetrics metrics(l.font());
  const QRect box = l.contentsRect().adjusted(l.margin(), l.margin(), -l.margin(), -l.margin());
  QTextLayout layout(l.text(), l.font());
  QTextOption option;
  option.setWrapMode(l.wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
  layout.setTextOption(option);
  std::vector<int> widths;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(l.wordWrap() ? box.width() : 100000);
    widths.push_back(int(std::ceil(line.naturalTextWidth())));
  }
  layout.endLayout();
  const Qt::Alignment align = QStyle::visualAlignment(l.layoutDirection(), l.alignment());
  const int height = int(widths.size()) * metrics.lineSpacing();
  int top = box.top();
  if (align & Qt::AlignBottom) top = box.bottom() + 1 - height;
  else if (align & Qt::AlignVCenter) top = box.top() + (box.height() - height) / 2;
  std::vector<QRect> out;
  for (size_t i = 0; i < widths.size(); ++i) {
    int left = box.left() + std::max(l.indent(), 0);
    if (align & Qt::AlignRight) left = box.right() + 1 - widths[i];
    else if (align & Qt::AlignHCenter) left = box.left() + (box.width() - widths[i]) / 2;
    out.push_back(QRect(left, top + int(i) * metrics.lineSpacing(), widths[i], metrics.height()).translated(l.pos()));
  }
  return out;
}

// "path: text (how)" of the captions of root's controls that crowd one another or leave their
// page: labels whose texts run together on a line, controls past their parent's edge, tables wider
// than their view, check boxes and radio buttons of one parent with the same caption.
inline std::vector<std::string> CrowdedTexts(const QWidget& root, bool shownOnly = false)
{
  std::vector<std::string> out;
  // A page of a stack is hidden only while another page shows; it is laid out at the stack's size.
  const auto stacked = [](const QWidget* w) { return qobject_cast<const QStackedWidget*>(w->parentWidget()) != nullptr; };
  const auto shown = [&root, shownOnly, &stacked](const QWidget* w) {
    if (shownOnly && !w->isVisible()) return false;
    for (const QWidget* p = w; p && p != &root; p = p->parentWidget())
      if (p->isHidden() && !p->isWindow() && !stacked(p)) return false;
    return !w->isHidden() || w == &root || stacked(w);
  };
  const auto caption = [](const QWidget* w) -> QString {
    if (const auto* b = qobject_cast<const QAbstractButton*>(w)) return b->text();
    if (const auto* g = qobject_cast<const QGroupBox*>(w)) return g->title();
    if (const auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return {};
  };
  std::vector<const QWidget*> parents{&root};
  for (const QWidget* w : root.findChildren<QWidget*>()) parents.push_back(w);
  for (const QWidget* parent : parents) {
    if (!shown(parent) || (parent != &root && parent->isWindow())) continue;
    // Plain pages, groups and frames place their controls by hand; the inside of Qt's own
    // controls and the content of scroll areas are left to them.
    const char* kind = parent->metaObject()->className();
    const bool placed = kind == std::string("QWidget") || kind == std::string("QGroupBox") || kind == std::string("QFrame");
    const bool internal = parent->objectName().startsWith("qt_");
    // A layout places its controls only when their page shows.
    if (parent->layout() && !parent->isVisible()) continue;
    std::vector<const QLabel*> labels;
    std::vector<const QAbstractButton*> boxes;
    for (const QObject* o : parent->children()) {
      const auto* w = qobject_cast<const QWidget*>(o);
      if (!w || w->isWindow() || !shown(w) || w->objectName().startsWith("qt_")) continue;
      const QRect bounds = stacked(parent) ? QRect(QPoint(), parent->parentWidget()->size()) : parent->rect();
      if (placed && !internal && !bounds.contains(w->geometry()))
        out.push_back(PathOf(w) + ": " + caption(w).toStdString() + " (right " + std::to_string(w->geometry().right() + 1) +
                      ", bottom " + std::to_string(w->geometry().bottom() + 1) + ": past the edge of " + PathOf(parent) +
                      ", " + std::to_string(bounds.width()) + " x " + std::to_string(bounds.height()) + ")");
      if (const auto* l = qobject_cast<const QLabel*>(w)) {
        const int angle = l->property("Angle").isValid() ? l->property("Angle").toInt() : 0;
        if (angle == 0 && !l->text().isEmpty() && !Qt::mightBeRichText(l->text()) && l->pixmap().isNull())
          labels.push_back(l);
      } else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) {
        // A box's caption is all that tells it from its neighbours; an action button's row does that.
        const bool box = qobject_cast<const QCheckBox*>(b) || qobject_cast<const QRadioButton*>(b);
        if (box && !b->text().isEmpty()) boxes.push_back(b);
      }
    }
    // Side by side, captions no more than a word space apart read as one. Each label's lines are laid
    // out once for all its pairs.
    std::vector<std::vector<QRect>> lines;
    for (const QLabel* l : labels) lines.push_back(TextLineRects(*l));
    for (size_t i = 0; i < labels.size(); ++i) {
      const std::vector<QRect>& a = lines[i];
      const int space = QFontMetrics(labels[i]->font()).horizontalAdvance(' ');
      for (size_t j = i + 1; j < labels.size(); ++j) {
        int closest = space + 1;
        for (const QRect& b : lines[j])
          for (const QRect& r : a) {
            const int overlap = std::min(r.bottom(), b.bottom()) - std::max(r.top(), b.top());
            const int gap = std::max(r.left(), b.left()) - std::min(r.right(), b.right()) - 1;
            if (overlap > r.height() / 2) closest = std::min(closest, gap);
          }
        if (closest <= space)
          out.push_back(PathOf(labels[i]) + ": " + labels[i]->text().toStdString() + " (runs into " +
                        PathOf(labels[j]) + ": " + labels[j]->text().toStdString() + ", " + std::to_string(closest) +
                        " px apart)");
      }
    }
    // Boxes of the same caption are told apart by the captions of their rows, where they have them.
    const auto rowCaption = [&labels](const QWidget* box) {
      return std::any_of(labels.begin(), labels.end(), [box](const QLabel* l) {
        const QRect g = l->geometry();
        return g.right() < box->x() && g.bottom() >= box->y() && g.top() <= box->geometry().bottom();
      });
    };
    for (size_t i = 0; i < boxes.size(); ++i)
      for (size_t j = i + 1; j < boxes.size(); ++j)
        if (boxes[i]->text() == boxes[j]->text() && !rowCaption(boxes[i]) && !rowCaption(boxes[j]))
          out.push_back(PathOf(boxes[j]) + ": " + boxes[j]->text().toStdString() + " (the same as " +
                        PathOf(boxes[i]) + ")");
  }
  // A table shows its columns side by side without a scroll bar at the size it is given.
  for (const QAbstractItemView* view : root.findChildren<QAbstractItemView*>()) {
    if (!shown(view)) continue;
    for (const QHeaderView* h : view->findChildren<QHeaderView*>())
      if (h->parent() == view && h->orientation() == Qt::Horizontal && !h->isHidden() && h->length() > view->viewport()->width())
        out.push_back(PathOf(view) + ": columns " + std::to_string(h->length()) + " wide in " +
                      std::to_string(view->viewport()->width()));
  }
  return out;
}

// "path: text" of every control under root whose caption is cut; with shownOnly, of those on screen
// alone (a page laid out by a layout gets its geometry only when it shows).
inline std::vector<std::string> CutTexts(const QWidget& root, bool shownOnly = false)
{
  std::vector<std::string> out;
  const auto cut = [&out](const QWidget* w, const QString& text, const char* how = "") {
    out.push_back(PathOf(w) + ": " + text.toStdString() + how);
  };
  const auto plain = [](QString text) { return text.remove('&'); };
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if ((w->isHidden() && !w->isWindow()) || (shownOnly && !w->isVisible())) continue;
    const QFontMetrics metrics(w->font());
    QStyle* style = w->style();
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
      const QString text = l->text();
      if (text.isEmpty() || Qt::mightBeRichText(text) || !l->pixmap().isNull()) continue;
      // A caption turned a quarter round reads along its height.
      const int angle = l->property("Angle").isValid() ? l->property("Angle").toInt() : 0;
      const bool turned = angle == 90 || angle == 270;
      const int length = turned ? l->contentsRect().height() : l->contentsRect().width();
      const int room = length - 2 * l->margin() - l->indent();
      if (!l->wordWrap()) {
        if (metrics.horizontalAdvance(text) > room) cut(w, text);
        continue;
      }
      bool wide = false;
      for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        wide = wide || metrics.horizontalAdvance(word) > room;
      if (wide) {
        cut(w, text);
        continue;
      }
      const std::vector<int> starts = WrappedLineStarts(text, l->font(), room);
      const int depth = (turned ? l->contentsRect().width() : l->contentsRect().height()) - 2 * l->margin();
      if (int(starts.size()) * metrics.lineSpacing() - metrics.leading() > depth) cut(w, text, " (too many lines)");
      // A compound may break after its hyphen ("SMS-" over "central"), nothing else inside a word.
      const auto compound = [&text](int at) {
        return at >= 2 && text[at - 1] == '-' && text[at - 2].isLetter() && at < text.size() && text[at].isLetter();
      };
      for (const int start : starts)
        if (start > 0 && !text[start - 1].isSpace() && !compound(start)) {
          cut(w, text, " (broken inside a word)");
          break;
        }
    } else if (const auto* c = qobject_cast<const QCheckBox*>(w)) {
      if (c->text().isEmpty()) continue;
      const int box = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                      style->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
      if (box + metrics.horizontalAdvance(plain(c->text())) > c->width()) cut(w, c->text());
      // A layout sets a control's height only when it shows.
      else if (c->isVisible() && c->height() < metrics.height() - 2) cut(w, c->text(), " (too low)");
    } else if (const auto* r = qobject_cast<const QRadioButton*>(w)) {
      if (r->text().isEmpty()) continue;
      const int box = style->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth, nullptr, r) +
                      style->pixelMetric(QStyle::PM_RadioButtonLabelSpacing, nullptr, r);
      if (box + metrics.horizontalAdvance(plain(r->text())) > r->width()) cut(w, r->text());
      else if (r->isVisible() && r->height() < metrics.height() - 2) cut(w, r->text(), " (too low)");
    } else if (const auto* b = qobject_cast<const QPushButton*>(w)) {
      if (b->text().isEmpty()) continue;
      const int icon = b->icon().isNull() ? 0 : b->iconSize().width() + 4;
      const int frame = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, b) / 2 +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, b));
      if (icon + frame + metrics.horizontalAdvance(plain(b->text())) > b->width()) cut(w, b->text());
    } else if (const auto* t = qobject_cast<const QToolButton*>(w)) {
      if (t->text().isEmpty() || t->toolButtonStyle() == Qt::ToolButtonIconOnly ||
          (t->toolButtonStyle() != Qt::ToolButtonTextOnly && !t->icon().isNull()))
        continue;
      if (6 + metrics.horizontalAdvance(plain(t->text())) > t->width()) cut(w, t->text());
    } else if (const auto* g = qobject_cast<const QGroupBox*>(w)) {
      if (g->title().isEmpty()) continue;
      const int box = g->isCheckable() ? style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, g) + 6 : 0;
      if (box + 8 + metrics.horizontalAdvance(plain(g->title())) > g->width()) cut(w, g->title());
      // No other control of the same parent lies over the title.
      const QRect title(g->x(), g->y(), box + 8 + metrics.horizontalAdvance(plain(g->title())), metrics.height());
      for (const QObject* o : g->parent()->children()) {
        const auto* sibling = qobject_cast<const QWidget*>(o);
        if (sibling && sibling != g && !sibling->isHidden() && sibling->geometry().intersects(title)) {
          cut(w, g->title(), (" (under " + PathOf(sibling) + ")").c_str());
          break;
        }
      }
    } else if (const auto* e = qobject_cast<const QLineEdit*>(w)) {
      // A field that only shows a text shows all of it; an empty one all of its grey hint.
      const QString text = e->text().isEmpty() ? e->placeholderText() : e->isReadOnly() ? e->text() : QString();
      if (text.isEmpty() || e->echoMode() != QLineEdit::Normal) continue;
      const int frame = e->hasFrame() ? style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
      const QMargins margins = e->textMargins();
      // Measured as the field elides it: a text as wide as the room may still lose its end.
      const int room = e->width() - 2 * frame - 4 - margins.left() - margins.right();
      if (metrics.elidedText(text, Qt::ElideRight, room) != text) cut(w, text);
    } else if (const auto* h = qobject_cast<const QHeaderView*>(w)) {
      if (!h->model() || h->orientation() != Qt::Horizontal) continue;
      const int margins = 2 * style->pixelMetric(QStyle::PM_HeaderMargin, nullptr, h);
      for (int i = 0; i < h->count(); ++i) {
        const QString text = h->model()->headerData(i, Qt::Horizontal).toString();
        if (h->isSectionHidden(i) || text.isEmpty()) continue;
        if (metrics.horizontalAdvance(text) + margins > h->sectionSize(i)) cut(w, text);
      }
    }
  }
  for (std::string& crowded : CrowdedTexts(root, shownOnly)) out.push_back(std::move(crowded));
  return out;
}

} // namespace kxtest
