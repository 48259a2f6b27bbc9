#pragma once
#include "analog/AinPoolTables.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"

#include <cstdint>
#include <string>

class VZelXmlNode;

// The configuration-XML forms of the analog records' plain settings, carried in the model so the
// records load and save without any window. Each follows its setting as a dependant and holds an
// element of the document, which outlives the settings.

// Masked bits of a byte as an element text: a decimal number, or "True"/"False" for a single bit.
class VSettingByte2XmlText : public VSettingByteDependant {
public:
  enum TForm { xfNumber, xfBool };
  // A number takes every value the masked bits hold, as a read of the device does.
  VSettingByte2XmlText(VSettingByte& byte, VZelXmlNode* node, uint8_t mask, TForm form)
      : VSettingByteDependant(byte), Node(node), Mask(mask), Form(form)
  {
  }
  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }
  // A text that is no number (or no Boolean), or a number out of range, leaves the byte as it is and
  // is reported as a load problem.
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  VSettingByte& Byte() const;
  VZelXmlNode* Node;
  uint8_t Mask;
  TForm Form;
};

// A text setting as an element text (the document's UTF-8 to the 8-bit text of the current language).
class VSettingVarByteArray2XmlText : public VSettingVarByteArrayDependant {
public:
  VSettingVarByteArray2XmlText(VSettingVarByteArray& string, VZelXmlNode* node)
      : VSettingVarByteArrayDependant(string), Node(node)
  {
  }
  std::string GetValue() override;
  bool SetValue(const std::string&) override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;
  std::string XmlPlace() const override;

  // A text with a coding of its own (the SMS centre's number): what the coding refuses keeps the
  // value in force and is a load problem.
  using TCoding = std::string (*)(std::string_view text, bool& error);
  void SetCoding(TCoding coding) { Coding = coding; }

private:
  VSettingVarByteArray& String() const;
  VZelXmlNode* Node;
  TCoding Coding = nullptr;
};

// Attribute helpers of the analog tables.
namespace analogxml {
// The SMS centre's element reads as a typed centre does: cleaned, checked, refused as a load problem.
void CodeAsSmsCentre(VSettingVarByteArray& sca);
// GetText of at most the first maxBytes characters and a few more, for a field of that size: a huge
// text is decoded only as far as the field reaches. readsWhole as TextReadsWhole, for that part.
// folded (when given) gets the letters the device's code page lacks that became their plain letters.
std::string TextCut(const VZelXmlNode& node, std::size_t maxBytes, bool& readsWhole, std::u16string* folded = nullptr);
// The child of that name, made when missing; none without a parent.
VZelXmlNode* FindOrAddElement(VZelXmlNode* parent, const std::string& name);
// The attribute as a decimal number from -32768 to 65535 kept to its low 16 bits; def when absent,
// def and a load problem when no such number.
uint16_t WordAttribute(const VZelXmlNode& node, const std::string& name, uint16_t def = 0);
void SetWordAttribute(VZelXmlNode& node, const std::string& name, uint16_t value);
// A text of the current language's code page, UTF-8 in the document.
void SetTextAttribute(VZelXmlNode& node, const std::string& name, const std::string& text);
// A device text (a zone or state name) in the device's code page; a character that code page lacks
// is reported as a load problem and the name read as empty, never with a "?".
std::string DeviceTextAttribute(const VZelXmlNode& node, const std::string& name);
void SetDeviceTextAttribute(VZelXmlNode& node, const std::string& name, const std::string& text);
void SetUtf8Attribute(VZelXmlNode& node, const std::string& name, const std::string& textUtf8);
// The "trans" points under "TypeAndLin/Transformation" of a record's element; true when the file held
// more than a table can and the rest was left out.
bool LoadLinearPoints(VZelXmlNode& record, std::vector<TAinLinearPoint>& points);
} // namespace analogxml
