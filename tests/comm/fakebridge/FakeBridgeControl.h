#pragma once
#include <cstdint>

// What a test may do to the fake bridge library besides the library's own functions. The test
// reaches these through dlsym on the same loaded library.
extern "C" {
// Forgets every bridge and record.
using FakeBridge_Clear_t = void();
// Attaches a bridge; gives its index.
using FakeBridge_AddBridge_t = int(const char* serial, const char* manufacturer, const char* product);
// Takes a bridge away: its open handle fails every call and it is no longer listed.
using FakeBridge_Unplug_t = void(int bridge);
// The bridge goes away as soon as it has given its next read answer.
using FakeBridge_UnplugAfterAnswer_t = void(int bridge);
// The answer to one later read request (up to 61 bytes; the rest reads as zero). Without a queued
// answer, a read gets an empty frame.
using FakeBridge_QueueAnswer_t = void(int bridge, const uint8_t* bytes, int count);
// How many "busy" statuses every read response and write status gives before the result.
using FakeBridge_SetBusy_t = void(int bridge, int count);
using FakeBridge_WriteCount_t = int(int bridge);
// Copies write request `i` into `buffer`; gives its length.
using FakeBridge_GetWrite_t = int(int bridge, int i, uint8_t* buffer, int capacity);
using FakeBridge_ReadRequestCount_t = int(int bridge);
using FakeBridge_IsOpen_t = int(int bridge);
using FakeBridge_OpenCount_t = int(int bridge);
// While held, opening any bridge waits inside the library, as a hung driver would.
using FakeBridge_HoldOpen_t = void(int held);
}
