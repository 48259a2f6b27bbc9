#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "platform/Event.h"

#include <memory>
#include <string>
#include <vector>

class IXmlElement;
class VSettingVarByteArray;
class VSettingVarByteArrayDependant;

using TSettingVarByteArrayChangeEvent = platform::Event<void(VSettingVarByteArray& sender, const std::string& newValue)>;

// Lays out one byte string; each kind measures its own memory form.
class VSettingVarByteArray2Eep : public VEepSetting {
public:
  explicit VSettingVarByteArray2Eep(VSettingVarByteArray& setting) : Setting(setting) {}
  // The value's bytes.
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  // length bytes become the value.
  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  VSettingVarByteArray& Setting;
};

// A setting whose value is a string of bytes (device texts, phone numbers, times); owns its
// dependants and, in every kind, its layout node.
class VSettingVarByteArray : public VSetting {
public:
  explicit VSettingVarByteArray(VSetting* parent = nullptr);
  ~VSettingVarByteArray() override;

  const std::string& GetBytes() const { return Value; }
  // A plain change: raises OnChange when the bytes differ; nothing else is touched.
  bool ChangeValue(const std::string& bytes);
  // A constraint's change: during a load, a changed text of the file is a load problem of that kind.
  bool ChangeValue(const std::string& bytes, TLoadProblem::TKind why);
  // A load (image, XML, dialog): leaves the accepted state and marks for refresh, also when equal.
  void SetValue(const std::string& bytes);
  // A value read from the device's memory (an image): as SetValue, remembered as what the device holds.
  void SetReadValue(const std::string& bytes);
  // The value is still the one the last image read gave: a conversion meant for what a user types or
  // a file gives leaves it as the device holds it.
  bool HoldsReadValue() const { return HasReadValue && Value == ReadValue; }
  // A text from a file: cut to the field before any constraint works on it, so a huge text costs no
  // more than a full field. The cut, letters that became their plain letters (folded) and characters
  // that did not read (which keep the value held) are reported against where, quoting givenUtf8 (the
  // file's text; empty: text itself).
  void LoadText(const std::string& text, const std::string& where, bool readsWhole = true,
                const std::string& givenUtf8 = {}, const std::u16string& folded = {});
  // What the rules of the dependants make of a text about to be taken (typed or from a file): letters
  // a field keeps plain become their plain forms, each added once to plain; false when a character
  // has no form the field can hold (the text is refused whole, never taken without it; plain then
  // holds the characters refused).
  bool AdmitText(std::string& bytes, std::u16string& plain) const;
  // The most bytes the setting's field holds; -1 without a bound of its own.
  virtual int FieldLength() const { return -1; }
  VSettingVarByteArray2Eep* GetEep() { return Eep.get(); }
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  IXmlElement* GetXmlNode() const { return XmlNode; }
  // The path of the element the value loads from, its own or a dependant's; empty without one.
  std::string XmlPlace() const;

  int AddDependant(std::unique_ptr<VSettingVarByteArrayDependant> dependant);
  std::unique_ptr<VSettingVarByteArrayDependant> RemoveDependant(VSettingVarByteArrayDependant* dependant);
  template <class T, class... Args> T& MakeDependant(Args&&... args)
  {
    auto owned = std::make_unique<T>(*this, std::forward<Args>(args)...);
    T& ref = *owned;
    AddDependant(std::move(owned));
    return ref;
  }
  const std::vector<std::unique_ptr<VSettingVarByteArrayDependant>>& Dependants() const { return Dependants_; }

  void ChildChanged(VSetting* child, bool force) override;
  std::string getAsText(const std::string& arg, int option) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Value != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

  TSettingVarByteArrayChangeEvent OnChange;

protected:
  void SetEep(std::unique_ptr<VSettingVarByteArray2Eep> eep) { Eep = std::move(eep); }
  // Replaces the value in place: no event, no refresh mark (clock refills).
  void ReplaceValue(std::string bytes) { Value = std::move(bytes); }
  void SetInitialValue(const std::string& bytes)
  {
    Value = bytes;
    AcceptedValue = bytes;
  }

private:
  std::string Value;
  std::string AcceptedValue;
  std::string ReadValue;
  bool HasReadValue = false;
  std::vector<std::unique_ptr<VSettingVarByteArrayDependant>> Dependants_;
  IXmlElement* XmlNode = nullptr;
  std::unique_ptr<VSettingVarByteArray2Eep> Eep;
};

// Follows one byte-string setting, its parent.
class VSettingVarByteArrayDependant : public VSetting {
public:
  explicit VSettingVarByteArrayDependant(VSettingVarByteArray& string) : VSetting(&string) {}
  virtual std::string GetValue() = 0;
  virtual bool SetValue(const std::string& bytes) = 0;
  // The path of the element this dependant loads its string from; empty when it loads none.
  virtual std::string XmlPlace() const { return {}; }
  // The dependant's rule for a text about to be taken (VSettingVarByteArray::AdmitText). A refusal
  // leaves in the second argument the characters it refused.
  virtual bool Admit(std::string&, std::u16string&) const { return true; }
};

// The bytes, then one zero byte.
class VSVBA_DakString : public VSettingVarByteArray {
public:
  explicit VSVBA_DakString(VSetting* parent = nullptr);
};

class VSVBA_DakString2Eep : public VSettingVarByteArray2Eep {
public:
  using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

class TDepTransfer;

// The bytes only while a bit setting is on, then one zero byte.
class VSVBA_DakStringClearable : public VSettingVarByteArray {
public:
  VSVBA_DakStringClearable(VSetting* parent, VSettingBit& bit);
  ~VSVBA_DakStringClearable() override;
  VSettingBit& Bit() const { return Bit_; }
  // The text binding carries the XML text.
  bool LoadFromXml() override { return true; }
  bool SaveToXml() override { return true; }

private:
  friend class TDepTransfer;
  VSettingBit& Bit_;
  TDepTransfer* Transfer = nullptr;  // owned by the bit
};

class VSVBA_DakStringClearable2Eep : public VSVBA_DakString2Eep {
public:
  using VSVBA_DakString2Eep::VSVBA_DakString2Eep;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
};

// Lays the clearable string out again whenever its bit is refreshed.
class TDepTransfer : public VSettingBitDependant {
public:
  TDepTransfer(VSettingBit& bit, VSVBA_DakStringClearable& string);
  ~TDepTransfer() override;
  bool GetValue() override;
  bool SetValue(bool) override { return false; }
  void Refresh() override;

private:
  VSVBA_DakStringClearable* String;
};

// One length byte, then the bytes; at most 255 bytes are laid out.
class VSVBA_PelString : public VSettingVarByteArray {
public:
  static constexpr int MaxLength = 255;
  explicit VSVBA_PelString(VSetting* parent = nullptr);
  int FieldLength() const override { return MaxLength; }
};

class VSVBA_PelString2Eep : public VSettingVarByteArray2Eep {
public:
  using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// Items of a length byte and its bytes, ended by a zero byte that is part of the value.
class VSVBA_PelStringList : public VSettingVarByteArray {
public:
  explicit VSVBA_PelStringList(VSetting* parent = nullptr);
};

class VSVBA_PelStringList2Eep : public VSettingVarByteArray2Eep {
public:
  using VSettingVarByteArray2Eep::VSettingVarByteArray2Eep;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
};
