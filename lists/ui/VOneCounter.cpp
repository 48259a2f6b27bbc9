#include "lists/ui/VOneCounter.h"

#include "lists/ui/ChannelRow.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"

VOneCounter::VOneCounter(const VOneCounterParams& params) : VEepSettingGroup(params.groupName), P(params)
{
  for (size_t i = 0; i < P.texts.size(); ++i)
    if (P.texts[i]) Edits[i] = &P.texts[i]->MakeDependant<VSVBA2TEdit>(nullptr);
}

bool VOneCounter::IsEmpty(const VConfigByteArray& image) const
{
  return !image.FullLayout && channelrow::TextEmpty(P.texts[0]);
}

bool VOneCounter::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  const bool present = !IsEmpty(image);
  if (P.addressed) P.addressed->Enabled = present;
  if (!present) {
    LayoutChanged = false;
    return true;
  }
  return VEepSettingGroup::Write(image, position, measureOnly);
}

int VOneCounter::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  const int state = channelrow::RecordState(image, position, source, P.number);
  if (state < 0) {
    image.FlagFault(missing);
    return 8;
  }
  if (state == 0) {
    if (P.addressed) P.addressed->SetAddress(VESAddr::NotSet);
    return 0;
  }
  return VEepSettingGroup::Measure(image, position, source, missing);
}

bool VOneCounter::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  for (VSettingVarByteArray* t : P.texts) channelrow::ClearText(t);
  if (P.flagByte) P.flagByte->LoadValue(0);
  return false;
}

void VOneCounter::AttachControls(const VOneCounterControls& c)
{
  channelrow::ShowNumber(c.number, std::string(), P.number);
  for (size_t i = 0; i < Edits.size(); ++i)
    if (Edits[i]) Edits[i]->AttachControl(c.texts[i]);
  for (size_t i = 0; i < 8; ++i)
    if (P.checks[i]) P.checks[i]->AttachControl(c.checks[i]);
}
