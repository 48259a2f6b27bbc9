#include "model/LoadChanges.h"

#include <algorithm>

namespace {
// The loads run on the user-interface thread.
thread_local LoadChangeScope* g_scope = nullptr;
} // namespace

LoadChangeScope::LoadChangeScope(std::vector<std::string>& lines) : Lines(lines), Previous(g_scope) { g_scope = this; }

LoadChangeScope::~LoadChangeScope() { g_scope = Previous; }

void ReportLoadChange(const std::string& lineUi)
{
  if (!g_scope) return;
  std::vector<std::string>& lines = g_scope->Lines;
  if (std::find(lines.begin(), lines.end(), lineUi) == lines.end()) lines.push_back(lineUi);
}

LoadOriginScope::LoadOriginScope()
{
  if (g_scope) g_scope->Origin = true;
}

LoadOriginScope::~LoadOriginScope()
{
  if (g_scope) g_scope->Origin = false;
}

void NoteLoadGiven(const std::string& key, const std::string& value)
{
  if (!g_scope || !g_scope->Origin) return;
  auto& given = g_scope->Given;
  auto it = std::find_if(given.begin(), given.end(), [&](const auto& p) { return p.first == key; });
  if (it == given.end()) given.emplace_back(key, value);
  else it->second = value;
}

const std::string* LoadGiven(const std::string& key)
{
  if (!g_scope) return nullptr;
  for (const auto& [k, v] : g_scope->Given)
    if (k == key) return &v;
  return nullptr;
}

void TellLoadChange(const std::string& key, const std::string& lineUi)
{
  if (!g_scope) return;
  auto& keyed = g_scope->Keyed;
  std::vector<std::string>& lines = g_scope->Lines;
  auto it = std::find_if(keyed.begin(), keyed.end(), [&](const auto& p) { return p.first == key; });
  if (it != keyed.end()) {
    auto line = std::find(lines.begin(), lines.end(), it->second);
    if (line != lines.end()) {
      if (lineUi.empty()) lines.erase(line);
      else *line = lineUi;
    } else if (!lineUi.empty()) {
      lines.push_back(lineUi);
    }
    if (lineUi.empty()) keyed.erase(it);
    else it->second = lineUi;
    return;
  }
  if (lineUi.empty()) return;
  keyed.emplace_back(key, lineUi);
  lines.push_back(lineUi);
}
