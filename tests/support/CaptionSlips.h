#pragma once
// Slips of a translated window that the cut-caption check does not see: a caption still in Czech
// under another language (a text built from a Czech literal whose key no language file lists), and
// a choice box whose shown value is cut ("Wednesda").
#include "support/ObjectPath.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <string>
#include <vector>

namespace kxtest {

// Letters that only a Czech text has among the three languages ('?' where a letter was lost on the
// way through a code page: "Úrove?").
inline bool LooksCzech(const QString& text)
{
  static const QString letters = QString::fromUtf8("ěščřžůňťďýúĚŠČŘŽŮŇŤĎÝÚ");
  for (const QChar c : text)
    if (letters.contains(c)) return true;
  return false;
}

// "path: text" of every shown caption under root (label, button, group title, tab, column head, a
// choice box's items) that is in Czech. `except` names controls whose texts are meant to stay as
// they are (the language chooser lists each language in its own words).
inline std::vector<std::string> CzechCaptions(const QWidget& root, const std::vector<QString>& except = {})
{
  std::vector<std::string> out;
  const auto note = [&out](const QObject* w, const QString& text) {
    if (LooksCzech(text)) out.push_back(PathOf(w) + ": \"" + text.toStdString() + "\"");
  };
  for (const QWidget* w : root.findChildren<QWidget*>()) {
    if (!w->isVisible() || std::find(except.begin(), except.end(), w->objectName()) != except.end()) continue;
    if (const auto* l = qobject_cast<const QLabel*>(w)) note(w, l->text());
    else if (const auto* b = qobject_cast<const QAbstractButton*>(w)) note(w, b->text());
    else if (const auto* g = qobject_cast<const QGroupBox*>(w)) note(w, g->title());
    else if (const auto* c = qobject_cast<const QComboBox*>(w)) {
      // The items are the program's; a text typed into an editable box is the user's and not looked at.
      for (int i = 0; i < c->count(); ++i) note(w, c->itemText(i));
    } else if (const auto* h = qobject_cast<const QHeaderView*>(w); h && h->model()) {
      for (int i = 0; i < h->count(); ++i)
        if (!h->isSectionHidden(i)) note(w, h->model()->headerData(i, h->orientation()).toString());
    }
    if (const auto* tabs = qobject_cast<const QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i)
        if (tabs->isTabVisible(i)) note(tabs->widget(i), tabs->tabText(i));
  }
  return out;
}

// "path: text" of every item of a shown choice box under root that would not fit its face once
// chosen ("Wednesda").
inline std::vector<std::string> CutChoices(const QWidget& root)
{
  std::vector<std::string> out;
  for (const QComboBox* c : root.findChildren<QComboBox*>()) {
    if (!c->isVisible() || c->isEditable()) continue;
    QStyleOptionComboBox option;
    option.initFrom(c);
    option.editable = false;
    const QRect face = c->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c);
    for (int i = 0; i < c->count(); ++i)
      if (QFontMetrics(c->font()).horizontalAdvance(c->itemText(i)) > face.width())
        out.push_back(PathOf(c) + ": " + c->itemText(i).toStdString());
  }
  return out;
}

} // namespace kxtest
