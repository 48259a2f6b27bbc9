/*
 * Holds byte and bit settings, each with a current and an accepted value, and moves changes
 * between them and their dependants. A dependant's change arrives through ChildChanged and alters
 * the holder's value; Refresh sends the value the other way, into each dependant before that
 * dependant refreshes. A byte also keeps an image value apart from its current one, and its layout
 * node handles one byte at a moving position. Bits hang below a byte through a dependant that
 * splits it and joins it again.
 */
#include "model/VSettingByte.h"

#include "model/VConfigByteArray.h"

#include <stdexcept>

namespace {

// Searches from the end; the last entry fills the gap (the order of the others is not kept).
template <class T> std::unique_ptr<T> TakeFromList(std::vector<std::unique_ptr<T>>& list, T* item)
{
  for (auto it = list.rbegin(); it != list.rend(); ++it) {
    if (it->get() != item) continue;
    // Taken out before the slot is overwritten, otherwise the assignment would delete the item.
    // From A, B, C, taking A leaves C, B; taking C moves an already empty pointer onto itself and
    // pops it.
    std::unique_ptr<T> taken = std::move(*it);
    *it = std::move(list.back());
    list.pop_back();
    return taken;
  }
  return nullptr;
}

// From the last to the first, each leaving the list before it goes.
template <class T> void FreeFromLast(std::vector<std::unique_ptr<T>>& list)
{
  while (!list.empty()) {
    // Popped before it is destroyed, so a destructor that reaches back to the list finds no entry
    // that is half gone.
    std::unique_ptr<T> last = std::move(list.back());
    list.pop_back();
  }
}

} // namespace

bool VSettingByte2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!measureOnly) image.setShowingByte(position, Byte.GetValue());
  ++position;
  return true;
}

int VSettingByte2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (image.HasByte(source, position)) Byte.SetImageValue(image.GetByte(source, position));
  else image.FlagFault(missing);
  return 1;
}

bool VSettingByte2Eep::Read(VConfigByteArray& image, int& position, int)
{
  const uint8_t value = image.GetShowingByte(position);
  ++position;
  Byte.LoadValue(value);
  // A byte equal to the one held is given by the image all the same, as a word is: the rules
  // between settings then treat all of an image's values alike, whatever the values held before.
  Byte.MarkGiven();
  return false;
}

// ---------------------------------------------------------------------------------------------

VSettingByte::VSettingByte(VSetting* parent) : VSetting(parent), Eep(std::make_unique<VSettingByte2Eep>(*this)) {}

VSettingByte::~VSettingByte()
{
  // Explicit because Eep is declared after Dependants_ and would otherwise be destroyed first,
  // while dependants still exist.
  FreeFromLast(Dependants_);
  Eep.reset();
}

int VSettingByte::AddDependant(std::unique_ptr<VSettingByteDependant> dependant)
{
  if (!dependant || dependant->Parent() != this)
    throw std::invalid_argument("VSettingByte::AddDependant: not a dependant of this byte");
  Dependants_.push_back(std::move(dependant));
  return int(Dependants_.size()) - 1;
}

std::unique_ptr<VSettingByteDependant> VSettingByte::RemoveDependant(VSettingByteDependant* dependant)
{
  return TakeFromList(Dependants_, dependant);
}

void VSettingByte::Replace(uint8_t value, bool force)
{
  const uint8_t old = Value;
  Value = value;
  // The handler gets Value itself by reference, already holding the new value, so what it writes
  // there stays without a second event.
  OnChange(*this, force, Value, old);
}

bool VSettingByte::SetValue(uint8_t value)
{
  ImageValue = value;
  if (value == Value) return false;
  Replace(value, false);
  return true;
}

void VSettingByte::LoadValue(uint8_t value)
{
  // Both must match to skip: with Value 5 and ImageValue 0, a load of 5 raises no OnChange but
  // still sets ImageValue, leaves the accepted state and marks for refresh.
  if (value == Value && value == ImageValue) return;
  SetValue(value);
  Accepted = false;
  MarkForRefresh();
}

void VSettingByte::MarkGiven()
{
  if (!Accepted) return;
  Accepted = false;
  MarkForRefresh();
}

void VSettingByte::ChildChanged(VSetting* child, bool force)
{
  auto* dependant = dynamic_cast<VSettingByteDependant*>(child);
  if (!dependant) return;
  const uint8_t b = dependant->GetValue();
  // Replace rather than SetValue keeps ImageValue as it was. With force, OnChange is raised even
  // for an equal value.
  if (force || b != Value) Replace(b, force);
  BaseChildChanged(force);
}

