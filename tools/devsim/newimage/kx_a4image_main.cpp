// Writes the memory image of a new A4-D3-80 configuration (every default, the clock of now), which
// kx-devsim serves when no device type is asked for. Built and run at build time, so the simulator
// itself needs no device-module code.
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "model/VConfigByteArray.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx-a4image FILE\n");
    return 2;
  }
  std::vector<uint8_t> bytes;
  {
    ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                     return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                   }};
    TKXADCdect controller(nullptr, ControllerServices{}, {a4});
    if (controller.Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, std::string(), 2, 0, CreateeepNew, nullptr) !=
        CreateeepGoOn) {
      std::fprintf(stderr, "kx-a4image: the A4 module did not build\n");
      return 1;
    }
    VConfigByteArray& image = controller.GetImage();
    if (!image.LayoutSettings(true, false)) {
      std::fprintf(stderr, "kx-a4image: the layout failed\n");
      return 1;
    }
    for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
  }
  std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  if (!out) {
    std::fprintf(stderr, "kx-a4image: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
