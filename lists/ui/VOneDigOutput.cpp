/*
 * Binds a digital output's words, checks, track bars, mode and pulse to widgets and tells whether
 * the output is empty. The pulse may be held in a word or in a byte, so IsEmpty, Read and
 * AttachControls each find out its kind with dynamic_cast. IsEmpty tests for the same pulse values
 * that Read sets when no record was stored, so the two must be changed together.
 */
#include "lists/ui/VOneDigOutput.h"

#include "foundation/ZelUtils.h"
#include "lists/ui/ChannelRow.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingWord.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingBitBindings.h"
#include "model/ui/VSettingByte2TEdit.h"
#include "model/ui/VSettingByteControls.h"
#include "model/ui/VSettingWordBindings.h"

#include <QLabel>

namespace {
constexpr uint16_t EmptyPulseWord = 16;  // 0.1 s
} // namespace

VOneDigOutput::VOneDigOutput(const VOneDigOutputParams& params) : VChannelGroup(params.groupName, params.number, params.addressed, 3), P(params)
{
  for (size_t i = 0; i < P.words.size(); ++i) {
    VSettingVarByteArray* word = P.words[i];
    if (!word) continue;
    Edits[i] = &word->MakeDependant<VSVBA2TEdit>(nullptr);
    word->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{WordCharacters, {}, true});
    if (i == 0 && P.reservedWords) word->MakeDependant<VSVBA_ConstraintSubstrIC>(*P.reservedWords);
  }
  // The indexes are zero-based, so these pairs cover words 2 to 4; word 1, the name, is not
  // compared.
  for (auto [a, b] : {std::pair{1, 2}, std::pair{1, 3}, std::pair{2, 3}})
    if (P.words[size_t(a)] && P.words[size_t(b)])
      P.words[size_t(a)]->MakeDependant<VSVBA_ConstraintDifPref>(P.words[size_t(b)]);
}

bool VOneDigOutput::IsEmpty(const VConfigByteArray& image) const
{
  if (image.FullLayout) return false;
  for (VSettingVarByteArray* w : P.words)
    if (!channelrow::TextEmpty(w)) return false;
  if (!P.pulse) return true;
  // The binding hangs on the setting that holds the number, so the value is taken from its parent.
  // The static casts rely on a word above the one kind of binding and a byte above the other.
  if (dynamic_cast<VSettingWord2LogTime*>(P.pulse))
    return static_cast<VSettingWord*>(P.pulse->Parent())->GetValue() == EmptyPulseWord;
  if (dynamic_cast<VSettingByte2Tenths*>(P.pulse)) return static_cast<VSettingByte*>(P.pulse->Parent())->GetValue() == 0;
  DebugNote("nevim tak radsi zapisuji");
  // The value of an unknown pulse kind cannot be judged, so the output counts as used rather than
  // empty.
  return false;
}

bool VOneDigOutput::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  for (VSettingVarByteArray* w : P.words) channelrow::ClearText(w);
  if (P.flagByte) P.flagByte->LoadValue(0);
  if (!P.pulse) return false;
  if (dynamic_cast<VSettingWord2LogTime*>(P.pulse)) static_cast<VSettingWord*>(P.pulse->Parent())->SetValue(EmptyPulseWord);
  else if (dynamic_cast<VSettingByte2Tenths*>(P.pulse)) static_cast<VSettingByte*>(P.pulse->Parent())->LoadValue(0);
  else DebugNote("nevim tak necham");
  return false;
}

void VOneDigOutput::AttachControls(const VOneDigOutputControls& c)
{
  channelrow::ShowNumber(c.number, Caption, P.number);
  for (size_t i = 0; i < Edits.size(); ++i)
    if (Edits[i]) Edits[i]->AttachControl(c.words[i]);
  for (size_t i = 0; i < 8; ++i)
    if (P.checks[i]) P.checks[i]->AttachControl(c.checks[i]);
  for (size_t i = 0; i < 4; ++i)
    if (P.trackBars[i]) P.trackBars[i]->AttachControl(c.trackBars[i]);
  if (auto* b = dynamic_cast<VSettingByte2TEdit*>(P.pulse)) b->AttachControl(c.pulse);
  else if (auto* w = dynamic_cast<VSettingWord2TEdit*>(P.pulse)) w->AttachControl(c.pulse);
  if (P.mode) P.mode->AttachControl(c.mode);
}

void VOneDigOutput::AttachPulseEdits(QLineEdit* minutes, QLineEdit* seconds)
{
  if (auto* t = dynamic_cast<VSettingWord2LogTime*>(P.pulse)) t->AttachMinSecEdits(minutes, seconds);
}
