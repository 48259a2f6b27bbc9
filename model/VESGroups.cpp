/*
 * Group nodes that put check bytes or address words around the plain child list of
 * VEepSettingGroup. Their overrides call the base Write, Measure or Read for the children and do
 * their own work before and after it. For the addressed groups the order counts: a measuring Write
 * records the start address and the real Write must arrive at the same one, and in an existing
 * image the address word has to be measured or read before the group it places. A wrong checksum
 * only raises ChecksumWarning, while a group out of its place is a read error.
 */
#include "model/VESGroups.h"

#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"

#include <algorithm>
#include <vector>

namespace {

// What an erased memory holds in an address word: the group is not placed.
constexpr int kErasedWord = 0xFFFF;

bool IsPlaced(int address) { return address != kErasedWord && address != VESAddr::NotSet; }

// The byte at from is included, the one at to is not; an empty range gives 0xFFFF, the start value
// of the CRC.
uint16_t ShowingCrc(const VConfigByteArray& image, int from, int to)
{
  std::vector<uint8_t> bytes;
  for (int a = from; a < to; ++a) bytes.push_back(image.GetShowingByte(a));
  return Crc16Modbus(bytes.data(), int(bytes.size()));
}

// A group placed by an address word reads where the word says: a damaged word, or a damaged length
// in the group before, would give it bytes of another area or of none. `extra`: bytes the group owns
// after its children.
bool OutOfPlace(VConfigByteArray& image, VEepSettingGroup& group, const VESAddr& word, const std::string& shareKind,
                int position, int extra = 0)
{
  const int address = word.GetAddress();
  bool missing = false;
  // The base Measure is named outright: the override of VESGDakGroup would add the gap before the
  // address, and that of VESG8Group would count the trailing zeros already passed as extra.
  const int length = group.VEepSettingGroup::Measure(image, address, eeSourceShowing, missing) + extra;
  return !image.MayPlace(word, shareKind, address, length, position);
}

} // namespace

uint16_t Crc16Modbus(const uint8_t* data, int length)
{
  uint16_t crc = 0xFFFF;
  for (int i = 0; i < length; ++i) {
    crc ^= data[i];
    // The low bit goes first. For the single byte 0xFF the xor leaves 0xFF00, eight zero bits
    // shift out and the result is 0x00FF.
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? uint16_t((crc >> 1) ^ 0xA001) : uint16_t(crc >> 1);
  }
  return crc;
}

// ---------------------------------------------------------------------------------------------

bool VESGDakCRC::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  const int start = position;
  if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
  if (!measureOnly) {
    // Read sums from 1 too, so children holding 2 and 3 give the check byte 6. A start of 128 puts
    // the byte 127 off modulo 256, and Read then raises its warning.
    unsigned sum = modelsvc::SpoilCrc() ? 128 : 1;
    for (int a = start; a < position; ++a) sum += image.GetShowingByte(a);
    image.setShowingByte(position, uint8_t(sum));
  }
  ++position;
  LayoutChanged = false;
  return true;
}

int VESGDakCRC::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int c = VEepSettingGroup::Measure(image, position, source, missing);
  // A fault the children have flagged is not flagged again; the check byte counts in the length
  // either way.
  if (!missing && !image.HasByte(source, position + c)) image.FlagFault(missing);
  return c + 1;
}

bool VESGDakCRC::Read(VConfigByteArray& image, int& position, int length)
{
  // The children advance a copy: position moves by the measured length once they succeed and stays
  // put when one of them fails.
  int copy = position;
  if (const bool error = VEepSettingGroup::Read(image, copy, length - 1)) return error;
  const int start = position;
  position += length;
  unsigned sum = 1;
  // The last byte of length is the check byte itself, so the sum stops one byte before it.
  for (int a = start; a <= position - 2; ++a) sum += image.GetShowingByte(a);
  if (uint8_t(sum) != image.GetShowingByte(position - 1)) image.ChecksumWarning = true;
  return false;
}

// ---------------------------------------------------------------------------------------------

bool VESGNewCRC2::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // The word precedes the bytes it covers, so its place is skipped here and filled after the
  // children stand in the image.
  const int crcPosition = position;
  position += 2;
  if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
  if (!measureOnly) {
    const uint16_t crc = ShowingCrc(image, crcPosition + 2, position);
    image.setShowingByte(crcPosition, uint8_t(crc));
    image.setShowingByte(crcPosition + 1, uint8_t(crc >> 8));
  }
  LayoutChanged = false;
  return true;
}

