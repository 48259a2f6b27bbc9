#pragma once
#include "model/VSetting.h"

#include <string>
#include <vector>

// What a load or a read changed on its own in the configuration it took, for the user to hear:
// a module's rule that puts its own texts or tables in place of the file's. Unlike a load problem
// it does not stop a write: the configuration is whole, only not as the file had it. The changes
// travel as load problems of their own kind (TLoadProblem::lpChanged); this scope takes them, and
// its end puts their lines into `lines`.
class LoadChangeScope {
public:
  explicit LoadChangeScope(std::vector<std::string>& lines);
  ~LoadChangeScope();
  LoadChangeScope(const LoadChangeScope&) = delete;
  LoadChangeScope& operator=(const LoadChangeScope&) = delete;

private:
  std::vector<std::string>& Lines;
  std::vector<TLoadProblem> Changes;
  LoadProblemScope Scope;
};

// Hands a line (in the interface's code page) to the load running now; without one (a new
// configuration, an edit) it goes nowhere. The same line is told once.
void ReportLoadChange(const std::string& lineUi);

// While it lives, the image holds the file's or the device's own bytes for their first reading:
// what the settings read then is what the source held, before a rebuild or a rule changed it. Its
// end puts back the state it found.
class LoadOriginScope {
public:
  LoadOriginScope();
  ~LoadOriginScope();
  LoadOriginScope(const LoadOriginScope&) = delete;
  LoadOriginScope& operator=(const LoadOriginScope&) = delete;

private:
  LoadProblemScope* Scope;
  bool Found = false;
};

// Notes what the source held under key (only during the first reading of a load).
void NoteLoadGiven(const std::string& key, const std::string& value);
// What the source held under key, or null (outside a load, or nothing noted).
const std::string* LoadGiven(const std::string& key);
// The load's line for key: set (replacing an earlier one), or withdrawn when lineUi is empty. A
// rule that runs on the load's passes between states speaks by its last pass.
void TellLoadChange(const std::string& key, const std::string& lineUi);
