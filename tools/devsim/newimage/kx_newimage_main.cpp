// Writes the memory image of a new configuration (every default, the clock of now) of each type,
// version and variant in the program's table of device modules, and the list of them that kx-devsim
// serves from. Built and run at build time, so the simulator itself needs no device-module code.
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"
#include "model/VConfigByteArray.h"
#include "tools/devsim/NewImageIndex.h"

#include <QCoreApplication>

#include <cstdio>
#include <fstream>

namespace {

// Lays out the row's new configuration into each folder; false with the reason on standard error.
bool WriteImage(const DeviceModuleEntry& module, const DeviceTypeRow& row, const std::vector<std::string>& folders,
                devsim::ServedImage& served)
{
  std::vector<uint8_t> bytes;
  {
    TKXADCdect controller(nullptr, ControllerServices{}, {module.make(module.name, DeviceFrameFactories{})});
    if (controller.Createeep(row.type, row.options, uint8_t(row.version >> 8), uint8_t(row.version & 0xFF),
                             CreateeepNew, nullptr) != CreateeepGoOn) {
      std::fprintf(stderr, "kx-newimage: no module built %06X\n", unsigned(row.type));
      return false;
    }
    VConfigByteArray& image = controller.GetImage();
    if (!image.LayoutSettings(true, false)) {
      std::fprintf(stderr, "kx-newimage: the layout of %06X failed\n", unsigned(row.type));
      return false;
    }
    for (int a = 0; a < image.GetUsedLength(); ++a) bytes.push_back(image.GetShowingByte(a));
    served.memory = (unsigned long)image.DefaultMemorySize;
  }
  served.type = row.type;
  served.version = row.version;
  served.variant = row.variant;
  served.options = row.options;
  served.protocols = module.protocols;
  served.file = devsim::NewImageFileName(row.type, row.version, row.variant);
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + served.file;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    out.close();
    if (!out) {
      std::fprintf(stderr, "kx-newimage: cannot write %s\n", path.c_str());
      return false;
    }
  }
  return true;
}

} // namespace

int main(int argc, char** argv)
{
  QCoreApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: kx-newimage FOLDER...\n");
    return 2;
  }
  // Each simulator serves from its own folder.
  const std::vector<std::string> folders(argv + 1, argv + argc);
  std::string list = "# type version variant protocols memory image\n";
  for (const DeviceModuleEntry& module : DeviceModuleTable())
    for (const DeviceTypeRow& row : module.rows) {
      devsim::ServedImage served;
      if (!WriteImage(module, row, folders, served)) return 1;
      list += devsim::ServedImageLine(served) + '\n';
    }
  for (const std::string& folder : folders) {
    const std::string path = folder + "/" + devsim::kNewImageIndexName;
    std::ofstream out(path, std::ios::trunc);
    out << list;
    out.close();
    if (!out) {
      std::fprintf(stderr, "kx-newimage: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  return 0;
}
