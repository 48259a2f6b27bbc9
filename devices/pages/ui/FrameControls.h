#pragma once
#include "devices/pages/ui/FrameRows.h"

#include <QString>
#include <type_traits>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;

// The controls of a device page as its design places them: named (the language files translate
// them by name), at x, y with their size; texts are the design's Czech texts in UTF-8.
template <class W>
W* PageControl(QWidget* parent, const char* name, int x, int y, int w, int h)
{
  auto* c = new W(parent);
  c->setObjectName(QString::fromLatin1(name));
  c->setGeometry(x, y, w, h);
  return c;
}
QLabel* PageLabel(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w, int h = 16);
QLineEdit* PageEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength, int h = 21);
QCheckBox* PageCheck(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w);

// Captions of a column of rows whose first row stands at rowsTop: one standing on that row, or one
// turned to read from bottom to top over a narrow column, from the page's top down to the row.
QLabel* ColumnCaption(QWidget* parent, const char* name, const char* textUtf8, int x, int w, int rowsTop);
QLabel* TurnedCaption(QWidget* parent, const char* name, const char* textUtf8, int x, int rowsTop);
// The template of a row's number: right-aligned, as high as a row.
QLabel* RowNumberTemplate(QWidget* parent, const char* name, int x, int w, int rowsTop, int h = 21);

// A copy of a row template `row` rows down, named and shown; a label takes `text`.
template <class W>
W* RowCopy(W* templ, int row, const QString& name, const QString& text = {})
{
  auto* c = static_cast<W*>(CloneControl(templ, 0, kRowPitch * row));
  c->setObjectName(name);
  if constexpr (std::is_same_v<W, QLabel>) c->setText(text);
  c->setVisible(true);
  return c;
}
