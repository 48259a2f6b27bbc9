#pragma once
#include <cstdint>

// Sets a speed that the classic termios constants cannot name (14400, 28800, 56000, 128000, 256000)
// through the kernel's free-rate interface; false when the driver refuses it.
bool SetCustomSerialSpeed(int port, uint32_t baud);
