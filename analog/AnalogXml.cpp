#include "analog/AnalogXml.h"

#include "foundation/Utf8Text.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/ValueCodings.h"

namespace {
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

std::string Upper(std::string text)
{
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return text;
}
} // namespace

VSettingByte& VSettingByte2XmlText::Byte() const { return static_cast<VSettingByte&>(*Parent()); }

uint8_t VSettingByte2XmlText::GetValue() { return Byte().GetValue(); }

bool VSettingByte2XmlText::LoadFromXml()
{
  if (!Node) return true;
  const std::string text = Trimmed(Node->GetText());
  int64_t value;
  if (Form == xfBool) {
    const std::string upper = Upper(text);
    if (upper == "TRUE" || upper == "1") value = Mask;
    else if (upper == "FALSE" || upper == "0") value = 0;
    else return true;
  } else {
    value = WholeDecimalDef(text, -1);
    // The element holds the masked bits counted from the mask's lowest bit; a number they cannot
    // hold is no value of this setting.
    int shift = 0;
    while (shift < 8 && !((Mask >> shift) & 1)) ++shift;
    if (value < 0 || value > (Mask >> shift)) return true;
    value <<= shift;
  }
  Byte().LoadValue(uint8_t((Byte().GetValue() & ~Mask) | (value & Mask)));
  return true;
}

bool VSettingByte2XmlText::SaveToXml()
{
  if (!Node) return true;
  const uint8_t bits = Byte().GetValue() & Mask;
  if (Form == xfBool) {
    Node->SetText(bits ? "True" : "False");
  } else {
    int shift = 0;
    while (shift < 8 && !((Mask >> shift) & 1)) ++shift;
    Node->SetText(std::to_string(bits >> shift));
  }
  return true;
}

VSettingVarByteArray& VSettingVarByteArray2XmlText::String() const
{
  return static_cast<VSettingVarByteArray&>(*Parent());
}

std::string VSettingVarByteArray2XmlText::GetValue() { return String().GetBytes(); }

bool VSettingVarByteArray2XmlText::LoadFromXml()
{
  if (Node) String().SetValue(Node->GetText());
  return true;
}

bool VSettingVarByteArray2XmlText::SaveToXml()
{
  if (Node) Node->SetText(String().GetBytes());
  return true;
}

namespace analogxml {

uint16_t WordAttribute(const VZelXmlNode& node, const std::string& name, uint16_t def)
{
  const int64_t value = WholeDecimalDef(Trimmed(node.GetAttribute(name, "x")), int64_t(1) << 62);
  return value == int64_t(1) << 62 ? def : uint16_t(value & 0xFFFF);
}

void SetWordAttribute(VZelXmlNode& node, const std::string& name, uint16_t value)
{
  node.SetAttribute(name, std::to_string(value), true);
}

std::string TextAttribute(const VZelXmlNode& node, const std::string& name)
{
  return VZelLanguage::WideToStr(node.GetAttributeW(name), -1);
}

void SetTextAttribute(VZelXmlNode& node, const std::string& name, const std::string& text)
{
  node.SetAttributeW(name, VZelLanguage::StrToWide(text, -1), true);
}

void SetUtf8Attribute(VZelXmlNode& node, const std::string& name, const std::string& textUtf8)
{
  node.SetAttributeW(name, Utf8ToWide(textUtf8), true);
}

bool LoadLinearPoints(VZelXmlNode& record, std::vector<TAinLinearPoint>& points)
{
  points.clear();
  const VZelXmlNode* transformation = record.FindPath("TypeAndLin/Transformation", false);
  if (!transformation) return false;
  for (int i = 0; i < transformation->GetChildCount(); ++i) {
    const VZelXmlNode& child = *transformation->GetChild(i);
    if (child.GetUpperName() != "TRANS") continue;
    if (points.size() >= size_t(AinMaxPoints)) return true;
    points.push_back({WordAttribute(child, "orig"), WordAttribute(child, "fixed")});
  }
  return false;
}

VZelXmlNode* FindOrAddElement(VZelXmlNode* parent, const std::string& name)
{
  if (!parent) return nullptr;
  if (VZelXmlNode* found = parent->FindChild(name)) return found;
  return parent->AddChild(name);
}

} // namespace analogxml
