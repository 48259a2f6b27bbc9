#pragma once
#include <cstdint>
#include <functional>
#include <string>

#include "platform/DebugNote.h"
#include "platform/Event.h"

// The text of a Windows-style error code (2 not found, 5 access denied, ...) from the C library's
// error texts. Codes without a text give "Error " and eight hexadecimal digits.
std::string SystemErrorText(uint32_t Code);
// Cuts trailing CR, LF, blanks and periods off a system text, putting one period back when the cut
// part held one; two periods in a row end the cutting and both stay.
std::string TrimSystemErrorText(std::string Text);

// Millisecond-tick arithmetic, safe across the 32-bit counter's wrap.
bool TimeoutElapsed(uint32_t start, uint32_t timeout, uint32_t now);
void DecWrap(uint32_t& x, uint32_t delta);
// The start-up self-test of the tick arithmetic: the given subtraction (DecWrap by default) over a
// fixed table of wrapping cases; each mismatch calls SelfTestFailed. Gives the number of mismatches.
int RunTickSelfTest(void (*decWrap)(uint32_t&, uint32_t) = DecWrap);
// Does nothing: a place for a debugger breakpoint.
void SelfTestFailed();

enum Tristate { TristateUnkn, TristateTrue, TristateFalse };
enum VZelItemOperation { vzioNone, vzioAdd, vzioUpdate, vzioRemove };

using TNotifyStringEvent = platform::Event<void(void* Sender, const std::string& Value)>;
using TNotifyIntegerStringEvent = platform::Event<void(void* Sender, int32_t Value, const std::string& Text)>;
using TStringOperationEvent = platform::Event<void(void* Sender, const std::string& Value, VZelItemOperation op)>;

inline char IfThenChar(bool Cond, char A, char B) { return Cond ? A : B; }
inline int IfThenInt(bool Cond, int A, int B) { return Cond ? A : B; }
inline std::string IfThenStr(bool Cond, const std::string& A, const std::string& B) { return Cond ? A : B; }
inline void IncludeFlags(uint8_t& Flags, uint8_t Mask) { Flags |= Mask; }
inline void ChangeFlags(uint8_t& Flags, uint8_t Mask, bool State)
{
  Flags = State ? static_cast<uint8_t>(Flags | Mask) : static_cast<uint8_t>(Flags & ~Mask);
}
