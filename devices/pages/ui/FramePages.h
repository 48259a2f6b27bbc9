#pragma once
// The tab control of a page frame: it fills the frame, shows the tab pictures every frame shows, and
// holds the frame's named tabs with their Czech captions (the language file gives the shown ones); and
// the edits of a page of rows.
#include "devices/pages/ui/PageControls.h"

#include <initializer_list>

class QLineEdit;
class QWidget;
class TDevicePageControl;

namespace pagectl {

TDevicePageControl* MakePages(QWidget* frame, const char* name);

struct Sheet {
  QWidget** page;
  const char* name;
  const char* captionUtf8;
};
void AddSheets(TDevicePageControl* pages, std::initializer_list<Sheet> sheets);

// An edit as high as the page's rows.
QLineEdit* Edit(QWidget* parent, const RowGeometry& rows, const char* name, int x, int y, int w, int maxLength);

} // namespace pagectl
