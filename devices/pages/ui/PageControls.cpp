#include "devices/pages/ui/PageControls.h"

#include "model/VSettingVarByteArray.h"
#include "model/ui/VSVBA2String.h"
#include "platform/ui/RotatedLabel.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

namespace pagectl {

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
  l->setGeometry(x, 2, 18, rows.top - 4);
  return l;
}

QLabel* RowLabel(QWidget* parent, const RowGeometry& rows, const char* name, int x, int w)
{
  auto* l = Label(parent, name, "", x, rows.top, w, rows.height);
  l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  return l;
}

VSVBA2TEdit& BindInternationalPrefix(VSettingVarByteArray& prefix, QLineEdit* edit)
{
  auto& binding = prefix.MakeDependant<VSVBA2TEdit>(edit);
  binding.SetValue(prefix.GetBytes());
  binding.Refresh();
  return binding;
}

} // namespace pagectl
