#pragma once
// The controls a page frame places by hand on its tab sheets: named, at fixed bounds, with texts in
// UTF-8 (the language file gives the shown texts by the names). Rows of the same page share one
// geometry: their top and height, so captions stand on the first row.
#include "devices/pages/ui/FrameRows.h"

#include <QString>
#include <type_traits>

class QCheckBox;
class QLabel;
class QLineEdit;
class QWidget;
class TDevicePageControl;
class VSVBA2TEdit;
class VSettingVarByteArray;

namespace pagectl {

struct RowGeometry {
  int top;     // the first row
  int height;  // an edit's height
};

// A control of the class, named and placed.
template <class W>
W* Make(QWidget* parent, const QString& name, int x, int y, int w, int h)
{
  auto* c = new W(parent);
  c->setObjectName(name);
  c->setGeometry(x, y, w, h);
  return c;
}

// The frame's tab control, filling it, named, with the pictures the pages' tabs choose from.
TDevicePageControl* FramePages(QWidget& frame, const char* name);
// A tab page added to the pages, named, with its caption.
QWidget* Sheet(TDevicePageControl& pages, const char* name, const char* captionUtf8);

QLabel* Label(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w, int h = 16);
QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w, int h, int maxLength);
QCheckBox* Check(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w);
// A column caption over its column, standing on the first row.
QLabel* Header(QWidget* parent, const RowGeometry& rows, const char* name, const char* textUtf8, int x, int w);
// A caption turned to read from bottom to top, over a narrow column.
QLabel* Rotated(QWidget* parent, const RowGeometry& rows, const char* name, const char* textUtf8, int x);
// The row-number template of a column of rows, right-aligned.
QLabel* RowLabel(QWidget* parent, const RowGeometry& rows, const char* name, int x, int w);

// Binds the program's international prefix to the edit and shows the value in force at once: the
// prefix stands outside every configuration, so no refresh of one reaches it.
VSVBA2TEdit& BindInternationalPrefix(VSettingVarByteArray& prefix, QLineEdit* edit);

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

} // namespace pagectl
