/*
 * Keeps settings whose value is a string of bytes and lays them out in a memory image in several
 * forms: ended by a zero byte, present only while a bit is on, led by a length byte, or as a list
 * of such items. A value comes from an image, from XML text or from a dependant, and goes out to
 * the dependants on Refresh. XML text first passes the dependants' rules and the size limits; a
 * refused one leaves the value held. Each form's constructor installs the layout node that matches
 * it.
 */
#include "model/VSettingVarByteArray.h"

#include "platform/CodePage.h"
#include "foundation/Utf8Text.h"
#include "model/VConfigByteArray.h"
#include "model/XmlElement.h"

#include <algorithm>
#include <stdexcept>

bool VSettingVarByteArray2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  const std::string& bytes = Setting.GetBytes();
  if (!measureOnly)
    for (size_t i = 0; i < bytes.size(); ++i) image.setShowingByte(position + int(i), uint8_t(bytes[i]));
  position += int(bytes.size());
  return true;
}

bool VSettingVarByteArray2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  std::string bytes;
  for (int i = 0; i < length; ++i) bytes += char(image.GetShowingByte(position + i));
  // A negative length reads nothing and must not move the position backwards.
  position += std::max(length, 0);
  Setting.SetReadValue(bytes);
  return false;
}

// ---------------------------------------------------------------------------------------------

VSettingVarByteArray::VSettingVarByteArray(VSetting* parent) : VSetting(parent) {}

VSettingVarByteArray::~VSettingVarByteArray()
{
  while (!Dependants_.empty()) {
    std::unique_ptr<VSettingVarByteArrayDependant> last = std::move(Dependants_.back());
    Dependants_.pop_back();
  }
  Eep.reset();
}

bool VSettingVarByteArray::ChangeValue(const std::string& bytes)
{
  if (bytes == Value) return false;
  Value = bytes;
  OnChange(*this, Value);
  return true;
}

bool VSettingVarByteArray::ChangeValue(const std::string& bytes, TLoadProblem::TKind why)
{
  if (bytes == Value) return false;
  // A text that came from no element is the module's own; only a file's text is reported.
  const std::string place = XmlPlace();
  // Reported before the change, while Value is still the text to quote.
  if (!place.empty())
    ReportLoadProblem(why, place, WideToUtf8(CodePageToWide(Value, kDeviceCodePage)));
  return ChangeValue(bytes);
}

std::string VSettingVarByteArray::XmlPlace() const
{
  if (XmlNode) return XmlNode->Path();
  for (const auto& d : Dependants_) {
    std::string place = d->XmlPlace();
    if (!place.empty()) return place;
  }
  return {};
}

void VSettingVarByteArray::SetValue(const std::string& bytes)
{
  // Cleared before the change, so an OnChange handler asking HoldsReadValue() gets false.
  HasReadValue = false;
  ChangeValue(bytes);
  Accepted = false;
  MarkForRefresh();
}

void VSettingVarByteArray::SetReadValue(const std::string& bytes)
{
  SetValue(bytes);
  // Set after SetValue, which clears the flag. The bytes read are kept, not Value, so when a
  // handler has altered the value HoldsReadValue() is false.
  ReadValue = bytes;
  HasReadValue = true;
}

int VSettingVarByteArray::AddDependant(std::unique_ptr<VSettingVarByteArrayDependant> dependant)
{
  if (!dependant || dependant->Parent() != this)
    throw std::invalid_argument("VSettingVarByteArray::AddDependant: not a dependant of this string");
  Dependants_.push_back(std::move(dependant));
  return int(Dependants_.size()) - 1;
}

std::unique_ptr<VSettingVarByteArrayDependant>
VSettingVarByteArray::RemoveDependant(VSettingVarByteArrayDependant* dependant)
{
  for (auto it = Dependants_.rbegin(); it != Dependants_.rend(); ++it) {
    if (it->get() != dependant) continue;
    std::unique_ptr<VSettingVarByteArrayDependant> taken = std::move(*it);
    *it = std::move(Dependants_.back());
    Dependants_.pop_back();
    return taken;
  }
  return nullptr;
}

void VSettingVarByteArray::ChildChanged(VSetting* child, bool force)
{
  auto* dependant = dynamic_cast<VSettingVarByteArrayDependant*>(child);
  if (!dependant) return;
  std::string bytes = dependant->GetValue();
  // HasReadValue stays as it is: HoldsReadValue() compares the bytes, so going back to the text
  // read makes it true again.
  if (force || bytes != Value) {
    Value = std::move(bytes);
    OnChange(*this, Value);
  }
  BaseChildChanged(force);
}

std::string VSettingVarByteArray::getAsText(const std::string&, int) { return Value; }

