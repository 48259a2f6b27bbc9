// A stand-in for the CP2112 bridge library: up to four bridges, each with a device behind it that
// answers read requests with queued answers and records write requests.
#include <thread>
#include <atomic>
#include "comm/VZelCp2112Library.h"
#include "comm/fakebridge/FakeBridgeControl.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace {

// A bridge keeps its slot, 0 to 3, while attached. Slot numbers are what the FakeBridge_ calls
// take; the HidSmbus_ calls use list indexes and handles instead.
constexpr int kMaxBridges = 4;
// Largest transfer in bytes: reads must ask for exactly this many, writes may carry 1 to 61.
constexpr int kPiece = 61;

struct Bridge {
  bool attached = false;
  std::string serial, manufacturer, product;
  // Stays set when the bridge is unplugged, until the program closes its handle or the slot is
  // reset.
  bool open = false;
  int openCount = 0;
  // How many status polls answer busy after each request. It is copied into the two counters below
  // when a request is made, so a change affects only later requests.
  int busy = 0;
  std::deque<std::vector<uint8_t>> answers;
  std::vector<uint8_t> reading; // the answer of the read in progress
  bool readPending = false;
  bool unplugAfterAnswer = false;
  int readBusyLeft = 0;
  int writeBusyLeft = 0;
  int readRequests = 0;
  std::vector<std::vector<uint8_t>> writes;
};

// Guards gBridges. The helpers below do not lock, because their callers already hold this
// non-recursive mutex.
std::mutex gMutex;
std::array<Bridge, kMaxBridges> gBridges;

// Attached bridges in listing order.
std::vector<int> Listed()
{
  // Positions shift when a bridge goes: with slots 0, 1 and 2 attached, unplugging slot 0 leaves
  // {1, 2}, and index 0 then means slot 1.
  std::vector<int> r;
  for (int i = 0; i < kMaxBridges; ++i)
    if (gBridges[i].attached) r.push_back(i);
  return r;
}

Bridge* ByIndex(uint32_t index)
{
  const auto listed = Listed();
  return index < listed.size() ? &gBridges[listed[index]] : nullptr;
}

// A handle is the slot number plus one, so slot 0 gives 1 and a null handle is never valid. An
// unplugged bridge yields null even while its handle is still open, which makes the transfer calls
// fail as if the device had gone.
Bridge* ByHandle(HidSmbusDevice device)
{
  const auto slot = reinterpret_cast<uintptr_t>(device);
  if (slot < 1 || slot > kMaxBridges) return nullptr;
  Bridge& b = gBridges[slot - 1];
  return b.attached && b.open ? &b : nullptr;
}

constexpr HidSmbusStatus kOk = 0, kFail = 1;

} // namespace

