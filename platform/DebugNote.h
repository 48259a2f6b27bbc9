#pragma once
#include <functional>
#include <string>

// Developer notices: internal consistency checks call DebugNote with a short text and go on.
// They go to the Qt warning channel unless a hook is installed; tests install their own.
using DebugNoteHook = std::function<void(const std::string& msg)>;
void DebugNote(const std::string& msg);
// Replaces the hook and gives back the previous one; an empty hook silences notices.
DebugNoteHook SetDebugNoteHook(DebugNoteHook hook);
// The hook in place at start: one line on the Qt warning channel.
void DebugNoteToWarning(const std::string& msg);

// Steps of a run, for timing it from outside: once shown, each step is one line
// "step <monotonic clock in ms> <name>" on the error output. Off unless switched on.
void SetRunStepsShown(bool shown);
void RunStep(const char* name);
