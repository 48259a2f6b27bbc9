/*
 * Keeps two byte images of one device's memory in four vectors of equal length: the mirror of what
 * was read, the showing image of what the settings lay out, and a tag for each byte of both.
 * Received bytes enter through SetMirrorByte and laid-out bytes through setShowingByte;
 * GetByteStatus compares the two sides to tell what still needs reading or writing. ImageLength is
 * the size of the vectors, UsedLength the laid-out part and MemorySize the device's own size, and
 * the three move independently. The showing tags must be cleared before a layout is written again,
 * because storing into a valid byte is reported.
 */
#include "model/VConfigByteArray.h"

#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"

#include <algorithm>
#include <stdexcept>

uint32_t VConfigByteArray_EEPROMid_::TypeCode() const
{
  // Low byte first: {0x12, 0x34, 0x56} gives 0x563412.
  return uint32_t(DeviceType[0]) | uint32_t(DeviceType[1]) << 8 | uint32_t(DeviceType[2]) << 16;
}

void VConfigByteArray_EEPROMid_::SetTypeCode(uint32_t typeCode)
{
  DeviceType = {uint8_t(typeCode), uint8_t(typeCode >> 8), uint8_t(typeCode >> 16)};
}

uint8_t VConfigByteArray_EEPROMid_::setSize(int size)
{
  if (size == 0) return 255;
  // The factor 3 in 96 keeps the two series apart, so no size has two codes: 2048 = 128 << 4 gives
  // 4, 3072 = 96 << 5 gives 21.
  for (int k = 0; k <= 9; ++k)
    if (size == 128 << k) return uint8_t(k);
  for (int k = 0; k <= 11; ++k)
    if (size == 96 << k) return uint8_t(16 + k);
  modelsvc::ErrorBox("VConfigByteArray.EEPROMid.setSize: bad size");
  return 0;
}

// ---------------------------------------------------------------------------------------------

VConfigByteArray::VConfigByteArray()
    : Identity_(std::make_unique<VConfigByteArray_EEPROMid_>()),
      Root_(std::make_unique<VEepSettingGroup>("topest settings"))
{
}

VConfigByteArray::~VConfigByteArray() = default;

void VConfigByteArray::SetMemorySize(int size)
{
  MemorySize = size;
  Root_->Invalidate();
}

bool VConfigByteArray::SetUsedLength(int length)
{
  // Not checked against the image length, so readers such as GetShowingByte and ShowingComplete
  // test both.
  UsedLength = length;
  return true;
}

void VConfigByteArray::SetLength(int length)
{
  if (length == ImageLength || length < 0) return;
  if (length > MaxImageLength) throw std::length_error("VConfigByteArray::SetLength: image too long");
  // New bytes are 255 and invalid until stored; shrinking drops the tail of both images but leaves
  // UsedLength alone.
  Mirror.resize(length, 255);
  Showing.resize(length, 255);
  MirrorTags.resize(length, eeTagInvalid);
  ShowingTags.resize(length, eeTagInvalid);
  ImageLength = length;
}

void VConfigByteArray::Grow()
{
  if (ImageLength < 64) {
    SetLength(128);
    return;
  }
  // Takes the largest power of two below four times the length, which at least doubles it: 100
  // gives limit 399 and size 256, 128 gives 511 and 256.
  const int64_t limit = 4 * int64_t(ImageLength) - 1;
  int64_t size = 1;
  while (size * 2 <= limit) size *= 2;
  SetLength(int(std::min<int64_t>(size, MaxImageLength)));
}

void VConfigByteArray::GrowToFit(int address)
{
  // Grow stops at MaxImageLength, so without this check the loop below would never end.
  if (address >= MaxImageLength) throw std::out_of_range("VConfigByteArray: address beyond any memory");
  while (address >= ImageLength) Grow();
}

void VConfigByteArray::SetMirrorByte(int address, uint8_t value, int kind)
{
  if (address < 0) return;
  if (address >= MaxImageLength) {
    DebugNote("VConfigByteArray.SetMirrorByte: address beyond any memory");
    return;
  }
  GrowToFit(address);
  // References are taken only after growing, since a resize may move the vectors.
  uint8_t& byte = Mirror[address];
  EETags& tag = MirrorTags[address];
  if (kind == mkConfirmed || !modelsvc::ReadCheckingOn()) {
    byte = value;
    tag = eeTagValid;
    return;
  }
  // Two equal reads make a byte valid: 0x41 is stored as read once, a second 0x41 confirms it, and
  // a later 0x42 replaces it and must be confirmed anew.
  switch (tag) {
  case eeTagInvalid:
    byte = value;
    tag = eeTagReadOnce;
    break;
  case eeTagReadOnce:
    // mkReadNoConfirm stores the value but never lifts a byte from read once to valid.
    if (value == byte && kind != mkReadNoConfirm) tag = eeTagValid;
    else byte = value;
    break;
  case eeTagValid:
    if (value != byte) {
      byte = value;
      tag = eeTagReadOnce;
    }
    break;
  }
}

uint8_t VConfigByteArray::GetMirrorByte(int address) const
{
  // An unknown mirror byte reads as 0, an unknown showing byte as 255; only the tag tells it from
  // real data.
  if (address < 0 || address >= ImageLength || MirrorTags[address] == eeTagInvalid) return 0;
  return Mirror[address];
}

void VConfigByteArray::ForgetMirrorByte(int address)
{
  // Only the tag goes; if the showing byte is valid, GetByteStatus then asks for a write.
  if (address >= 0 && address < UsedLength && address < ImageLength) MirrorTags[address] = eeTagInvalid;
}

