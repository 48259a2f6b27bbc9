#pragma once
// The controller with its fakes and one device module's classes, without frames; the fake clock
// fixes the device clock the images carry.
#include "controller/ControllerFakes.h"
#include "support/EepBytes.h"
#include "support/FakeClock.h"

#include <QBuffer>

#include <algorithm>

namespace kxtest {

// The little-endian word of an image at a place.
inline int Word(const std::vector<uint8_t>& bytes, size_t at) { return bytes[at] | bytes[at + 1] << 8; }

// Up to count bytes of an image from a place.
inline std::vector<uint8_t> Slice(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
  return {bytes.begin() + long(from), bytes.begin() + long(std::min(bytes.size(), from + count))};
}

class DeviceRig : public ControllerFixtureBase {
public:
  // 2025-12-20 13:05:50 local time.
  static constexpr double kNow = 46011.0 + (13 * 3600 + 5 * 60 + 50) / 86400.0;

  // The module first, then the others.
  static std::vector<ModuleClass> With(ModuleClass first, std::vector<ModuleClass> others)
  {
    others.insert(others.begin(), std::move(first));
    return others;
  }

  explicit DeviceRig(std::vector<ModuleClass> classes) : clock(1000, kNow)
  {
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::move(classes));
  }
  ~DeviceRig() { controller.reset(); }
  DeviceRig(const DeviceRig&) = delete;
  DeviceRig& operator=(const DeviceRig&) = delete;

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

  std::string SaveEep()
  {
    std::string file = SavedEep(*controller);
    EXPECT_FALSE(file.empty());
    return file;
  }
  bool LoadEep(const std::string& file) { return LoadedEep(*controller, file); }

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
  std::unique_ptr<TKXADCdect> controller;
};

} // namespace kxtest
