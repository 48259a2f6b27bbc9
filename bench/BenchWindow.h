#pragma once
// The main window's start and its settling for the benchmarks that drive it: every box gets its
// default answer, and the waits are on the window's own state and ticks, not on fixed times.
#include "controller/ui/TFormMain.h"
#include "platform/MessageBox.h"
#include "support/RunUntil.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kxbench {

// Every box gets its default answer; what was asked is printed, for a path that should ask nothing.
class AnswerBoxes : public platform::MessageBoxHandler {
public:
  AnswerBoxes() { previous_ = platform::SetMessageBoxHandler(this); }
  ~AnswerBoxes() override { platform::SetMessageBoxHandler(previous_); }
  AnswerBoxes(const AnswerBoxes&) = delete;
  AnswerBoxes& operator=(const AnswerBoxes&) = delete;
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override
  {
    std::fprintf(stderr, "box \"%s\": %s\n", caption.c_str(), text.c_str());
    return platform::DefaultButtonResult(flags);
  }

private:
  platform::MessageBoxHandler* previous_ = nullptr;
};

// Shows the window and waits until it runs; false when it does not within ms.
inline bool StartWindow(TFormMain& form, int ms = 60000)
{
  form.show();
  return kxtest::RunUntil([&] { return form.IsRunning(); }, ms);
}

// Until the window has run `ticks` more main ticks: what was posted before and what those ticks do
// has run, however busy the machine.
inline void RunTicks(TFormMain& form, uint64_t ticks)
{
  const uint64_t from = form.TicksRun();
  kxtest::RunUntil([&] { return form.TicksRun() >= from + ticks; }, 60000);
}

} // namespace kxbench
