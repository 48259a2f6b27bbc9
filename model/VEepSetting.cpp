/*
 * Lays out, measures and reads a tree of nodes against a byte image, with one running position
 * that the nodes move past their own bytes. Writing relies on two passes: with measureOnly set the
 * addresses settle and no byte is stored, then the real pass stores them, so an address word may
 * stand before the group it points to. Reading measures and reads child by child, because a later
 * length can depend on a value just taken in. Changes climb through the parents by way of
 * LayoutChanged and SizeChanged_.
 */
#include "model/VEepSetting.h"

#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"

#include <algorithm>

VEepSetting::~VEepSetting()
{
  // Parent and child may be destroyed in either order: a dying group clears Parent_ in its
  // children, so this never reaches a group that is gone.
  if (Parent_) Parent_->Forget(this);
}

void VEepSetting::MarkChanged(bool changed)
{
  LayoutChanged = LayoutChanged || changed;
  VEepSettingGroup* p = Parent_;
  if (p && (!p->SizeChanged_ || (changed && !p->LayoutChanged))) {
    // Climbing sets SizeChanged_ on the parents only, never on the node where the change began.
    p->SizeChanged_ = true;
    p->MarkChanged(changed);
  }
}

std::string VEepSetting::TranslateText(const std::string& key, const std::string& def, const std::string& section)
{
  return modelsvc::SuffixedText(section.empty() ? "EEPROM" : section, key, def);
}

// ---------------------------------------------------------------------------------------------

VEepSettingGroup::VEepSettingGroup(std::string name) : Name_(std::move(name)) {}

VEepSettingGroup::~VEepSettingGroup()
{
  for (VEepSetting* child : Children_) child->Parent_ = nullptr;
}

void VEepSettingGroup::Forget(VEepSetting* node)
{
  Children_.erase(std::remove(Children_.begin(), Children_.end(), node), Children_.end());
  MarkChanged(true);
}

bool VEepSettingGroup::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!Enabled) return true;
  // Cleared before the children run, so that a change one of them reports during its own Write is
  // still marked here afterwards.
  LayoutChanged = false;
  for (VEepSetting* child : Children_)
    if (!child->Write(image, position, measureOnly)) return false;
  return true;
}

int VEepSettingGroup::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  int sum = 0;
  // A child placed by an address behind the running position can give a negative length; counted
  // as 0, it does not shift the siblings after it.
  for (VEepSetting* child : Children_) sum += std::max(0, child->Measure(image, position + sum, source, missing));
  return sum;
}

bool VEepSettingGroup::Read(VConfigByteArray& image, int& position, int)
{
  bool error = false;
  for (VEepSetting* child : Children_) {
    bool missing = false;
    // Measured just before its own Read and not all in advance: an address word read a step
    // earlier decides where a later group lies. If bytes are missing, the child is not read at
    // all.
    const int length = child->Measure(image, position, eeSourceShowing, missing);
    error = missing || child->Read(image, position, length);
    if (error) {
      image.FlagFault(error);
      break;
    }
  }
  MarkChanged(true);
  return error;
}

void VEepSettingGroup::addSubSetting(VEepSetting* node)
{
  MarkChanged(true);
  // MarkChanged tells only the parents about the size, so the group's own flag is set here.
  SizeChanged_ = true;
  // A node has one Parent_, so it can sit in one group only. It leaves the old list before it is
  // appended; adding it again to the same group moves it to the end instead of listing it twice.
  if (node->Parent_) {
    modelsvc::ErrorBox("VEepSettingGroup.addSubSetting: to je divny, pridavat ho do dvou, ne?");
    node->Parent_->Children_.erase(
        std::remove(node->Parent_->Children_.begin(), node->Parent_->Children_.end(), node),
        node->Parent_->Children_.end());
  }
  Children_.push_back(node);
  node->Parent_ = this;
}

void VEepSettingGroup::Invalidate()
{
  // Marks this group alone; its parents are not told.
  LayoutChanged = true;
  SizeChanged_ = true;
}

bool VEepSettingGroup::ConsumeSizeChanged()
{
  // Clearing the flag lets the next MarkChanged(false) from a child climb through this group
  // again; while it is set, such a change stops here.
  SizeChanged_ = false;
  return false;
}

// ---------------------------------------------------------------------------------------------

