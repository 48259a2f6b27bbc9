/*
 * Moves analog settings between the model and the configuration XML. The two dependant classes
 * each tie a setting to one element: loading parses its text into the setting, saving writes the
 * value in force, and without an element both do nothing and still succeed. A byte or coded text
 * that does not read is reported and leaves the setting as it was. The analogxml helpers do the
 * like for attributes, and collect the points of a linear table.
 */
#include "analog/AnalogXml.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "foundation/XmlText.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "model/BindingForms.h"
#include "model/ValueCodings.h"
#include "model/XmlNodeElement.h"

#include <algorithm>

namespace {
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// Changes ASCII letters only, independent of the locale.
std::string Upper(std::string text)
{
  for (char& ch : text)
    if (ch >= 'a' && ch <= 'z') ch = char(ch - 'a' + 'A');
  return text;
}
} // namespace

// The cast is unchecked and relies on the constructor, which accepts only a VSettingByte as
// parent.
VSettingByte& VSettingByte2XmlText::Byte() const { return static_cast<VSettingByte&>(*Parent()); }

uint8_t VSettingByte2XmlText::GetValue() { return Byte().GetValue(); }

bool VSettingByte2XmlText::LoadFromXml()
{
  if (!Node) return true;
  const std::string text = Trimmed(Node->GetText());
  int64_t value;
  if (Form == xfBool) {
    // "True" and "False" as the program writes them; 1 and 0 and other letter cases as files hold them.
    const std::string upper = Upper(text);
    if (upper == "TRUE" || upper == "1") value = Mask;
    else if (upper == "FALSE" || upper == "0") value = 0;
    else value = -1;
  } else {
    value = WholeDecimalDef(text, -1);
    // The element holds the masked bits counted from the mask's lowest bit; a number they cannot
    // hold is no value of this setting.
    int shift = 0;
    while (shift < 8 && !((Mask >> shift) & 1)) ++shift;
    // With mask 0x70 the shift is 4 and the largest number 7, so the text 5 becomes 0x50 and 8 is
    // refused.
    const int64_t most = Mask >> shift;
    if (value < 0 || value > most) value = -1;
    else value <<= shift;
  }
  // What does not read keeps the value the setting has, and is reported.
  if (value < 0) {
    // Returning true lets the rest of the document load; the report is the only sign of the bad
    // value.
    ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
    return true;
  }
  // Bits outside the mask belong to other settings and are kept: byte 0x83 with mask 0x70 and
  // value 0x50 becomes 0xD3.
  Byte().LoadValue(uint8_t((Byte().GetValue() & ~Mask) | (value & Mask)));
  return true;
}

