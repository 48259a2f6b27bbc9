#pragma once
// Any engine wired to any simulated device: fake channel, root distributor, simulated line and a
// small memory image, all driven by the fake clock.
#include "support/FakeCommChannel.h"
#include "comm/VZelTopDistributor.h"
#include "protocol/KxUniversal.h"
#include "support/FakeClock.h"
#include "support/RunUntil.h"
#include "tools/devsim/SimLine.h"

#include <algorithm>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace kxtest {

// Whether a list of lines (errors, notes) holds this one.
inline bool Has(const std::vector<std::string>& list, const std::string& s)
{
  return std::find(list.begin(), list.end(), s) != list.end();
}

// Stands for the controller's memory image: a mirror (as read), a showing image (to write) and
// the byte status bits the engine asks for.
class ImageStandIn {
public:
  explicit ImageStandIn(int size) : mirror(size_t(size), 0), showing(size_t(size), 0), stores(size_t(size), 0),
                                    confirmed(size_t(size), false) {}

  template <class Engine> void Wire(Engine& e)
  {
    e.OnGetMirrorByte = [this](int a) { return In(a) ? mirror[size_t(a)] : uint8_t(0); };
    e.OnGetShowingByte = [this](int a) { return In(a) ? showing[size_t(a)] : uint8_t(255); };
    e.OnSetMirrorByte = [this](int a, uint8_t v, uint8_t cmd) {
      if (!In(a)) return;
      if (verifyReads) Verify(size_t(a), v, cmd);
      mirror[size_t(a)] = v;
      ++stores[size_t(a)];
      if (cmd == kxMirrorVerified) confirmed[size_t(a)] = true;
    };
    e.OnGetActionMask = [this](int a) -> uint8_t {
      if (!In(a)) return 0;
      uint8_t mask = 0;
      const bool read = verifyReads ? readings[size_t(a)] == kReadTwice : stores[size_t(a)] > 0;
      if (!read && !confirmed[size_t(a)]) mask |= kxMaskNeedsRead;
      if (showing[size_t(a)] != mirror[size_t(a)]) mask |= kxMaskNeedsWrite;
      return mask;
    };
  }
  // After a read: what the user sees starts as what was read.
  void ShowMirror() { showing = mirror; }

  std::vector<uint8_t> mirror, showing;
  std::vector<int> stores;
  std::vector<bool> confirmed;
  // "Verify reads", as the memory image has it: a byte counts as read once two readings in a row
  // agree, a written value being no reading.
  bool verifyReads = false;
  static constexpr uint8_t kReadOnce = 1, kReadTwice = 2;
  std::vector<uint8_t> readings = std::vector<uint8_t>(mirror.size(), 0);

private:
  bool In(int a) const { return a >= 0 && size_t(a) < mirror.size(); }
  void Verify(size_t a, uint8_t v, uint8_t cmd)
  {
    uint8_t& r = readings[a];
    if (cmd == kxMirrorVerified) r = kReadTwice;
    else if (r == kReadOnce) r = v == mirror[a] && cmd != kxMirrorWritten ? kReadTwice : kReadOnce;
    else if (r == 0 || v != mirror[a]) r = kReadOnce;
  }
};

// Engines without memory callbacks (detection) are left as they are.
template <class Engine> void WireImage(ImageStandIn& im, Engine& e)
{
  if constexpr (requires { e.OnGetMirrorByte; }) im.Wire(e);
}

