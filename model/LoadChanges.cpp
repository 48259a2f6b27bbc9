#include "model/LoadChanges.h"

#include <algorithm>

namespace {
// The loads run on the user-interface thread.
thread_local std::vector<std::string>* g_loadChanges = nullptr;
} // namespace

LoadChangeScope::LoadChangeScope(std::vector<std::string>& lines) : Previous(g_loadChanges) { g_loadChanges = &lines; }

LoadChangeScope::~LoadChangeScope() { g_loadChanges = Previous; }

void ReportLoadChange(const std::string& lineUi)
{
  if (!g_loadChanges) return;
  if (std::find(g_loadChanges->begin(), g_loadChanges->end(), lineUi) == g_loadChanges->end())
    g_loadChanges->push_back(lineUi);
}