bool VESFixedByte::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!measureOnly) image.setShowingByte(position, Value);
  ++position;
  return true;
}

int VESFixedByte::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (!image.HasByte(source, position)) image.FlagFault(missing);
  return 1;
}

bool VESFixedByte::Read(VConfigByteArray& image, int& position, int)
{
  // A differing value is an error that stops the parent's Read, not a mere warning.
  const bool error = image.GetShowingByte(position) != Value;
  ++position;
  return error;
}

bool VESFixedByteWA::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!measureOnly) {
    image.setShowingByte(position, Value);
    // This call is what sets the class apart from VESFixedByte when writing; a measuring pass
    // leaves the mirror as it is.
    image.ForgetMirrorByte(position);
  }
  ++position;
  return true;
}

bool VESFixedByteWA::Read(VConfigByteArray&, int& position, int)
{
  ++position;
  return false;
}

bool VESReserved::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (measureOnly) {
    position += Count;
    return true;
  }
  for (int i = 0; i < Count; ++i, ++position)
    if (!(image.GetByteStatus(position) & eeStNeedsWrite)) image.setShowingByte(position, 0);
  return true;
}

// The image is not asked, so absent bytes in a reserved run are no fault.
int VESReserved::Measure(VConfigByteArray&, int, int, bool&) { return Count; }

bool VESReserved::Read(VConfigByteArray&, int& position, int)
{
  position += Count;
  return false;
}

bool VESAddr::setClientAddress(int newAddress, bool force)
{
  const bool wasSet = IsSet(Address);
  const bool nowSet = IsSet(newAddress);
  // With 300 held, an unforced 300 passes, while an unforced 304 shows the box and 300 stays. The
  // result compares only set with not set: going from NotSet to 300 gives true, from 300 to 304
  // false. Zero counts as not set.
  if (force || newAddress == Address) {
    Address = newAddress;
  } else {
    modelsvc::ErrorBox("VSettingAddr.setClientAddress: adresa se v druhem pruchodu lisi, " +
                       std::to_string(Address) + "<-" + std::to_string(newAddress));
  }
  return wasSet != nowSet;
}

bool VESAddrWordLH::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (!measureOnly) {
    image.setShowingByte(position, uint8_t(Address & 0xFF));
    image.setShowingByte(position + 1, uint8_t((Address >> 8) & 0xFF));
  }
  position += 2;
  LayoutChanged = false;
  return true;
}

int VESAddrWordLH::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (image.HasByte(source, position) && image.HasByte(source, position + 1)) {
    // Measuring also loads the address, from whichever source was asked for, since the group
    // placed by this word is measured later and needs it. Bytes 0x34 and 0x12 give 0x1234. An
    // incomplete word leaves the previous address in place.
    Address = image.GetByte(source, position) + 256 * image.GetByte(source, position + 1);
    At = position;
  } else {
    image.FlagFault(missing);
  }
  return 2;
}

bool VESAddrWordLH::Read(VConfigByteArray& image, int& position, int)
{
  Address = image.GetShowingByte(position) + 256 * image.GetShowingByte(position + 1);
  At = position;
  position += 2;
  // The value may differ but the word keeps its two bytes, hence false.
  MarkChanged(false);
  return false;
}

bool VESUsedLength2::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // Store is virtual, so the subclass changes the byte order alone: 0x0123 is laid out as 01 23
  // here and as 23 01 in VESUsedLength2LH.
  if (!measureOnly) Store(image, position, uint16_t(image.GetUsedLength()));
  position += 2;
  LayoutChanged = false;
  return true;
}

void VESUsedLength2::Store(VConfigByteArray& image, int position, uint16_t value)
{
  image.setShowingByte(position, uint8_t(value >> 8));
  image.setShowingByte(position + 1, uint8_t(value));
}

void VESUsedLength2LH::Store(VConfigByteArray& image, int position, uint16_t value)
{
  image.setShowingByte(position, uint8_t(value));
  image.setShowingByte(position + 1, uint8_t(value >> 8));
}

int VESUsedLength2::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (!(image.HasByte(source, position) && image.HasByte(source, position + 1))) image.FlagFault(missing);
  return 2;
}

bool VESUsedLength2::Read(VConfigByteArray&, int& position, int length)
{
  // The stored length is stepped over, not compared with the used length of the image.
  position += length;
  return false;
}
