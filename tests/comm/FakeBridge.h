#pragma once
#include "comm/fakebridge/FakeBridgeControl.h"
#include "support/TestPaths.h"

#include <dlfcn.h>
#include <stdexcept>
#include <string>
#include <vector>

namespace kxtest {

inline std::string FakeBridgeFolder() { return kxtest::FakeBridgeDir() + "/complete"; }
inline std::string IncompleteBridgeFolder() { return kxtest::FakeBridgeDir() + "/incomplete"; }

// The test's hold on the fake bridge library: the same loaded copy the program binds, kept
// loaded for the whole test run so that its state is the one the program sees.
class FakeBridge {
public:
  static FakeBridge& Instance()
  {
    static FakeBridge instance;
    return instance;
  }

  FakeBridge_Clear_t* Clear;
  FakeBridge_AddBridge_t* AddBridge;
  FakeBridge_Unplug_t* Unplug;
  FakeBridge_UnplugAfterAnswer_t* UnplugAfterAnswer;
  FakeBridge_QueueAnswer_t* QueueAnswer;
  FakeBridge_SetBusy_t* SetBusy;
  FakeBridge_WriteCount_t* WriteCount;
  FakeBridge_ReadRequestCount_t* ReadRequestCount;
  FakeBridge_IsOpen_t* IsOpen;
  FakeBridge_OpenCount_t* OpenCount;
  FakeBridge_HoldOpen_t* HoldOpen;

  void Answer(int bridge, const std::string& bytes)
  {
    QueueAnswer(bridge, reinterpret_cast<const uint8_t*>(bytes.data()), int(bytes.size()));
  }
  std::string Write(int bridge, int i)
  {
    uint8_t buffer[64];
    const int n = getWrite_(bridge, i, buffer, sizeof buffer);
    return std::string(reinterpret_cast<const char*>(buffer), size_t(n));
  }

private:
  FakeBridge()
  {
    handle_ = dlopen((FakeBridgeFolder() + "/libslabhidtosmbus.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error("fake bridge library not built");
    Resolve("FakeBridge_Clear", Clear);
    Resolve("FakeBridge_AddBridge", AddBridge);
    Resolve("FakeBridge_Unplug", Unplug);
    Resolve("FakeBridge_UnplugAfterAnswer", UnplugAfterAnswer);
    Resolve("FakeBridge_QueueAnswer", QueueAnswer);
    Resolve("FakeBridge_SetBusy", SetBusy);
    Resolve("FakeBridge_WriteCount", WriteCount);
    Resolve("FakeBridge_GetWrite", getWrite_);
    Resolve("FakeBridge_ReadRequestCount", ReadRequestCount);
    Resolve("FakeBridge_IsOpen", IsOpen);
    Resolve("FakeBridge_OpenCount", OpenCount);
    Resolve("FakeBridge_HoldOpen", HoldOpen);
  }
  template <class F> void Resolve(const char* name, F*& f)
  {
    f = reinterpret_cast<F*>(dlsym(handle_, name));
    if (!f) throw std::runtime_error(name);
  }

  void* handle_;
  FakeBridge_GetWrite_t* getWrite_;
};

// A frame as the device sends it: ":" , length, payload, zeros up to the transfer's 61 bytes.
inline std::string DeviceFrame(const std::string& payload, const std::string& after = {})
{
  std::string s = std::string(1, ':') + char(payload.size()) + payload + after;
  s.resize(61, '\0');
  return s;
}

} // namespace kxtest
