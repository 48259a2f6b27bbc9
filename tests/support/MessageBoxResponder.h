#pragma once
#include "platform/MessageBox.h"

#include <deque>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace kxtest {

// Answers message boxes while alive: each expected box, in order, with its scripted answer. A box
// nobody expected fails the running test and gets its default button, so no test can hang on one.
// The test main keeps one without expectations for the whole run.
class MessageBoxResponder : public platform::MessageBoxHandler {
public:
  struct Box {
    std::string text;
    std::string caption;
    uint32_t flags;
  };

  MessageBoxResponder() { previous_ = platform::SetMessageBoxHandler(this); }
  ~MessageBoxResponder() override
  {
    platform::SetMessageBoxHandler(previous_);
    for (const Expected& e : expected_) ADD_FAILURE() << "expected message box not shown: " << e.textPart;
  }
  MessageBoxResponder(const MessageBoxResponder&) = delete;
  MessageBoxResponder& operator=(const MessageBoxResponder&) = delete;

  // The next box must contain `textPart` in its text; it is answered with `answer`.
  void Expect(std::string textPart, int answer) { expected_.push_back({std::move(textPart), answer}); }

  int Show(const std::string& text, const std::string& caption, uint32_t flags) override
  {
    shown.push_back({text, caption, flags});
    if (expected_.empty() || text.find(expected_.front().textPart) == std::string::npos) {
      ADD_FAILURE() << "unexpected message box \"" << caption << "\": " << text;
      return platform::DefaultButtonResult(flags);
    }
    const int answer = expected_.front().answer;
    expected_.pop_front();
    return answer;
  }

  std::vector<Box> shown;

private:
  struct Expected {
    std::string textPart;
    int answer;
  };
  std::deque<Expected> expected_;
  platform::MessageBoxHandler* previous_ = nullptr;
};

} // namespace kxtest
