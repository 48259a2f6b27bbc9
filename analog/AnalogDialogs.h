#pragma once
#include <string>

class VOneAnaInput7;
class VOneAnaOutput7;

// What the analog models tell the analog-input and analog-output dialogs (windows built elsewhere,
// one of each for the whole run). Either may be missing; the models then tell nobody.
class IAnaInputDialog {
public:
  virtual ~IAnaInputDialog() = default;
  // The input is going; a dialog showing it shows none.
  virtual void InputDestroyed(VOneAnaInput7& input) = 0;
  // The input's name changed.
  virtual void SetCaption(VOneAnaInput7& input, const std::string& name) = 0;
};

class IAnaOutputDialog {
public:
  virtual ~IAnaOutputDialog() = default;
  virtual void OutputDestroyed(VOneAnaOutput7& output) = 0;
  virtual void SetCaption(VOneAnaOutput7& output, const std::string& name) = 0;
};

struct AnalogDialogs {
  IAnaInputDialog* input = nullptr;
  IAnaOutputDialog* output = nullptr;
};

// Installs the dialogs and gives back the previous ones.
AnalogDialogs SetAnalogDialogs(const AnalogDialogs& dialogs);
const AnalogDialogs& GetAnalogDialogs();
