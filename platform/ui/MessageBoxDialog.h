#pragma once
#include "platform/MessageBox.h"

#include <functional>
#include <string>

namespace platform {

// Answers message boxes with a modal dialog; the programs install one at start-up.
class MessageBoxDialog : public MessageBoxHandler {
public:
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override;

  // The caption of a button by its result (IDYES ...) in the user's language, UTF-8; empty keeps
  // the toolkit's own.
  std::function<std::string(int result)> ButtonTextUtf8;
};

} // namespace platform
