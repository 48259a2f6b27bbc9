#pragma once
// The controller with its fakes and the A4 module alone, without a frame; the fake clock fixes the
// device clock the image carries.
#include "controller/ControllerFakes.h"
#include "devices/a-series/A4Records.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "support/FakeClock.h"

#include <QBuffer>

namespace kxtest {

// A frame that only records what the module asks of it.
class FakeFrame : public IFrameKXA7 {
public:
  struct Log {
    int binds = 0;
    std::vector<int> reserved;
  };
  explicit FakeFrame(std::shared_ptr<Log> log) : log(std::move(log)) {}
  QObject* Object() override { return &object; }
  void Bind(VPluggedMemoryMapA4__D3__80&) override { ++log->binds; }
  void ReservedInputsChanged(int count) override { log->reserved.push_back(count); }
  QObject object;
  std::shared_ptr<Log> log;
};

inline ModuleClass A4ModuleClass(FrameKXA7Factory frames = {})
{
  return {"A4__D3__80", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand, frames);
          }};
}

// The A4 module class with a fake frame that logs into log.
inline ModuleClass A4ModuleClassWithFakeFrame(std::shared_ptr<FakeFrame::Log> log)
{
  return A4ModuleClass([log](VPluggedMemoryMapA4__D3__80&) { return std::make_unique<FakeFrame>(log); });
}

inline ModuleClass A8ModuleClass(FrameKXA7Factory frames = {})
{
  return {"A8__D3__81", [frames](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA8__D3__81>(owner, enabled, brand, frames);
          }};
}

inline ModuleClass A8ModuleClassWithFakeFrame(std::shared_ptr<FakeFrame::Log> log)
{
  return A8ModuleClass([log](VPluggedMemoryMapA4__D3__80&) { return std::make_unique<FakeFrame>(log); });
}

class A4Rig : public ControllerFixtureBase {
public:
  // 2025-12-20 13:05:50 local time.
  static constexpr double kNow = 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0;

  A4Rig() : A4Rig(false) {}
  // a8: the A8 module instead of the A4's.
  explicit A4Rig(bool a8) : clock(1000, kNow)
  {
    controller = std::make_unique<TKXADCdect>(
        &channel, Services(),
        std::vector<ModuleClass>{a8 ? A8ModuleClassWithFakeFrame(frameLog) : A4ModuleClassWithFakeFrame(frameLog)});
  }
  ~A4Rig() { controller.reset(); }
  A4Rig(const A4Rig&) = delete;
  A4Rig& operator=(const A4Rig&) = delete;

  VPluggedMemoryMapA4__D3__80& Module() { return static_cast<VPluggedMemoryMapA4__D3__80&>(*controller->Module(0)); }
  VPluggedMemoryMapA8__D3__81& A8() { return static_cast<VPluggedMemoryMapA8__D3__81&>(*controller->Module(0)); }
  // A new configuration of the type, as the New menu makes it.
  int New(uint32_t type, int major = 2, int minor = 0)
  {
    return controller->Createeep(type, std::string(), major, minor, CreateeepNew, nullptr);
  }
  std::vector<uint8_t> Image()
  {
    VConfigByteArray& image = controller->GetImage();
    EXPECT_TRUE(image.LayoutSettings(true, false));
    std::vector<uint8_t> bytes;
    for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
    return bytes;
  }
  std::string SaveXml()
  {
    controller->UpdateXml();
    return controller->GetXml().SaveToString();
  }
  bool LoadXml(const std::string& text)
  {
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    return controller->LoadXml(buffer);
  }

  // Reads an image into the configuration held, as a read from the device leaves it.
  int Interpret(const std::vector<uint8_t>& bytes)
  {
    VConfigByteArray& image = controller->GetImage();
    image.ClearShowingTags();
    for (size_t a = 0; a < bytes.size(); ++a) image.setShowingByte(int(a), bytes[a]);
    image.SetUsedLength(int(bytes.size()));
    return image.Interpret();
  }

  FakeClock clock;
  FakeCommChannel channel;
  std::shared_ptr<FakeFrame::Log> frameLog = std::make_shared<FakeFrame::Log>();
  std::unique_ptr<TKXADCdect> controller;
};

} // namespace kxtest