int VESGNewCRC2::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  if (image.HasByte(source, position) && image.HasByte(source, position + 1))
    return 2 + VEepSettingGroup::Measure(image, position + 2, source, missing);
  // Without a whole word the children are not measured, and address words among them keep what
  // they held.
  image.FlagFault(missing);
  return 2;
}

bool VESGNewCRC2::Read(VConfigByteArray& image, int& position, int length)
{
  const uint16_t stored = uint16_t(image.GetShowingByte(position) + 256 * image.GetShowingByte(position + 1));
  if (ShowingCrc(image, position + 2, position + length) != stored) image.ChecksumWarning = true;
  int copy = position + 2;
  const bool error = VEepSettingGroup::Read(image, copy, length - 2);
  position += length;
  return error;
}

// ---------------------------------------------------------------------------------------------

VESGDakGroup::VESGDakGroup(std::string name)
    : VEepSettingGroup(std::move(name)), AddressWord(std::make_unique<VESAddrWordLH>())
{
}

void VESGDakGroup::SetAddress(int address)
{
  // Forced, so a differing address brings no box. Only a step between set and not set marks the
  // layout changed, not a move from one address to another.
  if (AddressWord->setClientAddress(address, true)) MarkChanged(true);
}

bool VESGDakGroup::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  // This has to come before the base Write, which clears the group's own change flag and moves
  // position away from the start address.
  if (AddressWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  return VEepSettingGroup::Write(image, position, measureOnly);
}

int VESGDakGroup::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int a = AddressWord->GetAddress();
  if (!IsPlaced(a)) return 0;
  // The result counts from position, gap included: at position 100, with the word at 120 and 8
  // bytes of children, it is 28. A group lying behind, say at 80, gives -20 + 8 = -12, which a
  // parent's Measure takes as 0.
  image.NoteMeasuredPlace(*AddressWord, a, position);
  const int d = a - position;
  if (missing && d < 0) return 0;
  return d + VEepSettingGroup::Measure(image, a, source, missing);
}

bool VESGDakGroup::Read(VConfigByteArray& image, int& position, int length)
{
  const int a = AddressWord->GetAddress();
  if (!IsPlaced(a)) {
    // An erased word is counted, an address never set is not; both leave position alone and are no
    // error.
    if (a == kErasedWord) ++image.ErasedGroupWordsRead;
    return false;
  }
  ++image.PlacedGroupWordsRead;
  if (OutOfPlace(image, *this, *AddressWord, ShareKind, position)) return true;
  int copy = a;
  // Takes the gap back out of length: with position 100, length 28 and address 120 the children
  // are left 8 bytes.
  const bool error = VEepSettingGroup::Read(image, copy, position + length - a);
  // A group behind the running position must not pull it back, or the siblings that follow would
  // be read from the wrong place.
  if (copy > position) position = copy;
  return error;
}

// ---------------------------------------------------------------------------------------------

VESG8Group::VESG8Group(std::string name, int itemCount, int trailingZeros)
    : VEepSettingGroup(std::move(name)), ItemCount(itemCount),
      StartAddressWord(std::make_unique<VESAddrWordLH>()), EndAddressWord(std::make_unique<VESAddrWordLH>()),
      TrailingZeros(trailingZeros)
{
}

bool VESG8Group::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  if (StartAddressWord->setClientAddress(position, measureOnly)) MarkChanged(true);
  if (!VEepSettingGroup::Write(image, position, measureOnly)) return false;
  // The end address is the first byte after the children, before the zeros: a start of 200 and 10
  // bytes of children give 210, whatever TrailingZeros is.
  EndAddressWord->setClientAddress(position, measureOnly);
  if (!measureOnly)
    for (int i = 0; i < TrailingZeros; ++i) image.setShowingByte(position + i, 0);
  position += TrailingZeros;
  return true;
}

int VESG8Group::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  image.NoteMeasuredPlace(*StartAddressWord, StartAddressWord->GetAddress(), position);
  return VEepSettingGroup::Measure(image, StartAddressWord->GetAddress(), source, missing) + TrailingZeros;
}

bool VESG8Group::Read(VConfigByteArray& image, int& position, int length)
{
  if (OutOfPlace(image, *this, *StartAddressWord, {}, position, TrailingZeros)) return true;
  // The base Read advances position from the start address past the children; the zeros are then
  // stepped over without a look at their values.
  position = StartAddressWord->GetAddress();
  const bool error = VEepSettingGroup::Read(image, position, length);
  position += TrailingZeros;
  return error;
}
