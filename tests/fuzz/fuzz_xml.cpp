// The XML reader on arbitrary bytes in every load mode, into a fresh node and into a prepared tree.
#include "FuzzScaffold.h"
#include "foundation/XmlUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  if (size < 1) return 0;
  const int flags = data[0] & 3;
  const std::string bytes(fuzz::Text(data + 1, size - 1));
  std::string text;
  std::int64_t pos = 0;

  VZelXmlNode fresh;
  const bool read = fresh.LoadFromString(bytes, VZelXmlLoadMode::Rebuild, flags, text, pos);
  fuzz::Check(pos >= 0 && pos <= static_cast<std::int64_t>(bytes.size()));
  // What was read is written as a document that reads again, and so is a raw text the program sets
  // itself, with no markup but characters XML forbids.
  if (read) {
    VZelXmlNode again;
    fuzz::Check(again.LoadFromString(fresh.SaveToString(), VZelXmlLoadMode::Rebuild, flags | kXmlNoDeclarationOk,
                                     text, pos));
    std::string raw;
    for (char c : bytes.substr(0, 64))
      if (c != '<' && c != '&') raw += c;
    fresh.SetRawText(raw + "\x01\xEF\xBF\xBE");
    fuzz::Check(again.LoadFromString(fresh.SaveToString(), VZelXmlLoadMode::Rebuild, flags | kXmlNoDeclarationOk,
                                     text, pos));
  }
  auto tree = VZelXmlNode::CreateDocument("EEPROMmap");
  tree->SetKeyAttribute("name");
  tree->AddChild("Setting name=\"A\"")->SetRawText("1");
  tree->AddChild("List")->SetRebuildOnLoad(true);
  const std::string before = tree->SaveToString();
  bool differs = false;
  std::vector<std::string> unused, twice;
  // A failed merge must leave the tree alone.
  fuzz::Check(tree->LoadFromString(bytes, VZelXmlLoadMode::Merge, flags, text, pos, &differs, &unused, &twice) ||
              tree->SaveToString() == before);
  tree->LoadFromString(bytes, VZelXmlLoadMode::Skip, flags, text, pos);
  return 0;
}