template <class Device, class Engine>
class EngineRig : public SteppedRig<EngineRig<Device, Engine>> {
public:
  EngineRig(typename Device::Config config, int imageSize, std::function<Engine*(VZelCommunicationComponent*)> make,
            unsigned baud = 0)
      : device(config), line(device, baud), image(imageSize)
  {
    root.SetComHandler(&channel);
    engine = make(&channel);
    engine->SetDistributor(&root);
    WireImage(image, *engine);
    engine->OnScriptNotifyRead.Set(this, [this](TKXUniversal*, TScriptState s) { reads.push_back(s); });
    engine->OnScriptNotifyWrite.Set(this, [this](TKXUniversal*, TScriptState s) { writes.push_back(s); });
    engine->OnScriptNotifyConnect.Set(this, [this](TKXUniversal*, TConnState s) { connects.push_back(s); });
    engine->OnError.Set(this, [this](TKXUniversal*, int& sev, const std::string& key, const KxErrorParams&) {
      errors.push_back(key);
      sev = 0;
    });
    engine->OnDeviceChanged.Set(this, [this](TKXUniversal*, uint32_t type, const std::string& opt, uint16_t v) {
      deviceType = type;
      options = opt;
      version = v;
    });
    engine->OnDeviceTypeKnown.Set(this, [this](TKXUniversal*, int size) { memorySize = size; });
    engine->OnDebug.Set(this, [this](TKXUniversal*, int, const std::string& s) { debug.push_back(s); });
  }
  ~EngineRig()
  {
    TKXUniversal::Release(engine);
    root.DeleteChannel(NilChannelKey);
    root.SetComHandler(nullptr);
  }
  EngineRig(const EngineRig&) = delete;
  EngineRig& operator=(const EngineRig&) = delete;

  uint32_t Now() const { return platform::TickCount(); }
  bool ReadFinished() const { return !reads.empty() && reads.back() == ScriptStateIdle; }
  bool WriteFinished() const { return !writes.empty() && writes.back() == ScriptStateIdle; }
  TScriptState Outcome(const std::vector<TScriptState>& list) const
  {
    return list.size() >= 2 ? list[list.size() - 2] : ScriptStateIdle;
  }
  // Frames the engine sent with this command byte (a leading carriage return skipped).
  int SentCount(uint8_t cmd) const
  {
    int n = 0;
    for (const std::string& f : sentFrames) n += CommandOf(f) == cmd;
    return n;
  }
  static uint8_t CommandOf(const std::string& f) { return f.empty() ? 0 : uint8_t(f[f[0] == '\r' && f.size() > 1 ? 1 : 0]); }
  // Counts the image as read: only bytes shown differently then need writing.
  void MarkImageRead()
  {
    std::fill(image.stores.begin(), image.stores.end(), 1);
    std::fill(image.readings.begin(), image.readings.end(), ImageStandIn::kReadTwice);
  }

  FakeClock clock;
  FakeCommChannel channel;
  VZelTopDistributor root;
  Device device;
  devsim::SimLine line;
  ImageStandIn image;
  Engine* engine = nullptr;

  std::vector<TScriptState> reads, writes;
  std::vector<TConnState> connects;
  std::vector<std::string> errors, debug, sentFrames;
  std::map<uint8_t, std::vector<uint32_t>> sentTimes; // when each command byte was sent
  size_t receivedChars = 0;                            // every character the device sent
  uint32_t deviceType = 0;
  std::string options;
  uint16_t version = 0;
  int memorySize = -1;
  // While it answers true the program stands still (a busy machine): what the line brings waits, and
  // no timer runs. After it, the timer's turn comes first, then what waited.
  std::function<bool(uint32_t now)> stalled;

private:
  friend class SteppedRig<EngineRig<Device, Engine>>;
  void Forward()
  {
    for (const std::string& block : channel.SentBlocks()) {
      sentFrames.push_back(block);
      sentTimes[CommandOf(block)].push_back(Now());
      line.hostSend(block, Now());
    }
    channel.ClearSent();
  }
  void StepOne()
  {
    clock.Advance(1);
    Forward();
    std::string in = line.advance(Now());
    receivedChars += in.size();
    if (stalled && stalled(Now())) {
      held_ += in;
      return;
    }
    if (!held_.empty()) {
      root.TimerTick();
      Forward();
      in = held_ + in;
      held_.clear();
    }
    if (!in.empty()) channel.Receive(in);
    Forward();
    if (++ms_ % 10 == 0) {
      root.TimerTick();
      Forward();
    }
  }
  uint32_t ms_ = 0;
  std::string held_;
};

} // namespace kxtest