extern "C" {

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_GetNumDevices(uint32_t* count, uint16_t, uint16_t)
{
  std::lock_guard lock(gMutex);
  *count = static_cast<uint32_t>(Listed().size());
  return kOk;
}

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_GetString(uint32_t index, uint16_t, uint16_t,
                                                                         char* text, uint32_t option)
{
  std::lock_guard lock(gMutex);
  const Bridge* b = ByIndex(index);
  if (!b) return kFail;
  std::string value;
  switch (option) {
  case 1: value = "10C4"; break;
  case 2: value = "EA90"; break;
  // Built from the serial, so bridges with different serials also have different paths.
  case 3: value = "/fake/hid/" + b->serial; break;
  case 4: value = b->serial; break;
  case 5: value = b->manufacturer; break;
  case 6: value = b->product; break;
  default: return kFail;
  }
  // Leaves room for the terminating zero, which the copy below includes through its size plus one.
  value.resize(std::min<size_t>(value.size(), Cp2112::kTextBufferSize - 1));
  std::memcpy(text, value.c_str(), value.size() + 1);
  return kOk;
}

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_GetAttributes(uint32_t index, uint16_t, uint16_t,
                                                                             uint16_t* vid, uint16_t* pid,
                                                                             uint16_t* release)
{
  std::lock_guard lock(gMutex);
  if (!ByIndex(index)) return kFail;
  *vid = 0x10C4;
  *pid = 0xEA90;
  *release = 0x0102;
  return kOk;
}

// Kept outside the mutex as an atomic, so an open can be held back while the other calls go on
// working.
std::atomic<int> gHoldOpen{0};

__attribute__((visibility("default"))) void FakeBridge_HoldOpen(int held) { gHoldOpen = held; }

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_Open(HidSmbusDevice* device, uint32_t index,
                                                                    uint16_t, uint16_t)
{
  while (gHoldOpen) std::this_thread::yield();
  // Locked only after the hold ends: spinning with the mutex held would block every call that
  // needs it. The index is thus looked up in the list as it stands after the hold.
  std::lock_guard lock(gMutex);
  Bridge* b = ByIndex(index);
  if (!b || b->open) return kFail;
  b->open = true;
  ++b->openCount;
  // A read left unfinished by an earlier session must not be answered in this one. Queued answers
  // and recorded writes are kept.
  b->readPending = false;
  *device = reinterpret_cast<HidSmbusDevice>(static_cast<uintptr_t>(b - gBridges.data() + 1));
  return kOk;
}

// Checks the slot itself instead of using ByHandle, which refuses unplugged bridges: a program
// must still be able to close the handle of a bridge that has gone.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_Close(HidSmbusDevice device)
{
  std::lock_guard lock(gMutex);
  const auto slot = reinterpret_cast<uintptr_t>(device);
  if (slot < 1 || slot > kMaxBridges || !gBridges[slot - 1].open) return kFail;
  gBridges[slot - 1].open = false;
  return kOk;
}

// The call succeeds for any handle; a closed or unplugged bridge is reported through the value 0.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_IsOpened(HidSmbusDevice device, int* opened)
{
  std::lock_guard lock(gMutex);
  *opened = ByHandle(device) != nullptr;
  return kOk;
}

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_SetTimeouts(HidSmbusDevice device, uint32_t)
{
  std::lock_guard lock(gMutex);
  return ByHandle(device) ? kOk : kFail;
}

// Accepts one configuration only, bit rate 100000 with own address 0x5C, so a program that sets
// other values fails here. The remaining parameters are not looked at.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_SetSmbusConfig(HidSmbusDevice device, uint32_t bitRate,
                                                                              uint8_t ownAddress, int, uint16_t,
                                                                              uint16_t, int, uint16_t)
{
  std::lock_guard lock(gMutex);
  return ByHandle(device) && bitRate == 100000 && ownAddress == 0x5C ? kOk : kFail;
}

// Takes the next answer off the queue at the request, not at the response, so a read whose
// response is never fetched still uses one up.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_ReadRequest(HidSmbusDevice device, uint8_t slave,
                                                                           uint16_t count)
{
  std::lock_guard lock(gMutex);
  Bridge* b = ByHandle(device);
  if (!b || slave != 0x6C || count != kPiece) return kFail;
  ++b->readRequests;
  // Filled with zeros first, so a shorter answer is padded to 61 bytes. With nothing queued the
  // answer is ':' followed by 60 zeros.
  b->reading.assign(kPiece, 0);
  if (b->answers.empty()) {
    b->reading[0] = ':';
  } else {
    // Fits, as FakeBridge_QueueAnswer cuts each answer to kPiece.
    std::copy(b->answers.front().begin(), b->answers.front().end(), b->reading.begin());
    b->answers.pop_front();
  }
  b->readPending = true;
  b->readBusyLeft = b->busy;
  return kOk;
}