bool VSettingByte2XmlText::SaveToXml()
{
  if (!Node) return true;
  const uint8_t bits = Byte().GetValue() & Mask;
  if (Form == xfBool) {
    // Any set bit under the mask saves as "True", and loading that sets all masked bits.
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
  if (!Node) return true;
  // A coded text is read whole: its cut would be another number.
  const int field = Coding ? -1 : String().FieldLength();
  bool readsWhole = true;
  bool lost = false;
  std::u16string folded;
  const std::string text = field < 0 ? Node->GetTextFolded(kDeviceCodePage, folded, lost)
                                     : analogxml::TextCut(*Node, size_t(field), readsWhole, &folded);
  // TextCut has already set the flag for a limited field; here both undecodable text and
  // characters lost in the code page clear it.
  if (field < 0) readsWhole = Node->TextReadsWhole() && !lost;
  if (Coding) {
    bool error = false;
    const std::string bytes = Coding(text, error);
    if (error || !readsWhole) {
      ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
      return true;
    }
    String().LoadText(bytes, Node->GetPath());
    return true;
  }
  // Without a coding, even a text that did not read whole is passed on, with the flag and the
  // original text, and LoadText deals with it.
  String().LoadText(text, Node->GetPath(), readsWhole, Node->GetTextUtf8(), folded);
  return true;
}

std::string VSettingVarByteArray2XmlText::XmlPlace() const { return Node ? Node->GetPath() : std::string(); }

bool VSettingVarByteArray2XmlText::SaveToXml()
{
  if (Node) Node->SetTextIn(String().GetBytes(), kDeviceCodePage);
  return true;
}

namespace analogxml {

// Reaches only dependants already attached, so the XML dependant must be added before this call.
void CodeAsSmsCentre(VSettingVarByteArray& sca)
{
  for (const auto& dependant : sca.Dependants())
    if (auto* xml = dynamic_cast<VSettingVarByteArray2XmlText*>(dependant.get())) xml->SetCoding(SmsCentreTextToBytes);
}

// A cut result is always longer than maxBytes, so the caller can still see that the text does not
// fit its field.
std::string TextCut(const VZelXmlNode& node, std::size_t maxBytes, bool& readsWhole, std::u16string* folded)
{
  std::u16string ownFolded;
  if (!folded) folded = &ownFolded;
  // A character takes at most a dozen raw bytes unless a reference is padded with zeros; then, or
  // for a short text, the whole text is decoded.
  constexpr std::size_t kRawPerChar = 12, kSpare = 4;
  const std::string& raw = node.GetRawText();
  auto whole = [&] {
    bool lost = false;
    std::string text = node.GetTextFolded(kDeviceCodePage, *folded, lost);
    readsWhole = node.TextReadsWhole() && !lost;
    return text;
  };
  if (raw.size() / kRawPerChar <= maxBytes + kSpare) return whole();
  // For a field of 20 bytes the cut is at (20 + 4) * 12 = 288 raw bytes.
  std::size_t cut = (maxBytes + kSpare) * kRawPerChar;
  // Never inside a reference.
  const std::size_t amp = raw.rfind('&', cut);
  // A reference whose semicolon is missing or lies at or past the cut is dropped from its
  // ampersand on.
  if (amp != std::string::npos && raw.find(';', amp) >= cut) cut = amp;
  std::u16string wide = xmltext::XmlTextToWide(std::string_view(raw).substr(0, cut));
  // The last characters may be a sequence the cut split: they lie past the field.
  wide.resize(wide.size() > kSpare ? wide.size() - kSpare : 0);
  bool lost = false;
  std::string text = WideToCodePageFolded(wide, kDeviceCodePage, *folded, lost);
  // Padded references can use up the raw bytes with few characters; a part that does not overrun
  // the field may be missing text, so everything is decoded.
  if (text.size() <= maxBytes) return whole();
  readsWhole = wide.find(u'\xFFFD') == std::u16string::npos && !lost;
  return text;
}


uint16_t WordAttribute(const VZelXmlNode& node, const std::string& name, uint16_t def)
{
  // XML 1.0 does not allow character 1 in a document, so this default tells an absent attribute
  // from an empty one.
  const std::string text = node.GetAttribute(name, "\x01");
  if (text == "\x01") return def;
  // Negative numbers are the signed reading of the same 16 bits; anything wider is no word.
  const int64_t value = WholeDecimalDef(Trimmed(text), int64_t(1) << 62);
  // Text that is no number yields 2 to the power 62, which fails this test too and is reported the
  // same way.
  if (value < -32768 || value > 65535) {
    ReportLoadProblem(TLoadProblem::lpValue, node.GetPath() + "/@" + name, text);
    return def;
  }
  // -5 is kept as 65531, and SetWordAttribute later writes it in that unsigned form.
  return uint16_t(value & 0xFFFF);
}

void SetWordAttribute(VZelXmlNode& node, const std::string& name, uint16_t value)
{
  node.SetAttribute(name, std::to_string(value), true);
}

void SetTextAttribute(VZelXmlNode& node, const std::string& name, const std::string& text)
{
  node.SetAttributeW(name, VZelLanguage::StrToWide(text, -1), true);
}

std::string DeviceTextAttribute(const VZelXmlNode& node, const std::string& name)
{
  return LoadedDeviceAttribute(node, name);
}

// Decodes with the fixed device code page, where SetTextAttribute goes by the current language;
// mixing them up would garble letters outside ASCII.
void SetDeviceTextAttribute(VZelXmlNode& node, const std::string& name, const std::string& text)
{
  node.SetAttributeW(name, CodePageToWide(text, kDeviceCodePage), true);
}

void SetUtf8Attribute(VZelXmlNode& node, const std::string& name, const std::string& textUtf8)
{
  node.SetAttributeW(name, Utf8ToWide(textUtf8), true);
}

// Old points are cleared first, so a record without the element ends with an empty table and
// false.
bool LoadLinearPoints(VZelXmlNode& record, std::vector<TAinLinearPoint>& points)
{
  points.clear();
  const VZelXmlNode* transformation = record.FindPath("TypeAndLin/Transformation", false);
  if (!transformation) return false;
  ReportUnplaced(*transformation, {}, {"trans"});
  for (int i = 0; i < transformation->GetChildCount(); ++i) {
    const VZelXmlNode& child = *transformation->GetChild(i);
    if (child.GetUpperName() != "TRANS") continue;
    ReportUnplaced(child, {"orig", "fixed"}, {});
    // Tested before adding: 255 points load in full, and a 256th "trans" returns true with the
    // first 255 kept.
    if (points.size() >= size_t(AinMaxPoints)) return true;
    // An absent or unreadable attribute counts as 0, so the point keeps its place in the table.
    points.push_back({WordAttribute(child, "orig"), WordAttribute(child, "fixed")});
  }
  return false;
}

// Passing a null parent through as null lets calls be nested for a deeper path without checks
// between them.
VZelXmlNode* FindOrAddElement(VZelXmlNode* parent, const std::string& name)
{
  if (!parent) return nullptr;
  if (VZelXmlNode* found = parent->FindChild(name)) return found;
  return parent->AddChild(name);
}

} // namespace analogxml
