#pragma once
#include <QString>

// Which file the configuration on the pages is its own, and what a save proposes. Told of all that
// puts a configuration on the pages; asked by the question before one goes and by the start. Paths
// are held whole, whatever the interface's language and code page.
class TConfigFileOwner {
public:
  enum class LoadKind {
    OwnFile,  // the user's configuration: its file is its own from now on
    Imported, // another device's file taken into the configuration held, which keeps its own
    Example,  // a sample to start from: the configuration made from it has no file
  };

  // The last file of an earlier session (the settings): the dialogs start there and the start opens
  // it; it is the configuration's only once it has loaded.
  void Remember(const QString& file);
  void Loaded(const QString& file, LoadKind kind);
  // A configuration made new (File > New, a connect, a clear, another type's transfer).
  void MadeNew();
  // The device's configuration read onto the pages.
  void Read();
  // The configuration written into that file.
  void Saved(const QString& file);

  bool HasOwnFile() const { return !own_.isEmpty(); }
  // Empty without one.
  QString OwnFile() const { return own_; }
  // Where the file dialogs start, and the name a save proposes (empty: none).
  QString Folder() const { return folder_; }
  QString ProposedName() const { return name_; }
  // The file the next start opens: the last the configuration had, or the one remembered.
  QString LastFile() const { return last_; }

private:
  void Take(const QString& file);

  QString folder_, name_, last_, own_;
};
