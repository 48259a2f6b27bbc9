/*
 * Ties one counter's settings to a row of controls and resets them when the image has no record
 * for it. The constructor hangs an edit binding on each text that is present, and AttachControls
 * later points these bindings at widgets.
 */
#include "lists/ui/VOneCounter.h"

#include "lists/ui/ChannelRow.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"

VOneCounter::VOneCounter(const VOneCounterParams& params) : VChannelGroup(params.groupName, params.number, params.addressed, 8), P(params)
{
  for (size_t i = 0; i < P.texts.size(); ++i)
    if (P.texts[i]) Edits[i] = &P.texts[i]->MakeDependant<VSVBA2TEdit>(nullptr);
}

bool VOneCounter::IsEmpty(const VConfigByteArray& image) const
{
  return !image.FullLayout && channelrow::TextEmpty(P.texts[0]);
}

bool VOneCounter::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  // Length 0 means the record was left out, so nothing is taken from the image and the position
  // stays put.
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
