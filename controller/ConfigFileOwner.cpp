#include "controller/ConfigFileOwner.h"

#include <QFileInfo>

void TConfigFileOwner::Take(const QString& file)
{
  const QFileInfo info(file);
  folder_ = info.absolutePath();
  name_ = info.fileName();
  last_ = info.absoluteFilePath();
}

void TConfigFileOwner::Remember(const QString& file)
{
  Take(file);
  own_.clear();
}

void TConfigFileOwner::Loaded(const QString& file, LoadKind kind)
{
  switch (kind) {
  case LoadKind::OwnFile:
    Take(file);
    own_ = last_;
    break;
  case LoadKind::Imported:
    // A configuration without a file that took another's proposes no name: "Yes" asks where, and
    // neither the earlier file nor the imported one is written over by a keystroke.
    if (own_.isEmpty()) name_.clear();
    break;
  case LoadKind::Example:
    // The sample stays as it is; the dialogs keep the user's folder.
    own_.clear();
    name_.clear();
    break;
  }
}

void TConfigFileOwner::MadeNew() { own_.clear(); }

void TConfigFileOwner::Read()
{
  // The device's configuration is no file's: a save proposes no earlier name to write over.
  own_.clear();
  name_.clear();
}

void TConfigFileOwner::Saved(const QString& file)
{
  Take(file);
  own_ = last_;
}