bool VSettingVarByteArray::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  for (auto& d : Dependants_)
    if (d->TakesPartInPass(pass)) changed |= d->DoPass(pass);
  return changed;
}

void VSettingVarByteArray::Refresh()
{
  for (auto& d : Dependants_) {
    d->SetValue(Value);
    d->Refresh();
  }
  VSetting::Refresh();
  if (Eep) Eep->MarkChanged(true);
}

bool VSettingVarByteArray::Accept()
{
  if (AcceptedValue == Value) return false;
  AcceptedValue = Value;
  return true;
}

bool VSettingVarByteArray::Revert()
{
  if (Value == AcceptedValue) return false;
  Value = AcceptedValue;
  OnChange(*this, Value);
  return true;
}

bool VSettingVarByteArray::AdmitText(std::string& bytes, std::u16string& plain) const
{
  // The rules run in list order, each on the bytes the one before left. Letters "ab" from one and
  // "bc" from the next give plain "abc".
  for (const auto& d : Dependants_) {
    std::u16string letters;
    if (!d->Admit(bytes, letters)) {
      // Replaces the letters gathered so far, so plain names only the refused characters. The
      // bytes may by then be partly changed, and the caller must not take them.
      plain = std::move(letters);
      return false;
    }
    for (char16_t ch : letters)
      if (plain.find(ch) == std::u16string::npos) plain += ch;
  }
  return true;
}

void VSettingVarByteArray::LoadText(const std::string& text, const std::string& where, bool readsWhole,
                                    const std::string& givenUtf8, const std::u16string& folded)
{
  // Characters that do not read, or that the device's code page lacks, are reported: an unattended
  // write ends before anything is written, the window lists them.
  const std::string given = givenUtf8.empty() ? WideToUtf8(CodePageToWide(text, kDeviceCodePage)) : givenUtf8;
  // A character the field cannot hold refuses the text whole, as a typed one is: the value held stays.
  std::string admitted = text;
  std::u16string plain;
  if (!readsWhole) {
    ReportLoadProblem(TLoadProblem::lpValue, where, given);
    return;
  }
  if (!AdmitText(admitted, plain)) {
    ReportRefusedText(where, given, plain);
    return;
  }
  ReportFoldedLetters(where, given, folded);
  ReportFoldedLetters(where, given, plain, true);
  const int field = FieldLength();
  // A text of no field of its own that no device's memory could hold is refused where it stands,
  // rather than by the layout later, which could not say which text it was.
  if (field < 0 && admitted.size() > size_t(VConfigByteArray::LargestMemorySize)) {
    ReportLoadProblem(TLoadProblem::lpTooLong, where, given);
    return;
  }
  // Measured in bytes after AdmitText, which may have changed the length. With a field of 255, a
  // text of 300 bytes is reported as lpCut and its first 255 are taken.
  if (field >= 0 && admitted.size() > size_t(field)) {
    ReportLoadProblem(TLoadProblem::lpCut, where, given);
    SetValue(admitted.substr(0, size_t(field)));
    return;
  }
  SetValue(admitted);
}

bool VSettingVarByteArray::LoadFromXml()
{
  // A refused text is told through the load problems; the result stays true, as it does without an
  // element.
  if (XmlNode)
    LoadText(XmlNode->GetText(), XmlNode->Path(), XmlNode->TextReadsWhole(), XmlNode->GetTextUtf8(),
             XmlNode->FoldedLetters());
  return true;
}

bool VSettingVarByteArray::SaveToXml()
{
  if (XmlNode) XmlNode->SetText(getAsText(std::string(), 0));
  return true;
}

// ---------------------------------------------------------------------------------------------

VSVBA_DakString::VSVBA_DakString(VSetting* parent) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_DakString2Eep>(*this));
}

bool VSVBA_DakString2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // The value "AB" at position 10 fills 10 and 11, the zero goes to 12 and position ends at 13.
  VSettingVarByteArray2Eep::Write(image, position, measureOnly);
  if (!measureOnly) image.setShowingByte(position, 0);
  ++position;
  return true;
}

int VSVBA_DakString2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  int count = 0;
  for (int p = position;; ++p) {
    if (!image.HasByte(source, p)) {
      // With missing already set on entry and nothing at the first position, the size is that of
      // an empty string, its zero byte.
      if (missing && count == 0) return 1;
      image.FlagFault(missing);
      return count;
    }
    ++count;
    // The zero is counted: A, B, 0 measures 3. As the first zero ends the string, a value with a
    // zero inside would not read back whole.
    if (image.GetByte(source, p) == 0) return count;
  }
}

bool VSVBA_DakString2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  // length includes the zero, so 3 reads two bytes and the step after it passes the zero.
  VSettingVarByteArray2Eep::Read(image, position, std::max(length - 1, 0));
  ++position;
  return false;
}

