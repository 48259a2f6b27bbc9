#pragma once
#include "platform/MessageBox.h"

namespace platform {

// Answers message boxes with a modal dialog; the programs install one at start-up.
class MessageBoxDialog : public MessageBoxHandler {
public:
  int Show(const std::string& text, const std::string& caption, uint32_t flags) override;
};

} // namespace platform
