// What an import could not carry, named for the user: a list given whole goes item by item, by each
// item's caption, never by the file's element names.
#include "controller/NotCarried.h"
#include "foundation/XmlUtils.h"

#include <gtest/gtest.h>

namespace {

// Wraps the fragment in the EEPROMmap/configuration frame, so paths such as
// "configuration/General" resolve from the root. A parse failure is a non-fatal EXPECT, and the
// caller still gets the document.
std::unique_ptr<VZelXmlNode> NotCarriedDoc(const std::string& configuration)
{
  std::unique_ptr<VZelXmlNode> doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t at = 0;
  EXPECT_TRUE(doc->LoadFromString("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<EEPROMmap><configuration>" + configuration + "</configuration></EEPROMmap>",
                                  VZelXmlLoadMode::Rebuild, 0, error, at))
      << error;
  return doc;
}

TEST(NotCarried, AListGivenWholeIsToldByItsItems)
{
  const auto source = NotCarriedDoc("<AnalogOutputs><AnalogOutput name=\"1\"><Kind>2</Kind></AnalogOutput>"
                                    "<AnalogOutput name=\"2\"><Kind>0</Kind></AnalogOutput></AnalogOutputs>"
                                    "<General><Speed>9600</Speed></General>");
  // Output 1 differs from its default (2 against 0) and output 2 equals it (0 and 0), so only
  // output 1 may be told; Speed differs too.
  const auto defaults = NotCarriedDoc("<AnalogOutputs><AnalogOutput name=\"1\"><Kind>0</Kind></AnalogOutput>"
                                      "<AnalogOutput name=\"2\"><Kind>0</Kind></AnalogOutput></AnalogOutputs>"
                                      "<General><Speed>19200</Speed></General>");
  // Other keys come back as themselves, so the expected text shows which key was looked up.
  const TCaptionText text = [](const std::string& key, const char*) {
    return key == "NotCarriedAnalogOutput" ? std::string("AOUT %1") : key;
  };
  // The vector comparison also fixes the order: the list's item first, then General's changed
  // child.
  EXPECT_EQ(NotCarriedLines(*source, defaults.get(), {"configuration/AnalogOutputs", "configuration/General"}, text),
            (std::vector<std::string>{"AOUT AOut1", "NotCarried_Speed"}));
}

} // namespace