void VConfigByteArray::ClearMirrorTags() { std::fill(MirrorTags.begin(), MirrorTags.end(), eeTagInvalid); }

EETags VConfigByteArray::GetMirrorTag(int address) const
{
  return (address < 0 || address >= ImageLength) ? eeTagInvalid : MirrorTags[address];
}

void VConfigByteArray::setShowingByte(int address, uint8_t value)
{
  if (address < 0) return;
  GrowToFit(address);
  if (address >= UsedLength) UsedLength = address + 1;
  // The new value is stored even after the report.
  if (ShowingTags[address] == eeTagValid) modelsvc::ErrorBox("VConfigByteArray.setShowingByte: uz je valid");
  Showing[address] = value;
  ShowingTags[address] = eeTagValid;
}

uint8_t VConfigByteArray::GetShowingByte(int address) const
{
  if (address < 0 || address >= UsedLength || address >= ImageLength || ShowingTags[address] == eeTagInvalid)
    return 255;
  return Showing[address];
}

uint8_t VConfigByteArray::GetByte(int source, int address) const
{
  return source == eeSourceMirror ? GetMirrorByte(address) : GetShowingByte(address);
}

TEEByteStatus VConfigByteArray::GetByteStatus(int address) const
{
  if (address < 0) return 0;
  if (address >= ImageLength) return eeStInMemory | eeStNeedsRead;
  const EETags m = MirrorTags[address];
  const EETags s = ShowingTags[address];
  const bool equal = Mirror[address] == Showing[address];
  TEEByteStatus st = 0;
  if (m == eeTagReadOnce) st |= eeStMirrorReadOnce;
  if (m == eeTagValid) st |= eeStMirrorValid;
  if (s == eeTagValid) st |= eeStShowingValid;
  if (InMemory(address)) {
    st |= eeStInMemory;
    if (s == eeTagValid) st |= eeStInMemoryShowing;
    // With a valid showing byte 0x10, a mirror 0x10 read once is read again to confirm it, while a
    // mirror 0x20 goes straight to a write. A valid, equal mirror needs neither.
    if ((s == eeTagInvalid && m != eeTagValid) || (s == eeTagValid && m == eeTagReadOnce && equal))
      st |= eeStNeedsRead;
    if (s == eeTagValid && (m == eeTagInvalid || !equal)) st |= eeStNeedsWrite;
  }
  return st;
}

void VConfigByteArray::ClearShowingTags() { std::fill(ShowingTags.begin(), ShowingTags.end(), eeTagInvalid); }

EETags VConfigByteArray::GetShowingTag(int address) const
{
  return (address < 0 || address >= ImageLength) ? eeTagInvalid : ShowingTags[address];
}

void VConfigByteArray::SetDeviceIdentity(uint32_t typeCode, const std::string& optionText, int major, int minor)
{
  Identity_->SetTypeCode(typeCode & 0xFFFFFF);
  Identity_->OptionText = optionText;
  Identity_->MajorVersion = uint8_t(major);
  Identity_->MinorVersion = uint8_t(minor);
  const ModelServices& svc = GetModelServices();
  if (!svc.mainWindow) return;
  // Major version in the high byte: 2 and 5 give 0x0205.
  const uint16_t version = uint16_t((major & 0xFF) << 8 | (minor & 0xFF));
  const std::string name = svc.controller ? svc.controller->DeviceName(typeCode, optionText, version)
                                          : DeviceTypeText(typeCode);
  svc.mainWindow->ShowDeviceIdentity(name, DeviceVersionText(major & 0xFF, minor & 0xFF));
}

VConfigByteArray::Contents VConfigByteArray::Keep() const
{
  // A field added to Contents must be copied both here and in PutBack, or a restored configuration
  // keeps the failed load's value.
  Contents c;
  c.imageLength = ImageLength;
  c.memorySize = MemorySize;
  c.usedLength = UsedLength;
  c.mirror = Mirror;
  c.showing = Showing;
  c.mirrorTags = MirrorTags;
  c.showingTags = ShowingTags;
  c.identity = *Identity_;
  c.headerLength = HeaderLength;
  c.defaultMemorySize = DefaultMemorySize;
  c.newLayout = NewLayout;
  c.layoutOption1 = LayoutOption1;
  c.layoutOption2 = LayoutOption2;
  c.optionsByte = OptionsByte;
  return c;
}

void VConfigByteArray::PutBack(const Contents& c)
{
  ImageLength = c.imageLength;
  MemorySize = c.memorySize;
  UsedLength = c.usedLength;
  Mirror = c.mirror;
  Showing = c.showing;
  MirrorTags = c.mirrorTags;
  ShowingTags = c.showingTags;
  *Identity_ = c.identity;
  HeaderLength = c.headerLength;
  DefaultMemorySize = c.defaultMemorySize;
  NewLayout = c.newLayout;
  LayoutOption1 = c.layoutOption1;
  LayoutOption2 = c.layoutOption2;
  OptionsByte = c.optionsByte;
  // The layout tree is not part of Contents, so it is invalidated once the image under it has been
  // replaced.
  Root_->Invalidate();
}

bool VConfigByteArray::ShowingComplete() const
{
  // Keeps the range below inside the vector, and makes an empty image incomplete, where all_of
  // alone would give true.
  if (UsedLength <= 0 || UsedLength > ImageLength) return false;
  return std::all_of(ShowingTags.begin(), ShowingTags.begin() + UsedLength,
                     [](EETags t) { return t == eeTagValid; });
}
