#pragma once
#include <cstdint>
#include <functional>
#include <string>

// Developer notices: internal consistency checks call DebugNote with a short text and go on.
// The default hook does nothing visible; tests and debug builds install their own.
using DebugNoteHook = std::function<void(const std::string& msg)>;
void DebugNote(const std::string& msg);
// Replaces the hook and gives back the previous one; an empty hook silences notices.
DebugNoteHook SetDebugNoteHook(DebugNoteHook hook);

// Millisecond-tick arithmetic, safe across the 32-bit counter's wrap.
bool TimeoutElapsed(uint32_t start, uint32_t timeout, uint32_t now);
void DecWrap(uint32_t& x, uint32_t delta);
