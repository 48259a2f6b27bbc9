#pragma once
// The message window of a program that imports: the question a file of another type asks is
// answered with Import, every other with its last button (Cancel).
#include "controller/ControllerServices.h"

#include <string>
#include <vector>

namespace fuzz {

class ImportAnswers : public IMessageWindow {
public:
  void AddMessage(const std::string&, const std::string&, int) override {}
  int Ask(const std::string&, const std::string&, int, const std::vector<std::string>& buttons, int) override
  {
    imported = buttons.size() == 3;
    return imported ? 1 : int(buttons.size()) - 1;
  }
  bool imported = false;
};

} // namespace fuzz
