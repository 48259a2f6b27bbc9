/*
 * Decides whether a channel's record takes part in the configuration image. Writing asks IsEmpty,
 * while measuring classifies the stored bytes with RecordState; both hand a used channel on to
 * VEepSettingGroup.
 */
#include "lists/ChannelGroup.h"

#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"

namespace channelrow {

bool TextEmpty(const VSettingVarByteArray* text) { return !text || text->GetBytes().empty(); }

void ClearText(VSettingVarByteArray* text)
{
  if (text) text->SetValue(std::string());
}

int RecordState(VConfigByteArray& image, int position, int source, int number)
{
  for (int i = 0; i < 3; ++i)
    if (!image.HasByte(source, position + i)) return -1;
  // A zero address word outweighs a matching number: for channel 3, the bytes 3, 0, 0 give 0 and
  // 3, 16, 0 give 1.
  const bool noAddress = image.GetByte(source, position + 1) == 0 && image.GetByte(source, position + 2) == 0;
  return noAddress || image.GetByte(source, position) != number ? 0 : 1;
}

} // namespace channelrow

VChannelGroup::VChannelGroup(std::string name, int number, VESGDakGroup* addressed, int missingMeasure)
    : VEepSettingGroup(std::move(name)), Number(number), Addressed(addressed), MissingMeasure(missingMeasure)
{
}

bool VChannelGroup::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  const bool present = !IsEmpty(image);
  // This is set in both directions, so the addressed group returns once the channel has content
  // again.
  if (Addressed) Addressed->Enabled = present;
  if (!present) {
    LayoutChanged = false;
    return true;
  }
  return VEepSettingGroup::Write(image, position, measureOnly);
}

int VChannelGroup::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int state = channelrow::RecordState(image, position, source, Number);
  if (state < 0) {
    image.FlagFault(missing);
    return MissingMeasure;
  }
  if (state == 0) {
    if (Addressed) Addressed->SetAddress(VESAddr::NotSet);
    // The number matches here only if the address word was zero; that word starts one byte after
    // the number.
    if (image.GetByte(source, position) == Number) image.NoteZeroAddressRecord(position + 1);
    return 0;
  }
  return VEepSettingGroup::Measure(image, position, source, missing);
}
