// The older units' reports (01-DA, 03-D3-02, first KX6) of arbitrary configuration documents: a page
// or the error page, never a crash, and never a tag of the document's texts ("<script") on the page.
#include "FuzzScaffold.h"
#include "devices/legacy/TReport_01DA01_01_10.h"
#include "devices/legacy/TReport_03D302_01_06.h"
#include "devices/legacy/TReport_A0D302_01_00.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"

#include <cstddef>
#include <cstdint>
#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static VZelLanguage* language = [] {
    auto* l = new VZelLanguage();
    l->Start();
    l->SelectLanguageByName("English");
    return l;
  }();
  static TReport_01DA01_01_10 kx2;
  static TReport_03D302_01_06 kx4;
  static TReport_A0D302_01_00 kx6;
  std::istringstream stream{std::string(fuzz::Text(data, size))};
  std::unique_ptr<VZelXmlNode> root;
  try {
    root = VZelXmlNode::CreateFromStream(stream, kXmlNoDeclarationOk);
  } catch (const VZelXmlException&) {
    return 0;
  }
  for (TReport* report : {static_cast<TReport*>(&kx2), static_cast<TReport*>(&kx4), static_cast<TReport*>(&kx6)}) {
    std::vector<std::string> lines;
    report->Generate(*root, lines, *language);
    fuzz::Check(!lines.empty() && lines.back() == "</html>");
    for (const std::string& line : lines) fuzz::Check(line.find("<script") == std::string::npos);
  }
  return 0;
}
