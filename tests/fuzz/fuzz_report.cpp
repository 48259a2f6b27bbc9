// The A4, A8, 07/08-D3-02, 30-D3-82 and analog-unit reports of arbitrary configuration documents: a page or the
// error page, never a crash, and never a tag of the document's texts ("<script") on the page.
#include "FuzzScaffold.h"
#include "devices/a-series/TReport_A4D380_02_00.h"
#include "devices/legacy/TReport_07D302_07_00.h"
#include "devices/adc-term/TReport_19D382_01_10.h"
#include "devices/adc-term/TReport_19D382_02_00.h"
#include "devices/adc-term/TReport_30D382_01_00.h"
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
  static TReport_A4D380_02_00 a4(true);
  static TReport_A8D381_01_00 a8(false);
  static TReport_07D302_07_00 kx4x;
  static TReport_19D382_01_10 analogPhoneBook;
  static TReport_19D382_02_00 analogAccounts;
  static TReport_30D382_01_00 terminal;
  std::istringstream stream{std::string(fuzz::Text(data, size))};
  std::unique_ptr<VZelXmlNode> root;
  try {
    root = VZelXmlNode::CreateFromStream(stream, kXmlNoDeclarationOk);
  } catch (const VZelXmlException&) {
    return 0;
  }
  for (TReport* report : {static_cast<TReport*>(&a4), static_cast<TReport*>(&a8), static_cast<TReport*>(&kx4x),
                          static_cast<TReport*>(&analogPhoneBook), static_cast<TReport*>(&analogAccounts),
                          static_cast<TReport*>(&terminal)}) {
    std::vector<std::string> lines;
    report->Generate(*root, lines, *language);
    fuzz::Check(!lines.empty() && lines.back() == "</html>");
    for (const std::string& line : lines) fuzz::Check(line.find("<script") == std::string::npos);
  }
  return 0;
}
