#include "FakeServices.h"
#include "foundation/XmlUtils.h"
#include "model/VSettingVarByteArray.h"
#include "model/XmlNodeElement.h"
#include "platform/UiText.h"

#include <QString>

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

// An interface text holds a letter its code page lacks in an escape: the document gets the letter,
// and the view gives the interface text back, under either code page.
TEST(XmlNodeElement, InterfaceTextsKeepEveryLetter)
{
  const int oldPage = platform::UiCodePage();
  const QString text = QString::fromUtf8("\xC5\x98" "ada <\xC3\x85sa>");
  for (const int page : {1250, 1252}) {
    platform::SetUiCodePage(page);
    auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
    XmlNodeElement root(*doc);
    IXmlElement* item = root.AddChild("item");
    item->SetUiText(platform::QStringToUi(text));
    item->SetUiAttribute("x-content", platform::QStringToUi(text));
    const std::string saved = doc->SaveToString();
    EXPECT_NE(saved.find(">\xC5\x98" "ada &lt;\xC3\x85sa"), std::string::npos) << page << saved;
    EXPECT_NE(saved.find("x-content=\"\xC5\x98" "ada &lt;\xC3\x85sa"), std::string::npos) << page << saved;
    EXPECT_EQ(platform::UiToQString(item->GetUiText()), text) << page;
  }
  platform::SetUiCodePage(oldPage);
}

} // namespace
