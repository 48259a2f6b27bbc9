#include "devices/pages/ui/FramePages.h"

#include "devices/pages/ui/DevicePageFrame.h"

#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace pagectl {

TDevicePageControl* MakePages(QWidget* frame, const char* name)
{
  auto* layout = new QVBoxLayout(frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pages = new TDevicePageControl(frame);
  pages->setObjectName(QString::fromLatin1(name));
  layout->addWidget(pages);
  for (QStyle::StandardPixmap p : {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                   QStyle::SP_DriveHDIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView})
    pages->Images.push_back(frame->style()->standardIcon(p));
  return pages;
}

void AddSheets(TDevicePageControl* pages, std::initializer_list<Sheet> sheets)
{
  for (const Sheet& s : sheets) {
    *s.page = new QWidget;
    (*s.page)->setObjectName(QString::fromLatin1(s.name));
    pages->addTab(*s.page, QString::fromUtf8(s.captionUtf8));
  }
}

QLineEdit* Edit(QWidget* parent, const RowGeometry& rows, const char* name, int x, int y, int w, int maxLength)
{
  return Edit(parent, name, x, y, w, rows.height, maxLength);
}

} // namespace pagectl
