/*
 * Keeps one 16-bit setting with its current and accepted values, its dependants and its two-byte
 * place in an image. A load through SetValue leaves the accepted state and marks for refresh, and
 * Refresh hands the value down to the dependants. ChildChanged brings a dependant's value back up,
 * while passes run on the word first and then on its dependants.
 */
#include "model/VSettingWord.h"

#include "model/VConfigByteArray.h"

#include <stdexcept>

bool VSettingWord2Eep::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!measureOnly) {
    image.setShowingByte(position, uint8_t(Word.GetValue()));
    image.setShowingByte(position + 1, uint8_t(Word.GetValue() >> 8));
  }
  // The position also moves when only measuring, so a dry run yields the same length as a real
  // write.
  position += 2;
  return true;
}

int VSettingWord2Eep::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (!(image.HasByte(source, position) && image.HasByte(source, position + 1)))
    image.FlagFault(missing);
  return 2;
}

bool VSettingWord2Eep::Read(VConfigByteArray& image, int& position, int)
{
  // Bytes 0x34, 0x12 give 0x1234.
  const uint16_t value = uint16_t(image.GetShowingByte(position) + 256 * image.GetShowingByte(position + 1));
  position += 2;
  Word.SetValue(value);
  return false;
}

VSettingWordDependant::VSettingWordDependant(VSettingWord& word) : VSetting(&word) {}

VSettingWord::VSettingWord(VSetting* parent) : VSetting(parent), Eep(std::make_unique<VSettingWord2Eep>(*this)) {}

VSettingWord::~VSettingWord()
{
  while (!Dependants_.empty()) {
    // Taken out of the vector first, so a dependant is no longer listed while its destructor runs.
    std::unique_ptr<VSettingWordDependant> last = std::move(Dependants_.back());
    Dependants_.pop_back();
  }
  Eep.reset();
}

bool VSettingWord::ChangeValue(uint16_t value)
{
  if (value == Value) return false;
  Value = value;
  return true;
}

void VSettingWord::SetValue(uint16_t value)
{
  ChangeValue(value);
  Accepted = false;
  MarkForRefresh();
}

int VSettingWord::AddDependant(std::unique_ptr<VSettingWordDependant> dependant)
{
  if (!dependant || dependant->Parent() != this)
    throw std::invalid_argument("VSettingWord::AddDependant: not a dependant of this word");
  Dependants_.push_back(std::move(dependant));
  return int(Dependants_.size()) - 1;
}

std::unique_ptr<VSettingWordDependant> VSettingWord::RemoveDependant(VSettingWordDependant* dependant)
{
  for (auto it = Dependants_.rbegin(); it != Dependants_.rend(); ++it) {
    if (it->get() != dependant) continue;
    // The last dependant fills the gap, so removal can change the order in which the others are
    // passed and refreshed.
    std::unique_ptr<VSettingWordDependant> taken = std::move(*it);
    *it = std::move(Dependants_.back());
    Dependants_.pop_back();
    return taken;
  }
  return nullptr;
}

void VSettingWord::ChildChanged(VSetting* child, bool force)
{
  auto* dependant = dynamic_cast<VSettingWordDependant*>(child);
  if (!dependant) return;
  // Written directly, not through SetValue, which would end the accepted state.
  Value = dependant->GetValue();
  BaseChildChanged(force);
}

bool VSettingWord::DoPass(int pass)
{
  bool changed = DoOwnPass(pass);
  for (auto& d : Dependants_)
    if (d->TakesPartInPass(pass)) changed |= d->DoPass(pass);
  return changed;
}

void VSettingWord::Refresh()
{
  for (auto& d : Dependants_) {
    d->SetValue(Value);
    d->Refresh();
  }
  VSetting::Refresh();
  Eep->MarkChanged(false);
}

bool VSettingWord::Accept()
{
  if (AcceptedValue == Value) return false;
  AcceptedValue = Value;
  return true;
}

bool VSettingWord::Revert()
{
  if (Value == AcceptedValue) return false;
  Value = AcceptedValue;
  return true;
}
