#pragma once
// What the process writes to its error output while an object of it lives (the notices of an
// unattended run); Qt's own warnings are kept out meanwhile.
#include <QtGlobal>

#include <cstdio>
#include <string>

#include <unistd.h>

namespace kxtest {

class ErrorOutput {
public:
  ErrorOutput() : file_(std::tmpfile())
  {
    previous_ = qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
    std::fflush(stderr);
    saved_ = dup(2);
    if (file_) dup2(fileno(file_), 2);
  }
  ~ErrorOutput() { Take(); }
  ErrorOutput(const ErrorOutput&) = delete;
  ErrorOutput& operator=(const ErrorOutput&) = delete;
  std::string Take()
  {
    if (saved_ < 0) return text_;
    qInstallMessageHandler(previous_);
    std::fflush(stderr);
    dup2(saved_, 2);
    close(saved_);
    saved_ = -1;
    if (!file_) return text_;
    std::rewind(file_);
    char buf[4096];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, file_)) > 0;) text_.append(buf, n);
    std::fclose(file_);
    file_ = nullptr;
    return text_;
  }

private:
  std::FILE* file_;
  int saved_ = -1;
  QtMessageHandler previous_ = nullptr;
  std::string text_;
};

} // namespace kxtest
