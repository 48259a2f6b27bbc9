#pragma once
// A protocol 3 engine wired to a simulated device: fake channel, root distributor, simulated line
// and a small memory image, all driven by the fake clock.
#include "comm/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "protocol/Kx6v3.h"
#include "support/FakeClock.h"
#include "tools/devsim/DeviceSim.h"
#include "tools/devsim/SimLine.h"

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kxtest {

// Stands for the controller's memory image: a mirror (as read), a showing image (to write) and
// the byte status bits the engine asks for.
class ImageStandIn {
public:
  explicit ImageStandIn(int size) : mirror(size_t(size), 0), showing(size_t(size), 0), stores(size_t(size), 0),
                                    confirmed(size_t(size), false) {}

  void Wire(TKX6v3& e)
  {
    e.OnGetMirrorByte = [this](int a) { return In(a) ? mirror[size_t(a)] : uint8_t(0); };
    e.OnGetShowingByte = [this](int a) { return In(a) ? showing[size_t(a)] : uint8_t(255); };
    e.OnSetMirrorByte = [this](int a, uint8_t v, uint8_t cmd) {
      if (!In(a)) return;
      mirror[size_t(a)] = v;
      ++stores[size_t(a)];
      if (cmd == kxMirrorVerified) confirmed[size_t(a)] = true;
    };
    e.OnGetActionMask = [this](int a) -> uint8_t {
      if (!In(a)) return 0;
      uint8_t mask = 0;
      if (stores[size_t(a)] == 0 && !confirmed[size_t(a)]) mask |= kxMaskNeedsRead;
      if (showing[size_t(a)] != mirror[size_t(a)]) mask |= kxMaskNeedsWrite;
      return mask;
    };
  }
  // After a read: what the user sees starts as what was read.
  void ShowMirror() { showing = mirror; }

  std::vector<uint8_t> mirror, showing;
  std::vector<int> stores;
  std::vector<bool> confirmed;

private:
  bool In(int a) const { return a >= 0 && size_t(a) < mirror.size(); }
};

class Kx6v3Rig {
public:
  explicit Kx6v3Rig(devsim::DeviceConfig config = {}, unsigned baud = 0)
      : device(config), line(device, baud), image(config.memorySize)
  {
    root.SetComHandler(&channel);
    engine = new TKX6v3(nullptr, &channel);
    engine->SetDistributor(&root);
    image.Wire(*engine);
    engine->OnScriptNotifyRead.Set(this, [this](TKXUniversal*, TScriptState s) { reads.push_back(s); });
    engine->OnScriptNotifyWrite.Set(this, [this](TKXUniversal*, TScriptState s) { writes.push_back(s); });
    engine->OnError.Set(this, [this](TKXUniversal*, int& sev, const std::string& key, const KxErrorParams&) {
      errors.push_back(key);
      sev = 0;
    });
    engine->OnDeviceChanged.Set(this, [this](TKXUniversal*, uint32_t type, const std::string&, uint16_t v) {
      deviceType = type;
      version = v;
    });
    engine->OnDebug.Set(this, [this](TKXUniversal*, int, const std::string& s) { debug.push_back(s); });
  }
  ~Kx6v3Rig()
  {
    TKXUniversal::Release(engine);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
  }
  Kx6v3Rig(const Kx6v3Rig&) = delete;
  Kx6v3Rig& operator=(const Kx6v3Rig&) = delete;

  uint32_t Now() const { return platform::TickCount(); }

  // Moves the world on by `ms` in steps of one millisecond; the root ticks every 10 ms.
  void Run(uint32_t ms)
  {
    for (uint32_t i = 0; i < ms; ++i) StepOne();
  }
  // Runs until `done` holds or `limitMs` has passed; true when it held.
  bool RunUntil(const std::function<bool()>& done, uint32_t limitMs)
  {
    for (uint32_t i = 0; i < limitMs; ++i) {
      if (done()) return true;
      StepOne();
    }
    return done();
  }
  bool ReadFinished() const { return !reads.empty() && reads.back() == ScriptStateIdle; }
  bool WriteFinished() const { return !writes.empty() && writes.back() == ScriptStateIdle; }
  // The outcome reported just before the final idle notification.
  TScriptState Outcome(const std::vector<TScriptState>& list) const
  {
    return list.size() >= 2 ? list[list.size() - 2] : ScriptStateIdle;
  }
  void StartRead()
  {
    engine->SetTransferLength(int(image.mirror.size()));
    engine->Connect();
    engine->Read();
  }
  void StartWrite(int length)
  {
    engine->lengthWriting = length;
    engine->Connect();
    engine->Write();
  }
  // Frames the engine sent with this command byte since the last ClearSent.
  int SentCount(uint8_t cmd) const
  {
    int n = 0;
    for (const std::string& f : sentFrames)
      if (!f.empty() && uint8_t(f[f[0] == '\r' ? 1 : 0]) == cmd) ++n;
    return n;
  }

  FakeClock clock;
  FakeCommChannel channel;
  VZelTopDistributor root;
  devsim::DeviceSim device;
  devsim::SimLine line;
  ImageStandIn image;
  TKX6v3* engine = nullptr;

  std::vector<TScriptState> reads, writes;
  std::vector<std::string> errors, debug, sentFrames;
  // First and last time a frame of each command byte was sent.
  std::map<uint8_t, std::pair<uint32_t, uint32_t>> sentTimes;
  uint32_t deviceType = 0;
  uint16_t version = 0;

private:
  void Forward()
  {
    for (const std::string& block : channel.SentBlocks()) {
      sentFrames.push_back(block);
      if (!block.empty()) {
        const uint8_t cmd = uint8_t(block[block[0] == '\r' && block.size() > 1 ? 1 : 0]);
        auto [it, added] = sentTimes.try_emplace(cmd, Now(), Now());
        if (!added) it->second.second = Now();
      }
      line.hostSend(block, Now());
    }
    channel.ClearSent();
  }
  void StepOne()
  {
    clock.Advance(1);
    Forward();
    const std::string in = line.advance(Now());
    if (!in.empty()) channel.Receive(in);
    Forward();
    if (++ms_ % 10 == 0) {
      root.TimerTick();
      Forward();
    }
  }
  uint32_t ms_ = 0;
};

} // namespace kxtest
