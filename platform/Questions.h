#pragma once
#include <functional>

class QObject;

namespace platform {

// Open questions of the program (modal boxes and dialogs that run a nested event loop). A question
// raised by an engine, a handler or a tick is never asked inside it: it is asked later from the
// event loop, one at a time, so that nothing it works on is freed by the code it interrupted.
class QuestionScope {
public:
  QuestionScope();
  ~QuestionScope();
  QuestionScope(const QuestionScope&) = delete;
  QuestionScope& operator=(const QuestionScope&) = delete;
};

// Whether a question is open now.
bool QuestionOpen();

// Runs `ask` from the event loop, after the caller has returned and when no other question is open
// (it waits for that one to close). Dropped when `context` is gone first. `ask` runs inside a
// QuestionScope.
void AskLater(QObject* context, std::function<void()> ask);

} // namespace platform
