/*
 * Creates the tab control, sheets, labels, edits and check boxes that page frames place at fixed
 * pixel bounds. Captions and row templates take their vertical place from the shared RowGeometry,
 * so moving the first row moves them along. Each control is a child of the widget passed in,
 * except a sheet, which is handed to the tab control.
 */
#include "devices/pages/ui/PageControls.h"

#include "devices/pages/ui/DevicePageFrame.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/VSVBA2String.h"
#include "platform/ui/RotatedLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QVBoxLayout>

namespace pagectl {

TDevicePageControl* FramePages(QWidget& frame, const char* name)
{
  auto* layout = new QVBoxLayout(&frame);
  layout->setContentsMargins(0, 0, 0, 0);
  auto* pages = new TDevicePageControl(&frame);
  pages->setObjectName(QString::fromLatin1(name));
  layout->addWidget(pages);
  // The order fixes each picture's index in Images, so a new one belongs at the end.
  for (QStyle::StandardPixmap p : {QStyle::SP_ComputerIcon, QStyle::SP_DirIcon, QStyle::SP_FileIcon,
                                   QStyle::SP_DriveHDIcon, QStyle::SP_DesktopIcon, QStyle::SP_FileDialogDetailedView})
    pages->Images.push_back(frame.style()->standardIcon(p));
  return pages;
}

QWidget* Sheet(TDevicePageControl& pages, const char* name, const char* captionUtf8)
{
  auto* page = new QWidget;
  page->setObjectName(QString::fromLatin1(name));
  pages.addTab(page, QString::fromUtf8(captionUtf8));
  return page;
}

QLabel* Label(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w, int h)
{
  auto* l = Make<QLabel>(parent, name, x, y, w, h);
  l->setText(QString::fromUtf8(textUtf8));
  return l;
}

QLineEdit* Edit(QWidget* parent, const char* name, int x, int y, int w, int h, int maxLength)
{
  auto* e = Make<QLineEdit>(parent, name, x, y, w, h);
  e->setMaxLength(maxLength);
  return e;
}

QCheckBox* Check(QWidget* parent, const char* name, const char* textUtf8, int x, int y, int w)
{
  auto* c = Make<QCheckBox>(parent, name, x, y, w, 19);
  c->setText(QString::fromUtf8(textUtf8));
  return c;
}

QLabel* Header(QWidget* parent, const RowGeometry& rows, const char* name, const char* textUtf8, int x, int w)
{
  // Ends two pixels above the first row: with a top of 40 it spans 6 to 38. Aligned to the bottom,
  // a one-line caption stays next to its column.
  auto* l = Label(parent, name, textUtf8, x, rows.top - 34, w, 32);
  l->setWordWrap(true);
  l->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return l;
}

QLabel* Rotated(QWidget* parent, const RowGeometry& rows, const char* name, const char* textUtf8, int x)
{
  auto* l = new platform::RotatedLabel(parent, 90);
  l->setObjectName(QString::fromLatin1(name));
  l->setText(QString::fromUtf8(textUtf8));
  l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  // Fills the space above the rows with two pixels free at each end, 36 high for a top of 40. The
  // width of 18 matches the check boxes of the row templates.
  l->setGeometry(x, 2, 18, rows.top - 4);
  return l;
}

QLabel* RowLabel(QWidget* parent, const RowGeometry& rows, const char* name, int x, int w)
{
  // Left empty because each row's copy sets its own number.
  auto* l = Label(parent, name, "", x, rows.top, w, rows.height);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

VSVBA2TEdit& BindInternationalPrefix(VSettingVarByteArray& prefix, QLineEdit* edit)
{
  // No module is told of this binding here; the caller gets it back by reference.
  auto& binding = prefix.MakeDependant<VSVBA_IntlPrefix2TEdit>(edit);
  binding.ShowInForce();
  return binding;
}

} // namespace pagectl
