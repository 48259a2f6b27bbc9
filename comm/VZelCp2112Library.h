#pragma once
#include <cstdint>
#include <memory>
#include <string>

// The CP2112 USB HID-to-SMBus bridge library, loaded at run time. Every function gives a status,
// 0 meaning success. A device handle is opaque.
using HidSmbusDevice = void*;
using HidSmbusStatus = int;

extern "C" {
using HidSmbus_GetNumDevices_t = HidSmbusStatus(uint32_t* count, uint16_t vid, uint16_t pid);
// Writes a zero-ended text into `text` (514 bytes); option 1 vendor id, 2 product id, 3 path,
// 4 serial number, 5 manufacturer, 6 product.
using HidSmbus_GetString_t = HidSmbusStatus(uint32_t index, uint16_t vid, uint16_t pid, char* text, uint32_t option);
using HidSmbus_GetAttributes_t = HidSmbusStatus(uint32_t index, uint16_t vid, uint16_t pid, uint16_t* deviceVid,
                                                uint16_t* devicePid, uint16_t* releaseNumber);
using HidSmbus_Open_t = HidSmbusStatus(HidSmbusDevice* device, uint32_t index, uint16_t vid, uint16_t pid);
using HidSmbus_Close_t = HidSmbusStatus(HidSmbusDevice device);
using HidSmbus_IsOpened_t = HidSmbusStatus(HidSmbusDevice device, int* opened);
using HidSmbus_SetTimeouts_t = HidSmbusStatus(HidSmbusDevice device, uint32_t responseTimeoutMs);
using HidSmbus_SetSmbusConfig_t = HidSmbusStatus(HidSmbusDevice device, uint32_t bitRate, uint8_t ownAddress,
                                                 int autoReadRespond, uint16_t writeTimeoutMs,
                                                 uint16_t readTimeoutMs, int sclLowTimeout, uint16_t retries);
using HidSmbus_ReadRequest_t = HidSmbusStatus(HidSmbusDevice device, uint8_t slaveAddress, uint16_t count);
// Status byte: 0 idle, 1 busy, 2 complete, 3 error.
using HidSmbus_GetReadResponse_t = HidSmbusStatus(HidSmbusDevice device, uint8_t* status, uint8_t* buffer,
                                                  uint8_t bufferSize, uint8_t* count);
using HidSmbus_WriteRequest_t = HidSmbusStatus(HidSmbusDevice device, uint8_t slaveAddress, uint8_t* buffer,
                                               uint8_t count);
using HidSmbus_TransferStatusRequest_t = HidSmbusStatus(HidSmbusDevice device);
using HidSmbus_GetTransferStatusResponse_t = HidSmbusStatus(HidSmbusDevice device, uint8_t* status,
                                                            uint8_t* detailedStatus, uint16_t* retries,
                                                            uint16_t* bytesRead);
using HidSmbus_Reset_t = HidSmbusStatus(HidSmbusDevice device);
using HidSmbus_CancelIo_t = HidSmbusStatus(HidSmbusDevice device);
}

namespace Cp2112 {
inline constexpr uint8_t kTransferIdle = 0, kTransferBusy = 1, kTransferComplete = 2, kTransferError = 3;
inline constexpr uint32_t kTextBufferSize = 514;
inline constexpr const char* kLibraryFileName = "libslabhidtosmbus.so";
} // namespace Cp2112

// The bound library: present only when the file loaded and exports all 15 functions.
class VZelCp2112Library {
public:
  // Loads kLibraryFileName from `folder` only (never through the loader's search path, so a
  // library planted in the working folder is not picked up). Null when it is missing, does not
  // load, or lacks a function.
  static std::unique_ptr<VZelCp2112Library> Load(const std::string& folder);
  ~VZelCp2112Library();
  VZelCp2112Library(const VZelCp2112Library&) = delete;
  VZelCp2112Library& operator=(const VZelCp2112Library&) = delete;

  HidSmbus_GetNumDevices_t* GetNumDevices = nullptr;
  HidSmbus_GetString_t* GetString = nullptr;
  HidSmbus_GetAttributes_t* GetAttributes = nullptr;
  HidSmbus_Open_t* Open = nullptr;
  HidSmbus_Close_t* Close = nullptr;
  HidSmbus_IsOpened_t* IsOpened = nullptr;
  HidSmbus_SetTimeouts_t* SetTimeouts = nullptr;
  HidSmbus_SetSmbusConfig_t* SetSmbusConfig = nullptr;
  HidSmbus_ReadRequest_t* ReadRequest = nullptr;
  HidSmbus_GetReadResponse_t* GetReadResponse = nullptr;
  HidSmbus_WriteRequest_t* WriteRequest = nullptr;
  HidSmbus_TransferStatusRequest_t* TransferStatusRequest = nullptr;
  HidSmbus_GetTransferStatusResponse_t* GetTransferStatusResponse = nullptr;
  HidSmbus_Reset_t* Reset = nullptr;
  HidSmbus_CancelIo_t* CancelIo = nullptr;

  // The text of `option` for the device at `index`; false and empty when the call failed. It never
  // runs past the buffer, whatever the library leaves in it.
  bool ReadText(uint32_t index, uint32_t option, std::string& text) const;

private:
  explicit VZelCp2112Library(void* handle) : handle_(handle) {}
  void* handle_;
};