// Each call is one poll. With busy set to 2, a read gives busy, busy, complete with the data, and
// then idle until the next request.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_GetReadResponse(HidSmbusDevice device, uint8_t* status,
                                                                               uint8_t* buffer, uint8_t size,
                                                                               uint8_t* count)
{
  std::lock_guard lock(gMutex);
  Bridge* b = ByHandle(device);
  if (!b) return kFail;
  *count = 0;
  if (!b->readPending) {
    *status = Cp2112::kTransferIdle;
  } else if (b->readBusyLeft > 0) {
    --b->readBusyLeft;
    *status = Cp2112::kTransferBusy;
  } else {
    // A buffer smaller than 61 bytes gets only the start; the rest is dropped, since the read
    // counts as finished below.
    const size_t n = std::min<size_t>(size, b->reading.size());
    std::copy_n(b->reading.begin(), n, buffer);
    *count = static_cast<uint8_t>(n);
    *status = Cp2112::kTransferComplete;
    b->readPending = false;
    // The answer is already in the caller's buffer, so this read succeeds and the next call with
    // the handle fails.
    if (b->unplugAfterAnswer) b->attached = false;
  }
  return kOk;
}

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_WriteRequest(HidSmbusDevice device, uint8_t slave,
                                                                            uint8_t* buffer, uint8_t count)
{
  std::lock_guard lock(gMutex);
  Bridge* b = ByHandle(device);
  if (!b || slave != 0x6C || count < 1 || count > kPiece) return kFail;
  // Copies the bytes, so the caller may reuse its buffer at once. Refused requests are not
  // recorded.
  b->writes.emplace_back(buffer, buffer + count);
  b->writeBusyLeft = b->busy;
  return kOk;
}

// Changes nothing; the busy polls are counted down in HidSmbus_GetTransferStatusResponse.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_TransferStatusRequest(HidSmbusDevice device)
{
  std::lock_guard lock(gMutex);
  return ByHandle(device) ? kOk : kFail;
}

// Reports on writes only, as reads have their own counter. Without a write in progress it says
// complete at once.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_GetTransferStatusResponse(HidSmbusDevice device,
                                                                                         uint8_t* status,
                                                                                         uint8_t* detailed,
                                                                                         uint16_t* retries,
                                                                                         uint16_t* bytesRead)
{
  std::lock_guard lock(gMutex);
  Bridge* b = ByHandle(device);
  if (!b) return kFail;
  *detailed = 0;
  *retries = 0;
  *bytesRead = 0;
  if (b->writeBusyLeft > 0) {
    --b->writeBusyLeft;
    *status = Cp2112::kTransferBusy;
  } else {
    *status = Cp2112::kTransferComplete;
  }
  return kOk;
}

__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_Reset(HidSmbusDevice) { return kFail; }

#ifndef FAKEBRIDGE_INCOMPLETE
// Left out when FAKEBRIDGE_INCOMPLETE is defined, which gives a library that lacks one function of
// the set.
__attribute__((visibility("default"))) HidSmbusStatus HidSmbus_CancelIo(HidSmbusDevice) { return kFail; }
#endif

// Also invalidates handles given out before, as no slot is open any more. A hold set by
// FakeBridge_HoldOpen stays in force.
__attribute__((visibility("default"))) void FakeBridge_Clear()
{
  std::lock_guard lock(gMutex);
  gBridges = {};
}

// Takes the first slot without an attached bridge and returns its number, or -1 when all four are
// taken. The slot is reset, so answers, writes and counts of a bridge unplugged from it are lost.
__attribute__((visibility("default"))) int FakeBridge_AddBridge(const char* serial, const char* manufacturer,
                                                                const char* product)
{
  std::lock_guard lock(gMutex);
  for (int i = 0; i < kMaxBridges; ++i) {
    if (gBridges[i].attached) continue;
    gBridges[i] = Bridge{};
    gBridges[i].attached = true;
    gBridges[i].serial = serial;
    gBridges[i].manufacturer = manufacturer;
    gBridges[i].product = product;
    return i;
  }
  return -1;
}

