#pragma once
#include "platform/Clock.h"

#include <QFile>
#include <memory>
#include <string>
#include <string_view>

enum VZelLogger_NewFileStyle { vzlnfDisabled, vzlnfExact, vzlnfOnOpen, vzlnfDaily };
enum VZelLogger_Option : unsigned { vzlofDate = 1u << 0, vzlofLinetype = 1u << 1, vzloDisableAppend = 1u << 2 };

// Dated log files of terminal traffic: one line per chunk run of a line type, with date, time and
// the type's log prefix. Off while LogPath is empty.
class VZelLogger {
public:
  VZelLogger();
  ~VZelLogger();

  void SetLogPath(const std::string& path);
  const std::string& LogPath() const { return path_; }
  void SetNewFileStyle(VZelLogger_NewFileStyle style);
  unsigned Options = vzlofDate | vzlofLinetype;

  // Daily and on-open styles put `text` in place of the first "*" of the path (or append it);
  // the exact style uses the path as it is, appending the text only to a folder. Absolute.
  std::string BuildFileName(const std::string& text) const;
  bool Open();
  void Close();
  bool IsOpen() const { return file_ && file_->isOpen(); }
  std::string FileName() const;
  // A chunk of `type` (lt_NoType ends the line).
  void Write(int type, std::string_view data);

private:
  bool TryOpen(const std::string& name);
  void Put(const std::string& bytes);

  std::string path_;
  VZelLogger_NewFileStyle style_ = vzlnfOnOpen;
  std::unique_ptr<QFile> file_;
  bool exactFailed_ = false;
  int openDate_ = 0;
  int lastType_ = -1;
  bool lineEndPending_ = false;
  bool lineEndWritten_ = true;
};