bool VSettingByte::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  // The call stands to the right of |=, so an earlier change does not keep later dependants from
  // their pass.
  for (auto& d : Dependants_)
    if (d->TakesPartInPass(pass)) changed |= d->DoPass(pass);
  return changed;
}

void VSettingByte::Refresh()
{
  for (auto& d : Dependants_) {
    d->SetValue(Value);
    d->Refresh();
  }
  VSetting::Refresh();
  Eep->MarkChanged(false);
}

bool VSettingByte::Accept()
{
  if (AcceptedValue == Value) return false;
  AcceptedValue = Value;
  return true;
}

bool VSettingByte::Revert()
{
  if (Value == AcceptedValue) return false;
  // Goes through Replace, so OnChange handlers see the step back and may alter the result.
  Replace(AcceptedValue, false);
  return true;
}

// ---------------------------------------------------------------------------------------------

VSettingBitDependant::VSettingBitDependant(VSettingBit& bit) : VSetting(&bit) {}

VSettingBit::~VSettingBit() { FreeFromLast(Dependants_); }

int VSettingBit::AddDependant(std::unique_ptr<VSettingBitDependant> dependant)
{
  if (!dependant || dependant->Parent() != this)
    throw std::invalid_argument("VSettingBit::AddDependant: not a dependant of this bit");
  Dependants_.push_back(std::move(dependant));
  return int(Dependants_.size()) - 1;
}

std::unique_ptr<VSettingBitDependant> VSettingBit::RemoveDependant(VSettingBitDependant* dependant)
{
  return TakeFromList(Dependants_, dependant);
}

bool VSettingBit::SetValue(bool value)
{
  if (value == Value) return false;
  Value = value;
  return true;
}

void VSettingBit::LoadValue(bool value)
{
  // The parent is told only of a real change, but unlike the byte's load an equal value still
  // leaves the accepted state.
  if (SetValue(value) && Parent()) Parent()->ChildChanged(this, false);
  Accepted = false;
  MarkForRefresh();
}

void VSettingBit::ChildChanged(VSetting* child, bool force)
{
  auto* dependant = dynamic_cast<VSettingBitDependant*>(child);
  if (!dependant) return;
  Value = dependant->GetValue();
  BaseChildChanged(force);
}

bool VSettingBit::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  for (auto& d : Dependants_)
    if (d->TakesPartInPass(pass)) changed |= d->DoPass(pass);
  return changed;
}

void VSettingBit::Refresh()
{
  for (auto& d : Dependants_) {
    d->SetValue(Value);
    d->Refresh();
  }
  VSetting::Refresh();
}

bool VSettingBit::Accept()
{
  if (AcceptedValue == Value) return false;
  AcceptedValue = Value;
  return true;
}

bool VSettingBit::Revert()
{
  if (Value == AcceptedValue) return false;
  Value = AcceptedValue;
  return true;
}

// ---------------------------------------------------------------------------------------------

VSettingBitByte::VSettingBitByte(VSettingByte& byte) : VSettingByteDependant(byte)
{
  for (auto& bit : Bits) bit = std::make_unique<VSettingBit>(this);
}

VSettingBitByte::~VSettingBitByte() = default;

VSettingBit* VSettingBitByte::GetBit(int index)
{
  return (index >= 0 && index < 8) ? Bits[index].get() : nullptr;
}

bool VSettingBitByte::SetValue(uint8_t value)
{
  if (value == Current) return false;
  // Only the joined byte changes here; the bits follow in Refresh.
  Current = value;
  return true;
}

void VSettingBitByte::ChildChanged(VSetting*, bool force)
{
  // Rebuilt from all eight bits, as the sender is not looked at: bits 1 and 3 on give 0x02 | 0x08
  // = 0x0A.
  uint8_t byte = 0;
  for (int i = 0; i < 8; ++i)
    if (Bits[i]->GetValue()) byte |= uint8_t(1 << i);
  Current = byte;
  BaseChildChanged(force);
}

bool VSettingBitByte::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  for (auto& bit : Bits)
    if (bit->TakesPartInPass(pass)) changed |= bit->DoPass(pass);
  return changed;
}

void VSettingBitByte::Refresh()
{
  for (int i = 0; i < 8; ++i) {
    // The bit's SetValue does not call the parent, so setting the bits one by one cannot rebuild
    // Current halfway. For 0x0A, i = 3 gives 1 and i = 2 gives 0.
    Bits[i]->SetValue((Current >> i) & 1);
    Bits[i]->Refresh();
  }
  VSetting::Refresh();
}

bool VSettingBitByte::Accept()
{
  if (AcceptedByte == Current) return false;
  AcceptedByte = Current;
  return true;
}

bool VSettingBitByte::Revert()
{
  if (Current == AcceptedByte) return false;
  Current = AcceptedByte;
  return true;
}
