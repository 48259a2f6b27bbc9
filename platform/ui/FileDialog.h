#pragma once
#include <QLocale>
#include <QObject>
#include <QString>

#include <functional>

class QFileDialog;
class QWidget;

namespace platform {

// An open or save dialog placed on a form as a component, so its title and filter are translated
// with the form. Filter: descriptions and masks separated by "|" ("Text files|*.txt|All|*.*").
class FileDialog : public QObject {
  Q_OBJECT
public:
  enum class Kind { Open, Save };
  explicit FileDialog(Kind kind, QObject* parent = nullptr);

  Kind GetKind() const { return kind_; }
  QString Title;
  QString Filter;
  QString FileName;
  QString InitialDir;
  // Added to a name typed without an extension ("xml"); none when empty.
  QString DefaultExt;

  // Shows the dialog; true when the user chose a file (then in FileName).
  bool Execute(QWidget* parent);
  // The dialog Execute shows, not yet shown.
  QFileDialog* Make(QWidget* parent) const;
  // The filter in the form Qt's dialog takes ("Text files (*.txt);;All (*.*)").
  QString QtFilter() const;
  // Where the dialog opens: the file name, a bare name taken in InitialDir (never the working
  // folder), else InitialDir.
  QString StartPath() const;

private:
  Kind kind_;
};

// The locale the file dialogs show dates in: the chosen language's, not the system's.
void SetDialogLocale(const QLocale& locale);
QLocale DialogLocale();

// The words of the file dialogs come from the program's own language files: Qt has no catalogue
// for every language the program speaks. `words` gives the text of a key ("LookIn", "Computer",
// ...) in the chosen language, the English one when it has none; unset, the dialogs show Qt's.
void SetDialogWords(std::function<QString(const char* key, const char* english)> words);

} // namespace platform