// ---------------------------------------------------------------------------------------------

VSVBA_DakStringClearable::VSVBA_DakStringClearable(VSetting* parent, VSettingBit& bit)
    : VSettingVarByteArray(parent), Bit_(bit)
{
  SetEep(std::make_unique<VSVBA_DakStringClearable2Eep>(*this));
  Transfer = &bit.MakeDependant<TDepTransfer>(*this);
}

VSVBA_DakStringClearable::~VSVBA_DakStringClearable()
{
  // Null when the bit has already freed its dependants, and Bit_ must then not be used. Otherwise
  // the returned owner is dropped at once, which destroys the transfer while this object still
  // exists for it to clear Transfer.
  if (Transfer) Bit_.RemoveDependant(Transfer);
}

bool VSVBA_DakStringClearable2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // The bytes are written as part of the condition. With "AB" the size is 3 while the bit is on
  // and 1 while it is off. The cast relies on this node serving only a VSVBA_DakStringClearable.
  if (static_cast<VSVBA_DakStringClearable&>(Setting).Bit().GetValue() &&
      !VSettingVarByteArray2Eep::Write(image, position, measureOnly))
    return false;
  if (!measureOnly) image.setShowingByte(position, 0);
  ++position;
  return true;
}

int VSVBA_DakStringClearable2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  // Goes by the image alone and not by the bit, and flags a missing first byte even when missing
  // is already set.
  int count = 0;
  for (int p = position;; ++p) {
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      return count;
    }
    ++count;
    if (image.GetByte(source, p) == 0) return count;
  }
}

TDepTransfer::TDepTransfer(VSettingBit& bit, VSVBA_DakStringClearable& string)
    : VSettingBitDependant(bit), String(&string)
{
}

TDepTransfer::~TDepTransfer()
{
  if (String) String->Transfer = nullptr;
}

bool TDepTransfer::GetValue() { return static_cast<VSettingBit*>(Parent())->GetValue(); }

void TDepTransfer::Refresh()
{
  // Needed because the bit decides how many bytes the string takes, although the string's own
  // value has not changed.
  if (String && String->GetEep()) String->GetEep()->MarkChanged(true);
}

// ---------------------------------------------------------------------------------------------

VSVBA_PelString::VSVBA_PelString(VSetting* parent) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_PelString2Eep>(*this));
}

bool VSVBA_PelString2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // The length byte cannot say more than 255; a longer value is cut rather than wrapped.
  const std::string& bytes = Setting.GetBytes();
  const int length = std::min<int>(int(bytes.size()), VSVBA_PelString::MaxLength);
  if (!measureOnly) {
    image.setShowingByte(position, uint8_t(length));
    for (int i = 0; i < length; ++i) image.setShowingByte(position + 1 + i, uint8_t(bytes[i]));
  }
  position += 1 + length;
  return true;
}

int VSVBA_PelString2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (!image.HasByte(source, position)) {
    image.FlagFault(missing);
    return 0;
  }
  const int length = image.GetByte(source, position);
  // Only the last byte is looked up, at position + length. A length byte of 3 gives size 4; one of
  // 0 looks up the length byte itself and gives 1.
  if (image.HasByte(source, position + length)) return length + 1;
  image.FlagFault(missing);
  return length;
}

bool VSVBA_PelString2Eep::Read(VConfigByteArray& image, int& position, int length)
{
  // The stored length byte is passed over unread, as length already covers it: a size of 4 reads
  // three bytes.
  ++position;
  return VSettingVarByteArray2Eep::Read(image, position, std::max(length - 1, 0));
}

// ---------------------------------------------------------------------------------------------

VSVBA_PelStringList::VSVBA_PelStringList(VSetting* parent) : VSettingVarByteArray(parent)
{
  SetEep(std::make_unique<VSVBA_PelStringList2Eep>(*this));
  // An empty list is a lone end byte. It must be in the value because the inherited Write adds
  // none, and being the accepted value too it does not count as a change.
  SetInitialValue(std::string(1, '\0'));
}

int VSVBA_PelStringList2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  int count = 0;
  int p = position;
  for (;;) {
    if (!image.HasByte(source, p)) {
      image.FlagFault(missing);
      return count;
    }
    const int length = image.GetByte(source, p);
    ++count;
    ++p;
    if (length == 0) return count;
    // p and count move together, so a gap inside an item returns the bytes found before it. The
    // bytes 2, A, B, 1, C, 0 measure 6.
    for (int i = 0; i < length; ++i, ++p, ++count) {
      if (!image.HasByte(source, p)) {
        image.FlagFault(missing);
        return count;
      }
    }
  }
}
