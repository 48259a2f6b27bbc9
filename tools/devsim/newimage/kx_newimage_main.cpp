// Writes the memory image of a new configuration (every default, the clock of now) of each type that
// kx-devsim serves without an image of the user's. Built and run at build time, so the simulator
// itself needs no device-module code.
#include "controller/VUniModule.h"
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "devices/legacy/VPluggedMemoryMap01DA0_123_01.h"
#include "devices/legacy/VPluggedMemoryMap03__D3__02.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0_v3.h"
#include "devices/legacy/VPluggedMemoryMapA0__D3__02.h"
#include "devices/adc-term/VPluggedMemoryMap30__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap19__D3__82.h"
#include "devices/adc-term/VPluggedMemoryMap31__D3__82.h"
#include "devices/legacy/VPluggedMemoryMap08__D3__02.h"
#include "devices/adc-term/VPluggedMemoryMap23__D3__82.h"
#include "model/VConfigByteArray.h"
#include "tools/devsim/NewImageName.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

namespace {

// One type served with a new configuration: the module class that lays it out.
struct NewImageType {
  uint32_t type;
  uint16_t version;
  ModuleClass (*module)();
};

ModuleClass A4Module()
{
  return {"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
          }};
}

ModuleClass A8Module()
{
  return {"A8__D3__81", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA8__D3__81>(owner, enabled, brand);
          }};
}

ModuleClass KX6Module()
{
  return {"A0__D3__02_v2", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA0__D3__02_v2>(owner, enabled, brand);
          }};
}

// Without its options dialog the B5 module takes the variant A.
ModuleClass B5Module()
{
  return {"B5__12__F0", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapB5__12__F0>(owner, enabled, brand);
          }};
}

ModuleClass KX2Module()
{
  return {"01DA0_123_01", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap01DA0_123_01>(owner, enabled, brand);
          }};
}

ModuleClass KX4Module()
{
  return {"03__D3__02", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap03__D3__02>(owner, enabled, brand);
          }};
}

// Without its options dialog the version 3 module takes the variant A.
ModuleClass B5v3Module()
{
  return {"B5__12__F0_v3", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapB5__12__F0_v3>(owner, enabled, brand);
          }};
}

ModuleClass KX6v1Module()
{
  return {"A0__D3__02", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA0__D3__02>(owner, enabled, brand);
          }};
}

ModuleClass KXTermModule()
{
  return {"30__D3__82", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap30__D3__82>(owner, enabled, brand);
          }};
}

ModuleClass KXADC3Module()
{
  return {"19__D3__82", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap19__D3__82>(owner, enabled, brand);
          }};
}

ModuleClass KXA37Module()
{
  return {"A2__D3__80_v1", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA2__D3__80_v1>(owner, enabled, brand);
          }};
}

ModuleClass KXA37KModule()
{
  return {"A3__D3__80_v1", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMapA3__D3__80_v1>(owner, enabled, brand);
          }};
}

ModuleClass KxtermsModule()
{
  return {"31__D3__82", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap31__D3__82>(owner, enabled, brand);
          }};
}

ModuleClass KX4XModule()
{
  return {"08__D3__02", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap08__D3__02>(owner, enabled, brand);
          }};
}

ModuleClass OstrelModule()
{
  return {"23__D3__82", [](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<VPluggedMemoryMap23__D3__82>(owner, enabled, brand);
          }};
}

const NewImageType kTypes[] = {
    {0xA4D380, 0x0200, A4Module},
    {0xA8D380, 0x0200, A8Module},
    {0xA8D381, 0x0200, A8Module},
    {0xA0D302, 0x0200, KX6Module},
    {0xA0D302, 0x0300, KX6Module},
    {0xB512F0, 0x0100, B5Module},
    {0xB512F0, 0x0132, B5Module},
    {0xB512F0, 0x0201, B5Module},
    {0xB51280, 0x0100, B5Module},
    {0x01DA01, 0x0108, KX2Module},
    {0x01DA02, 0x0200, KX2Module},
    {0x01DA03, 0x0108, KX2Module},
    {0x03D302, 0x0105, KX4Module},
    {0xB512F0, 0x0300, B5v3Module},
    {0xA0D302, 0x0100, KX6v1Module},
    {0x30D382, 0x0100, KXTermModule},
    {0x19D382, 0x0107, KXADC3Module},
    {0x19D382, 0x0200, KXADC3Module},
    {0x19D382, 0x0300, KXADC3Module},
    {0xA2D380, 0x0128, KXA37Module},
    {0xA3D380, 0x0128, KXA37KModule},
    {0x31D382, 0x0107, KxtermsModule},
    {0x31D382, 0x0200, KxtermsModule},
    {0x31D382, 0x0300, KxtermsModule},
    {0x32D382, 0x0200, KxtermsModule},
    {0x33D382, 0x0300, KxtermsModule},
    {0x08D302, 0x0700, KX4XModule},
    {0x108D302, 0x0700, KX4XModule},
    {0x07D302, 0x0700, KX4XModule},
    {0x23D382, 0x0107, OstrelModule},
    {0x23D382, 0x0200, OstrelModule},
    {0x23D382, 0x0300, OstrelModule},
};

bool WriteImage(const NewImageType& t, const std::string& folder)
{
  std::vector<uint8_t> bytes;
  {
    TKXADCdect controller(nullptr, ControllerServices{}, {t.module()});
    if (controller.Createeep(t.type, std::string(), uint8_t(t.version >> 8), uint8_t(t.version & 0xFF), CreateeepNew,
                             nullptr) != CreateeepGoOn) {
      std::fprintf(stderr, "kx-newimage: no module built %06X\n", unsigned(t.type));
      return false;
    }
    VConfigByteArray& image = controller.GetImage();
    if (!image.LayoutSettings(true, false)) {
      std::fprintf(stderr, "kx-newimage: the layout of %06X failed\n", unsigned(t.type));
      return false;
    }
    for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
  }
  const std::string path = folder + "/" + devsim::NewImageFileName(t.type, t.version);
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
  out.close();
  if (!out) {
    std::fprintf(stderr, "kx-newimage: cannot write %s\n", path.c_str());
    return false;
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc != 2) {
    std::fprintf(stderr, "usage: kx-newimage FOLDER\n");
    return 2;
  }
  for (const NewImageType& t : kTypes)
    if (!WriteImage(t, argv[1])) return 1;
  return 0;
}
