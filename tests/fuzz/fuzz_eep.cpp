// A raw image file loaded the way the main window loads one: into a controller holding the program's
// device modules, so that the bytes go through the real module of the identity they carry, its
// settings tree and its layout. Every new device module joins by its entry in the program's module
// list.
//
// The first input byte picks the file: with bit 7 a file made of the rest of the input alone, else
// the new configuration of one row of the program's table of device modules (type, version and
// options), which the rest of the input edits (records as fuzz::Edited reads them). A file that loads
// must save as a file that loads again and saves the same; its XML file loads into a fresh program and
// saves the same image, unless the save told the values it left behind; imported into the
// new configuration of another row (the one after it, stepped on by the input's length) it gives a
// configuration whose file loads again without a problem.
#include "EepSeeds.h"
#include "FuzzScaffold.h"
#include "ImportAnswers.h"
#include "foundation/XmlUtils.h"

#include <QBuffer>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace {

// A file of either kind loaded as the main window loads it.
bool LoadFile(TKXADCdect& controller, const std::string& file, bool xml = false)
{
  QBuffer stream;
  stream.setData(file.data(), qsizetype(file.size()));
  stream.open(QIODevice::ReadOnly);
  return xml ? controller.LoadXml(stream) : controller.LoadEep(stream);
}

bool LoadEepBytes(TKXADCdect& controller, const std::string& file) { return LoadFile(controller, file); }
bool LoadXmlText(TKXADCdect& controller, const std::string& file) { return LoadFile(controller, file, true); }

std::string SaveEepBytes(TKXADCdect& controller)
{
  std::string file = fuzz::SavedEep(controller);
  fuzz::Check(!file.empty());
  return file;
}

std::string XmlText(TKXADCdect& controller)
{
  controller.UpdateXml();
  return controller.GetXml().SaveToString();
}

const std::vector<std::string>& NewImages()
{
  static const std::vector<std::string> images = [] {
    const std::vector<std::string> files = fuzz::RowImages();
    for (const std::string& file : files) fuzz::Check(!file.empty());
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
  std::unique_ptr<TKXADCdect> controller = fuzz::EepController();
  if (!LoadEepBytes(*controller, file)) return 0;
  const std::string saved = SaveEepBytes(*controller);
  std::unique_ptr<TKXADCdect> again = fuzz::EepController();
  fuzz::Check(LoadEepBytes(*again, saved));
  fuzz::Check(SaveEepBytes(*again) == saved);

  std::unique_ptr<TKXADCdect> converted = fuzz::EepController();
  fuzz::Check(LoadXmlText(*converted, XmlText(*controller)));
  // A save to XML tells exactly the values the file does not carry (no element, a narrower range,
  // a rule of the load that moves them): with none told, every value came across.
  const bool same = SaveEepBytes(*converted) == saved;
  fuzz::Check(controller->XmlLeavesBehind().empty() == same);

  fuzz::ImportAnswers answers;
  TKXADCdect held(nullptr, ControllerServices{nullptr, &answers}, DeviceModuleClasses());
  fuzz::Check(LoadEepBytes(held, images[(data[0] % images.size() + 1 + size) % images.size()]));
  if (!LoadEepBytes(held, file) || !answers.imported) return 0;
  std::unique_ptr<TKXADCdect> imported = fuzz::EepController();
  fuzz::Check(LoadXmlText(*imported, XmlText(held)));
  fuzz::Check(imported->LoadProblems().empty());
  fuzz::Check(SaveEepBytes(*imported) == SaveEepBytes(held));
  return 0;
}
