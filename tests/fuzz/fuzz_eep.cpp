// A raw image file loaded the way the main window loads one: into a controller holding the program's
// device modules, so that the bytes go through the real module of the identity they carry, its
// settings tree and its layout. Every new device module joins by its entry in the program's module
// list.
//
// The first input byte picks the file: with bit 7 a file made of the rest of the input alone, else
// the new configuration of one type and version the modules offer, which the rest of the input edits
// (records as fuzz::Edited reads them). A file that loads must save as a file that loads again and
// saves the same.
#include "FuzzScaffold.h"
#include "controller/VUniModule.h"
#include "devices/DeviceModules.h"

#include <QBuffer>
#include <QByteArray>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

std::unique_ptr<TKXADCdect> EepController()
{
  return std::make_unique<TKXADCdect>(nullptr, ControllerServices{}, DeviceModuleClasses());
}

bool LoadEepBytes(TKXADCdect& controller, const std::string& file)
{
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  return controller.LoadEep(stream);
}

std::string SaveEepBytes(TKXADCdect& controller)
{
  QBuffer stream;
  stream.open(QIODevice::WriteOnly);
  fuzz::Check(controller.SaveEep(stream));
  return stream.data().toStdString();
}

// The new configuration of every type and version, as its raw image file.
const std::vector<std::string>& NewImages()
{
  static const std::vector<std::string> images = [] {
    std::vector<std::string> files;
    const std::unique_ptr<TKXADCdect> lister = EepController();
    for (int k = 0; k < lister->ModuleCount(); ++k) {
      VPluggedMemoryMap& module = *lister->Module(k);
      for (int t = 0; module.DeviceType(t) != kNoMoreTypes; ++t) {
        const uint32_t type = module.DeviceType(t);
        for (int v = 0; module.DeviceVersion(type, v) != kNoMoreVersions; ++v) {
          const int version = module.DeviceVersion(type, v);
          const std::unique_ptr<TKXADCdect> controller = EepController();
          if (controller->Createeep(type, std::string(), version >> 8, version & 0xFF, CreateeepNew, nullptr) ==
              CreateeepGoOn)
            files.push_back(SaveEepBytes(*controller));
        }
      }
    }
    fuzz::Check(!files.empty());
    return files;
  }();
  return images;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size < 1) return 0;
  fuzz::QuietNotes quiet;
  const fuzz::StillDate still;
  const fuzz::Input rest = fuzz::Text(data + 1, size - 1);
  const std::vector<std::string>& images = NewImages();
  const std::string file = data[0] & 0x80 ? std::string(rest) : fuzz::Edited(images[data[0] % images.size()], rest);

  // A fresh program for each file, so that a finding replays from its input alone.
  std::unique_ptr<TKXADCdect> controller = EepController();
  if (!LoadEepBytes(*controller, file)) return 0;
  const std::string saved = SaveEepBytes(*controller);
  std::unique_ptr<TKXADCdect> again = EepController();
  fuzz::Check(LoadEepBytes(*again, saved));
  fuzz::Check(SaveEepBytes(*again) == saved);
  return 0;
}
