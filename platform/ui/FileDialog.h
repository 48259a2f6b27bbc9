#pragma once
#include <QObject>
#include <QString>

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

  // Shows the dialog; true when the user chose a file (then in FileName).
  bool Execute(QWidget* parent);
  // The filter in the form Qt's dialog takes ("Text files (*.txt);;All (*.*)").
  QString QtFilter() const;
  // Where the dialog opens: the file name, a bare name taken in InitialDir (never the working
  // folder), else InitialDir.
  QString StartPath() const;

private:
  Kind kind_;
};

} // namespace platform
