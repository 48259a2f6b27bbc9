#pragma once
#include <functional>
#include <string>

// Developer notices: internal consistency checks call DebugNote with a short text and go on.
// Nobody outside a debugger sees them: they go to the Qt warning channel only when the environment
// holds KXINIT_DEBUG_NOTES=1, unless another hook is installed; tests install their own.
using DebugNoteHook = std::function<void(const std::string& msg)>;
void DebugNote(const std::string& msg);
// Replaces the hook and gives back the previous one; an empty hook silences notices.
DebugNoteHook SetDebugNoteHook(DebugNoteHook hook);
// One line on the Qt warning channel.
void DebugNoteToWarning(const std::string& msg);
// The hook in place at start: DebugNoteToWarning when KXINIT_DEBUG_NOTES=1 is in the environment, else
// nothing.
void DebugNoteWhenAsked(const std::string& msg);

// Steps of a run, for timing it from outside: once shown, each step is one line
// "step <monotonic clock in ms> <name>" on the error output. Off unless switched on.
void SetRunStepsShown(bool shown);
void RunStep(const char* name);
