#include "FakeServices.h"
#include "foundation/XmlUtils.h"
#include "model/VSettingVarByteArray.h"
#include "model/XmlNodeElement.h"

#include <gtest/gtest.h>

namespace {

// A device text saved through the view lands in the document as an escaped element text and
// loads back unchanged.
TEST(XmlNodeElement, SettingRoundTripThroughDocument)
{
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  XmlNodeElement root(*doc);
  IXmlElement* config = root.AddChild("configuration");
  ASSERT_NE(config, nullptr);
  IXmlElement* name = config->AddChild("name");
  EXPECT_EQ(root.FindChild("configuration"), config); // one view per node
  EXPECT_EQ(root.FindChild("missing"), nullptr);

  VSettingTop top;
  auto& s = top.Add(std::make_unique<VSVBA_DakString>());
  s.SetXmlNode(name);
  s.SetValue("A<B & \"C\"");
  ASSERT_TRUE(s.SaveToXml());
  EXPECT_NE(doc->SaveToString().find("<name>A&lt;B &amp; &quot;C&quot;</name>"), std::string::npos);

  auto& again = top.Add(std::make_unique<VSVBA_DakString>());
  again.SetXmlNode(name);
  ASSERT_TRUE(again.LoadFromXml());
  EXPECT_EQ(again.GetBytes(), "A<B & \"C\"");
}

} // namespace