// Clears only the attached flag, so a test can still read the writes and counts afterwards.
__attribute__((visibility("default"))) void FakeBridge_Unplug(int bridge)
{
  std::lock_guard lock(gMutex);
  gBridges[bridge].attached = false;
}

// Takes effect when a read completes, not at once, and stays set until the slot is reset.
__attribute__((visibility("default"))) void FakeBridge_UnplugAfterAnswer(int bridge)
{
  std::lock_guard lock(gMutex);
  gBridges[bridge].unplugAfterAnswer = true;
}

__attribute__((visibility("default"))) void FakeBridge_QueueAnswer(int bridge, const uint8_t* bytes, int count)
{
  std::lock_guard lock(gMutex);
  // Anything beyond 61 bytes is cut off, which keeps the copy in HidSmbus_ReadRequest within its
  // buffer.
  gBridges[bridge].answers.emplace_back(bytes, bytes + std::min(count, kPiece));
}

__attribute__((visibility("default"))) void FakeBridge_SetBusy(int bridge, int count)
{
  std::lock_guard lock(gMutex);
  gBridges[bridge].busy = count;
}

__attribute__((visibility("default"))) int FakeBridge_WriteCount(int bridge)
{
  std::lock_guard lock(gMutex);
  return static_cast<int>(gBridges[bridge].writes.size());
}

// Writes are numbered from 0 in the order they were made; at() throws for a number not below
// FakeBridge_WriteCount. Returns the bytes copied, at most capacity, so a full buffer may hold
// only the start of a write.
__attribute__((visibility("default"))) int FakeBridge_GetWrite(int bridge, int i, uint8_t* buffer, int capacity)
{
  std::lock_guard lock(gMutex);
  const auto& w = gBridges[bridge].writes.at(static_cast<size_t>(i));
  const int n = std::min(capacity, static_cast<int>(w.size()));
  std::copy_n(w.begin(), n, buffer);
  return n;
}

__attribute__((visibility("default"))) int FakeBridge_ReadRequestCount(int bridge)
{
  std::lock_guard lock(gMutex);
  return gBridges[bridge].readRequests;
}

// Gives the raw flag, unlike HidSmbus_IsOpened: a bridge unplugged but not yet closed still counts
// as open, so a test can see whether the program closed its handle.
__attribute__((visibility("default"))) int FakeBridge_IsOpen(int bridge)
{
  std::lock_guard lock(gMutex);
  return gBridges[bridge].open;
}

// Counts successful opens only, and closing does not lower it, so a reopen shows as 2.
__attribute__((visibility("default"))) int FakeBridge_OpenCount(int bridge)
{
  std::lock_guard lock(gMutex);
  return gBridges[bridge].openCount;
}

} // extern "C"

// The exported functions must have exactly the types the program looks up.
static_assert(std::is_same_v<decltype(HidSmbus_GetReadResponse), HidSmbus_GetReadResponse_t>);
// A function looked up by name comes as an untyped address, so a wrong parameter would go
// unnoticed until the call; here it stops the build.
static_assert(std::is_same_v<decltype(HidSmbus_WriteRequest), HidSmbus_WriteRequest_t>);
static_assert(std::is_same_v<decltype(HidSmbus_SetSmbusConfig), HidSmbus_SetSmbusConfig_t>);
static_assert(std::is_same_v<decltype(HidSmbus_GetTransferStatusResponse), HidSmbus_GetTransferStatusResponse_t>);
static_assert(std::is_same_v<decltype(HidSmbus_GetString), HidSmbus_GetString_t>);
static_assert(std::is_same_v<decltype(HidSmbus_Open), HidSmbus_Open_t>);
static_assert(std::is_same_v<decltype(FakeBridge_HoldOpen), FakeBridge_HoldOpen_t>);
static_assert(std::is_same_v<decltype(FakeBridge_GetWrite), FakeBridge_GetWrite_t>);
