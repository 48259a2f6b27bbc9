/*
 * Collects what a load changed on its own and remembers what its source held. Notes go into the
 * LoadProblemScope that Taking(true) returns, and only while its Origin is set, which
 * LoadOriginScope does and undoes; look-ups need just the scope.
 */
#include "model/LoadChanges.h"

#include <algorithm>

LoadChangeScope::LoadChangeScope(std::vector<std::string>& lines) : Lines(lines), Scope(Changes, true) {}

LoadChangeScope::~LoadChangeScope()
{
  // This body runs before the members are destroyed, so Changes is still there to read.
  for (const TLoadProblem& change : Changes)
    if (std::find(Lines.begin(), Lines.end(), change.text) == Lines.end()) Lines.push_back(change.text);
}

void ReportLoadChange(const std::string& lineUi) { ReportLoadProblem(TLoadProblem::lpChanged, {}, lineUi); }

LoadOriginScope::LoadOriginScope() : Scope(LoadProblemScope::Taking(true))
{
  if (!Scope) return;
  Found = Scope->Origin;
  Scope->Origin = true;
}

LoadOriginScope::~LoadOriginScope()
{
  if (Scope) Scope->Origin = Found;
}

void NoteLoadGiven(const std::string& key, const std::string& value)
{
  LoadProblemScope* scope = LoadProblemScope::Taking(true);
  if (!scope || !scope->Origin) return;
  auto& given = scope->Given;
  auto it = std::find_if(given.begin(), given.end(), [&](const auto& p) { return p.first == key; });
  if (it == given.end()) given.emplace_back(key, value);
  else it->second = value;
}

const std::string* LoadGiven(const std::string& key)
{
  const LoadProblemScope* scope = LoadProblemScope::Taking(true);
  if (!scope) return nullptr;
  // The pointer leads into the scope's own list: a later note under the same key changes the text
  // behind it.
  for (const auto& [k, v] : scope->Given)
    if (k == key) return &v;
  return nullptr;
}

void TellLoadChange(const std::string& key, const std::string& lineUi) { ReportLoadProblem(TLoadProblem::lpChanged, key, lineUi); }
