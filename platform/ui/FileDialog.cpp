#include "platform/ui/FileDialog.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStringList>

namespace platform {
namespace {

QLocale& StoredDialogLocale()
{
  static QLocale locale = QLocale::system();
  return locale;
}

// The file list's dates in the dialog locale (the file system model writes them in the system's).
class LocaleDates : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override
  {
    constexpr int kDateColumn = 3;
    if (role == Qt::DisplayRole && index.column() == kDateColumn)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return DialogLocale().toString(files->lastModified(mapToSource(index)), QLocale::ShortFormat);
    return QIdentityProxyModel::data(index, role);
  }
};

} // namespace

void SetDialogLocale(const QLocale& locale) { StoredDialogLocale() = locale; }

QLocale DialogLocale() { return StoredDialogLocale(); }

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

QFileDialog* FileDialog::Make(QWidget* parent) const
{
  auto* dialog = new QFileDialog(parent, Title, StartPath(), QtFilter());
  // Qt's own dialog: a desktop's would show the system's dates and take no proxy.
  dialog->setOption(QFileDialog::DontUseNativeDialog);
  dialog->setProxyModel(new LocaleDates(dialog));
  dialog->setLocale(DialogLocale());
  dialog->setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog->setFileMode(kind_ == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  return dialog;
}

bool FileDialog::Execute(QWidget* parent)
{
  // The parent may be deleted during the modal loop, and the dialog with it.
  const QPointer<QFileDialog> dialog = Make(parent);
  const bool accepted = dialog->exec() == QDialog::Accepted && dialog && !dialog->selectedFiles().isEmpty();
  const QString chosen = accepted ? dialog->selectedFiles().first() : QString();
  delete dialog.data();
  if (chosen.isEmpty()) return false;
  FileName = chosen;
  return true;
}

} // namespace platform
