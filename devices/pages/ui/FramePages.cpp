/*
 * Adds named tabs in the order given, storing each new page through its NamedSheet pointer, and
 * makes edits as high as a page's rows.
 */
#include "devices/pages/ui/FramePages.h"

#include "devices/pages/ui/DevicePageFrame.h"

#include <QLineEdit>

namespace pagectl {

void AddSheets(TDevicePageControl* pages, std::initializer_list<NamedSheet> sheets)
{
  for (const NamedSheet& s : sheets) *s.page = Sheet(*pages, s.name, s.captionUtf8);
}

QLineEdit* Edit(QWidget* parent, const RowGeometry& rows, const char* name, int x, int y, int w, int maxLength)
{
  return Edit(parent, name, x, y, w, rows.height, maxLength);
}

} // namespace pagectl
