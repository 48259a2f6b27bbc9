#pragma once
// Finds captions too wide for their controls: a label, check box, radio button, push or tool
// button, group box, column head, read-only text field or empty field's grey hint whose text, in
// its own font, does not fit, a check box or radio button squeezed below its text's height; two
// labels side by side whose texts run together ("T1T2"); a word-wrapped label with a word longer
// than a line, with more lines than its height holds, or broken inside a word ("L-" over
// ">H"); a group box title that another control covers. Controls hidden on purpose are left out; a
// page not shown at the moment is not.
#include "support/ObjectPath.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QStyle>
#include <QTextLayout>
#include <QToolButton>
#include <QWidget>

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

// Where a one-line label draws its text, in its parent's coordinates; empty for other labels.
inline QRect LabelTextRect(const QLabel& l)
{
  const QString text = l.text();
  if (text.isEmpty() || l.wordWrap() || Qt::mightBeRichText(text) || !l.pixmap().isNull() || l.property("Angle").isValid())
    return {};
  const QFontMetrics metrics(l.font());
  const QRect room = l.contentsRect().adjusted(l.margin() + l.indent(), l.margin(), -l.margin(), -l.margin());
  const QRect drawn = QStyle::alignedRect(l.layoutDirection(), l.alignment(), QSize(metrics.horizontalAdvance(text), metrics.height()), room);
  return drawn.translated(l.pos());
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
        // A caption ends at least a space before the next one on its line begins (a layout places
        // its labels only when they show).
        else if (const QRect mine = LabelTextRect(*l); !mine.isEmpty() && (l->isVisible() || !l->parentWidget()->layout()))
          for (const QObject* o : l->parent()->children()) {
            const auto* next = qobject_cast<const QLabel*>(o);
            if (!next || next == l || next->isHidden()) continue;
            const QRect theirs = LabelTextRect(*next);
            const bool sameLine = theirs.top() < mine.bottom() && mine.top() < theirs.bottom();
            if (sameLine && theirs.left() >= mine.left() && theirs.left() - mine.right() - 1 < metrics.horizontalAdvance(' ')) {
              cut(w, text, (" (runs into " + PathOf(next) + ")").c_str());
              break;
            }
          }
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
      if (metrics.horizontalAdvance(text) > e->width() - 2 * frame - 4 - margins.left() - margins.right()) cut(w, text);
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
  return out;
}

} // namespace kxtest
