/*
 * Makes the labels, edits and check boxes of a device page at fixed places, each named through
 * PageControl, and derives the caption positions from the top of the first row.
 */
#include "devices/pages/ui/FrameControls.h"

#include "platform/ui/RotatedLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

QLabel* PageLabel(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w, int h)
{
  auto* l = PageControl<QLabel>(parent, name, x, y, w, h);
  l->setText(QString::fromUtf8(textUtf8));
  return l;
}

QLineEdit* PageEdit(QWidget* parent, const char* name, int x, int y, int w, int maxLength, int h)
{
  auto* e = PageControl<QLineEdit>(parent, name, x, y, w, h);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* PageCheck(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w)
{
  auto* c = PageControl<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(QString::fromUtf8(textUtf8));
  return c;
}

QLabel* ColumnCaption(QWidget* parent, const char* name, const char* textUtf8, int x, int w, int rowsTop)
{
  // The caption's box ends 2 above the rows: with rowsTop 40 it runs from 6 to 38. Bottom
  // alignment keeps a one-line text next to its column.
  auto* l = PageLabel(parent, name, textUtf8, x, rowsTop - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

QLabel* TurnedCaption(QWidget* parent, const char* name, const char* textUtf8, int x, int rowsTop)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(QString::fromUtf8(textUtf8));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // A strip 18 wide with a margin of 2 at both ends: rowsTop 100 gives a height of 96, from 2 to
  // 98.
  l->setGeometry(x, 2, 18, rowsTop - 4);
  return l;
}

QLabel* RowNumberTemplate(QWidget* parent, const char* name, int x, int w, int rowsTop, int h)
{
  auto* l = PageLabel(parent, name, "", x, rowsTop, w, h);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}
