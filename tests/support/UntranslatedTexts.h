#pragma once
// Finds texts left in Czech after a language change: a caption that still shows its Czech text
// while another control with the same Czech text shows a translation (a cloned row that only its
// hidden template's name reaches, say).
#include "support/ObjectPath.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QTabWidget>
#include <QWidget>

#include <map>
#include <string>
#include <vector>

namespace kxtest {

// One caption per widget (tab texts as their page's caption), for every widget of every window.
inline std::map<const QObject*, QString> Captions()
{
  std::map<const QObject*, QString> out;
  for (QWidget* w : QApplication::allWidgets()) {
    if (auto* l = qobject_cast<QLabel*>(w)) out[w] = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) out[w] = b->text();
    else if (auto* g = qobject_cast<QGroupBox*>(w)) out[w] = g->title();
    if (auto* tabs = qobject_cast<QTabWidget*>(w))
      for (int i = 0; i < tabs->count(); ++i) out[tabs->widget(i)] = tabs->tabText(i);
  }
  return out;
}

// Czech text -> its translation, from the captions of the same widgets before and after a change.
inline std::map<QString, QString> Translations(const std::map<const QObject*, QString>& czech,
                                               const std::map<const QObject*, QString>& now)
{
  std::map<QString, QString> out;
  for (const auto& [o, text] : czech)
    if (auto it = now.find(o); it != now.end() && it->second != text && !text.trimmed().isEmpty())
      out.emplace(text, it->second);
  return out;
}

// The widgets showing a Czech text that the language translates.
inline std::vector<std::string> ShowingCzech(const std::map<QString, QString>& translations,
                                             const std::map<const QObject*, QString>& now)
{
  std::vector<std::string> out;
  for (const auto& [o, text] : now)
    if (auto it = translations.find(text); it != translations.end())
      out.push_back(PathOf(o) + ": \"" + text.toStdString() + "\" (elsewhere \"" + it->second.toStdString() + "\")");
  return out;
}

} // namespace kxtest
