// Converts arbitrary bytes as an A0-D3-02 version 1 configuration into a copy of the document an
// A4-D3-80 build makes.
#include "FuzzScaffold.h"
#include "controller/VUniModule.h"
#include "devices/a-series/OlderImport.h"
#include "devices/a-series/VPluggedMemoryMapA4__D3__80.h"
#include "foundation/XmlUtils.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
// The document an A4-D3-80 build makes, as text.
const std::string& BuiltDocument()
{
  static const std::string text = [] {
    ModuleClass a4{"A4__D3__80", [](VUniModule& owner, int enabled, int brand) {
                     return std::make_unique<VPluggedMemoryMapA4__D3__80>(owner, enabled, brand);
                   }};
    TKXADCdect controller(nullptr, ControllerServices{}, {a4});
    controller.Createeep(VPluggedMemoryMapA4__D3__80::TypeBase, std::string(), 2, 0, CreateeepNew, nullptr);
    return controller.GetXml().SaveToString();
  }();
  return text;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  fuzz::QuietNotes quiet;
  std::unique_ptr<VZelXmlNode> document = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  fuzz::Check(document->LoadFromString(BuiltDocument(), VZelXmlLoadMode::Rebuild, 0, error, errorPos));
  ImportA0D302V1(*document, std::string(fuzz::Text(data, size)));
  document->SaveToString();
  return 0;
}
