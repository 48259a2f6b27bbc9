#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStringList>

namespace platform {

FileDialog::FileDialog(Kind kind, QObject* parent) : QObject(parent), kind_(kind) {}

QString FileDialog::QtFilter() const
{
  const QStringList parts = Filter.split(QLatin1Char('|'));
  QStringList out;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString masks = parts[i + 1];
    masks.replace(QLatin1Char(';'), QLatin1Char(' '));
    out << parts[i] + " (" + masks + ")";
  }
  return out.join(QLatin1String(";;"));
}

QString FileDialog::StartPath() const
{
  if (FileName.isEmpty()) return InitialDir;
  if (InitialDir.isEmpty() || !QFileInfo(FileName).isRelative()) return FileName;
  return QDir(InitialDir).filePath(FileName);
}

bool FileDialog::Execute(QWidget* parent)
{
  const QString start = StartPath();
  const QString chosen = kind_ == Kind::Open ? QFileDialog::getOpenFileName(parent, Title, start, QtFilter())
                                             : QFileDialog::getSaveFileName(parent, Title, start, QtFilter());
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  return true;
}

} // namespace platform
