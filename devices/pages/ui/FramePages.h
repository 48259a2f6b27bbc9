#pragma once
// The named tabs of a page frame's tab control (pagectl::FramePages), with their Czech captions (the
// language file gives the shown ones), made in one call; and the edits of a page of rows.
#include "devices/pages/ui/PageControls.h"

#include <initializer_list>

class QLineEdit;
class QWidget;
class TDevicePageControl;

namespace pagectl {

struct NamedSheet {
  QWidget** page;
  const char* name;
  const char* captionUtf8;
};
void AddSheets(TDevicePageControl* pages, std::initializer_list<NamedSheet> sheets);

// An edit as high as the page's rows.
QLineEdit* Edit(QWidget* parent, const RowGeometry& rows, const char* name, int x, int y, int w, int maxLength);

} // namespace pagectl
