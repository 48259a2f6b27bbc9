#pragma once
#include <cstdint>

// Final-result families as the GSM peripherals see them (V.250 numbers).
inline bool IsConnectResult(int32_t code) { return code == 1; }
inline bool IsErrorResult(int32_t code) { return code == 4; }
// The modem or SIM is busy: try again after the error pause.
inline bool IsBusyResult(int32_t code) { return code == 7; }
