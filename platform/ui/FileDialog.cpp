#include "platform/ui/FileDialog.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QPointer>
#include <QStringList>
#include <QTranslator>
#include <QTreeView>

#include <cstring>

namespace platform {
namespace {

QLocale& StoredDialogLocale()
{
  static QLocale locale = QLocale::system();
  return locale;
}

std::function<QString(const char*, const char*)>& StoredDialogWords();

QString DialogWord(const char* key, const char* english)
{
  const auto& words = StoredDialogWords();
  return words ? words(key, english) : QString::fromLatin1(english);
}

// The file list's dates in the dialog locale (the file system model writes them in the system's),
// and its types in the dialog's words: the model names them from the system's MIME catalogue, in
// the system's language.
class LocaleDates : public QIdentityProxyModel {
public:
  using QIdentityProxyModel::QIdentityProxyModel;
  QVariant data(const QModelIndex& index, int role) const override
  {
    constexpr int kSizeColumn = 1, kTypeColumn = 2, kDateColumn = 3;
    if (role == Qt::DisplayRole && index.column() >= kSizeColumn && index.column() <= kDateColumn)
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel())) {
        const QModelIndex source = mapToSource(index);
        if (index.column() == kDateColumn) return DialogLocale().toString(files->lastModified(source), QLocale::ShortFormat);
        // A size's decimal sign is the language's too ("1.14 KiB" in English, "1,14 KiB" in Czech).
        if (index.column() == kSizeColumn)
          return files->isDir(source) ? QString() : DialogLocale().formattedDataSize(files->size(source));
        if (index.column() == kTypeColumn) return TypeText(files->fileInfo(source));
      }
    return QIdentityProxyModel::data(index, role);
  }

private:
  static QString TypeText(const QFileInfo& info)
  {
    if (info.isDir()) return DialogWord("Folder", "Folder");
    const QString suffix = info.suffix();
    if (suffix.isEmpty()) return DialogWord("File", "File");
    return DialogWord("FileOfType", "%1 File").replace(QLatin1String("%1"), suffix.toUpper());
  }
};

std::function<QString(const char*, const char*)>& StoredDialogWords()
{
  static std::function<QString(const char*, const char*)> words;
  return words;
}

// Qt's words of the dialog that setLabelText does not reach (the side bar's "Computer", the file
// list's headings), by Qt's context and source text.
struct QtWord {
  const char* context;
  const char* source;
  const char* key;
};
constexpr QtWord kQtWords[] = {
    {"QFileSystemModel", "Computer", "Computer"},     {"QFileSystemModel", "Name", "Name"},
    {"QFileSystemModel", "Size", "Size"},             {"QFileSystemModel", "Type", "Type"},
    {"QFileSystemModel", "Date Modified", "DateModified"}, {"QFileDialog", "Back", "Back"},
    {"QFileDialog", "Forward", "Forward"},            {"QFileDialog", "Parent Directory", "ParentFolder"},
    {"QFileDialog", "Create New Folder", "NewFolder"}, {"QFileDialog", "List View", "ListView"},
    {"QFileDialog", "Detail View", "DetailView"},
};

class DialogWordsTranslator : public QTranslator {
public:
  using QTranslator::QTranslator;
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* source, const char*, int) const override
  {
    const auto& words = StoredDialogWords();
    if (!words || !context || !source) return {};
    for (const QtWord& w : kQtWords)
      if (std::strcmp(w.context, context) == 0 && std::strcmp(w.source, source) == 0) return words(w.key, w.source);
    return {};
  }
};

} // namespace

void SetDialogWords(std::function<QString(const char* key, const char* english)> words)
{
  StoredDialogWords() = std::move(words);
  // Once an application: installed before Qt's own catalogue of a language, which then answers first
  // where it has one. The application owns it, so a later application object finds it gone.
  static QPointer<DialogWordsTranslator> translator;
  if (!translator && QCoreApplication::instance()) {
    translator = new DialogWordsTranslator(QCoreApplication::instance());
    QCoreApplication::installTranslator(translator);
  }
}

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
  // The dates of the language are wider than Qt's column for them: the column fits what it shows.
  if (auto* details = dialog->findChild<QTreeView*>(QStringLiteral("treeView")))
    details->header()->setSectionResizeMode(3, QHeaderView::ResizeToContents);
  dialog->setAcceptMode(kind_ == Kind::Open ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  dialog->setFileMode(kind_ == Kind::Open ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
  // A name typed without an extension gets the default one, before the question about replacing it.
  dialog->setDefaultSuffix(DefaultExt);
  if (const auto& words = StoredDialogWords()) {
    dialog->setLabelText(QFileDialog::LookIn, words("LookIn", "Look in:"));
    dialog->setLabelText(QFileDialog::FileName, words("FileName", "File name:"));
    dialog->setLabelText(QFileDialog::FileType, words("FileType", "Files of type:"));
    dialog->setLabelText(QFileDialog::Accept, kind_ == Kind::Open ? words("Open", "&Open") : words("Save", "&Save"));
    dialog->setLabelText(QFileDialog::Reject, words("Cancel", "Cancel"));
  }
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

#include "moc_FileDialog.cpp"
