// Writes the memory images of new configurations (every default, the clock of now) that kx-devsim
// serves: the A4-D3-80 one when no device type is asked for, and those of the types it serves new.
// Built and run at build time, so the simulator itself needs no device-module code.
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "model/VConfigByteArray.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

namespace {

// The image of a new configuration of the type and version that the module class builds; empty
// when it does not build or lay out.
std::vector<uint8_t> NewImage(const ModuleClass& module, uint32_t type, int major)
{
  TKXADCdect controller(nullptr, ControllerServices{}, {module});
  if (controller.Createeep(type, std::string(), major, 0, CreateeepNew, nullptr) != CreateeepGoOn) return {};
  VConfigByteArray& image = controller.GetImage();
  if (!image.LayoutSettings(true, false)) return {};
  std::vector<uint8_t> bytes;
  for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
  return bytes;
}

bool WriteImage(const std::string& path, const std::vector<uint8_t>& bytes)
{
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  return bool(out);
}

// The KX6 of versions 2 and 3, as "<folder>/kx-devsim-a0d302-<major>.img".
bool WriteKX6Images(const std::string& folder)
{
  const ModuleClass kx6{"A0__D3__02_v2", [](VUniModule& owner, int enabled, int brand) {
                          return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, enabled, brand);
                        }};
  for (int major : {2, 3}) {
    const std::vector<uint8_t> bytes = NewImage(kx6, VPluggedMemoryMapA0__D3__02_v2::Type, major);
    const std::string path = folder + "/kx-devsim-a0d302-" + std::to_string(major) + ".img";
    if (bytes.empty() || !WriteImage(path, bytes)) {
      std::fprintf(stderr, "kx-a4image: no image %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx-a4image FILE\n");
    return 2;
  }
  const ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                         return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                       }};
  const std::vector<uint8_t> bytes = NewImage(a4, VPluggedMemoryMapA4__D3__80::TypeBase, 2);
  if (bytes.empty()) {
    std::fprintf(stderr, "kx-a4image: the A4 module did not build or lay out\n");
    return 1;
  }
  if (!WriteImage(argv[1], bytes)) {
    std::fprintf(stderr, "kx-a4image: cannot write %s\n", argv[1]);
    return 1;
  }
  const std::string path = argv[1];
  return WriteKX6Images(path.substr(0, path.rfind('/') == std::string::npos ? 0 : path.rfind('/'))) ? 0 : 1;
}
