#pragma once
#include "platform/DebugNote.h"

#include <string>
#include <vector>

namespace kxtest {

// Collects developer notices while alive, so a test can assert on them.
class DebugNoteCounter {
public:
  DebugNoteCounter()
  {
    previous_ = SetDebugNoteHook([this](const std::string& m) { notes.push_back(m); });
  }
  ~DebugNoteCounter() { SetDebugNoteHook(previous_); }
  DebugNoteCounter(const DebugNoteCounter&) = delete;
  DebugNoteCounter& operator=(const DebugNoteCounter&) = delete;

  std::vector<std::string> notes;

private:
  DebugNoteHook previous_;
};

} // namespace kxtest
