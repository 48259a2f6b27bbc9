#pragma once
#include <string>

class VOneAnaInput7;
class VOneAnaOutput7;

// What an analog input or output tells the details window that shows it (or asks about it); the
// window links itself to the item (the item's Dialog) for that time.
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
