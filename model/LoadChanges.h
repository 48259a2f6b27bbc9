#pragma once
#include <string>
#include <vector>

// What a load or a read changed on its own in the configuration it took, for the user to hear:
// a module's rule that puts its own texts or tables in place of the file's. Unlike a load problem
// it does not stop a write: the configuration is whole, only not as the file had it.
class LoadChangeScope {
public:
  explicit LoadChangeScope(std::vector<std::string>& lines);
  ~LoadChangeScope();
  LoadChangeScope(const LoadChangeScope&) = delete;
  LoadChangeScope& operator=(const LoadChangeScope&) = delete;

private:
  std::vector<std::string>* Previous;
};

// Hands a line (in the interface's code page) to the load running now; without one (a new
// configuration, an edit) it goes nowhere. The same line is told once.
void ReportLoadChange(const std::string& lineUi);
