#pragma once
// Finds captions too wide for their controls: a label (or check box) whose text, in its own font, does
// not fit its width, and a word-wrapped label with a word longer than a line. Controls hidden on
// purpose are left out; a page not shown at the moment is not.
#include "support/ObjectPath.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QRegularExpression>
#include <QStyle>
#include <QWidget>

#include <string>
#include <vector>

namespace kxtest {

// "path: text" of every control under root whose caption is cut.
inline std::vector<std::string> CutTexts(const QWidget& root)
{
  std::vector<std::string> out;
  const auto cut = [&out](const QWidget* w, const QString& text) {
    out.push_back(PathOf(w) + ": " + text.toStdString());
  };
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if (w->isHidden() && !w->isWindow()) continue;
    const QFontMetrics metrics(w->font());
    if (const auto* l = qobject_cast<const QLabel*>(w)) {
      const QString text = l->text();
      if (text.isEmpty() || Qt::mightBeRichText(text) || !l->pixmap().isNull()) continue;
      // A caption turned a quarter round reads along its height.
      const int angle = l->property("Angle").isValid() ? l->property("Angle").toInt() : 0;
      const int length = angle == 90 || angle == 270 ? l->contentsRect().height() : l->contentsRect().width();
      const int room = length - 2 * l->margin() - l->indent();
      if (!l->wordWrap()) {
        if (metrics.horizontalAdvance(text) > room) cut(w, text);
        continue;
      }
      for (const QString& word : text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
        if (metrics.horizontalAdvance(word) > room) {
          cut(w, text);
          break;
        }
    } else if (const auto* c = qobject_cast<const QCheckBox*>(w)) {
      if (c->text().isEmpty()) continue;
      const int box = c->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, c) +
                      c->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, c);
      if (box + metrics.horizontalAdvance(QString(c->text()).remove('&')) > c->width()) cut(w, c->text());
    }
  }
  return out;
}

} // namespace kxtest
