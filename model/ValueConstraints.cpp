/*
 * Corrects related settings so that they fit together: threshold bands, fixed bits, bits tied to
 * empty strings, values that must differ and ordered pairs. For thresholds, ThresholdRule computes
 * the new value of one part from a snapshot of all four, and the byte and word constraints run it
 * over the parts in a fixed order, storing each result before the next snapshot. A part still
 * being edited is only capped by its own rule, while accepted parts give way. Word thresholds pass
 * through Signed and Store, since their levels may be negative.
 */
#include "model/ValueConstraints.h"

#include <algorithm>
#include <stdexcept>

namespace {

// A snapshot of one input in signed 64-bit numbers, so band edges can fall outside the range
// without wrapping. The acc flags tell which parts are accepted and may be moved.
struct Zone {
  int64_t levelLM, hystLM, levelMH, hystMH;
  bool accLevelLM, accHystLM, accLevelMH, accHystMH;
};

// The three-zone rules: every hysteresis band inside the range, the low/medium band below the
// medium/high one, no hysteresis above half the range. The new value of one part.
int64_t ThresholdRule(ThresholdPart part, const Zone& z, int64_t min, int64_t max)
{
  const int64_t half = (max - min) / 2;
  int64_t v = 0;
  switch (part) {
  case ThresholdPart::LevelLM: {
    // One below max leaves room for the medium/high level above it.
    v = std::min(z.levelLM, max - 1);
    if (!z.accLevelLM) return v;
    const int64_t h = z.hystLM;
    // A level too close to an end moves inward until its band fits: level 5 with hysteresis 10 and
    // min 0 becomes 10.
    if (v - h < min) v = h + min;
    else if (v + h > max - 1) v = max - 1 - h;
    if (z.accHystLM) {
      // g is the lower edge of the medium/high band. With g = 90 and a hysteresis of 5, a level of
      // 90 drops to 84, so its band ends at 89. This happens only when the hysteresis is accepted
      // too.
      const int64_t g = z.levelMH - z.hystMH;
      if (g <= v + h) v = std::min(max - 1, std::max(min, g - h - 1));
    }
    return v;
  }
  case ThresholdPart::HystLM: {
    v = std::min(z.hystLM, half);
    if (!z.accHystLM) return v;
    const int64_t l = z.levelLM;
    // Here the band shrinks instead of the level moving: level 3 with min 0 allows a hysteresis of
    // at most 3.
    if (l - v < min) v = l - min;
    else if (v + l > max - 1) v = max - 1 - l;
    if (z.accLevelLM) {
      const int64_t g = z.levelMH - z.hystMH;
      if (g - v - min < 1) v = std::min(half, std::max<int64_t>(0, g - 1 - min));
    }
    return v;
  }
  case ThresholdPart::LevelMH: {
    v = std::max(z.levelMH, min + 1);
    if (!z.accLevelMH) return v;
    const int64_t h = z.hystMH;
    if (v - h < min) v = h + min;
    else if (v + h > max) v = max - h;
    if (z.accHystMH) {
      // The mirror case: f is the upper edge of the low/medium band. With f = 110, level 115 and
      // hysteresis 10, the level rises to 121 and its band starts at 111.
      const int64_t f = z.levelLM + z.hystLM;
      if (f >= v - h) v = std::min(max, std::max(min + 1, f + h + 1));
    }
    return v;
  }
  case ThresholdPart::HystMH: {
    v = std::min(z.hystMH, half);
    if (!z.accHystMH) return v;
    const int64_t l = z.levelMH;
    // The lower edge stays above min: level 20 with min 0 cuts a hysteresis of 30 to 19.
    if (l - v < min + 1) v = l - min - 1;
    else if (l + v > max) v = max - l;
    if (z.accLevelMH) {
      const int64_t f = z.levelLM + z.hystLM;
      if (f + v > max - 1) v = std::min(half, std::max(min, max - 1 - f));
    }
    return v;
  }
  }
  return 0;
}

template <class Setting> Setting* Own(const ThresholdSettings<Setting>& s, ThresholdPart part)
{
  switch (part) {
  case ThresholdPart::LevelLM: return s.levelLM;
  case ThresholdPart::HystLM: return s.hystLM;
  case ThresholdPart::LevelMH: return s.levelMH;
  case ThresholdPart::HystMH: return s.hystMH;
  }
  return nullptr;
}

// The rules of an input run one after another, each seeing what the ones before it set: which
// setting gives way when two rules disagree depends on this order, so it is fixed here rather than
// left to where a module placed the four settings in the tree. From all zeros it moves the
// low/medium level below the medium/high band (words: -1); bytes, held at 0, move the medium/high
// level to 1 instead.
constexpr ThresholdPart kThresholdRuleOrder[] = {ThresholdPart::LevelLM, ThresholdPart::HystLM, ThresholdPart::LevelMH,
                                                 ThresholdPart::HystMH};

template <class Setting> void CheckThresholds(Setting& own, ThresholdPart part, const ThresholdSettings<Setting>& s)
{
  // The null tests come first because ApplyConstraint dereferences all four pointers without
  // checking.
  if (!s.levelLM || !s.hystLM || !s.levelMH || !s.hystMH || Own(s, part) != &own)
    throw std::invalid_argument("threshold constraint: settings do not match its part");
}

} // namespace

uint8_t VSB_Constraint::GetValue() { return Byte().GetValue(); }

uint16_t VSW_Constraint::GetValue() { return Word().GetValue(); }

int64_t VSW_Constraint::Signed(const VSettingWord& w) const
{
  const int64_t v = w.GetValue();
  // With Max 1000, the word 65535 reads as -1, while 1000 stays 1000.
  return v > Max ? v - 65536 : v;
}

// SetValue would end the accepted state, and the rules that follow would then treat this part as
// being edited.
bool VSW_Constraint::Store(VSettingWord& w, int64_t n) { return w.ChangeValue(uint16_t(n < 0 ? n + 65536 : n)); }

// ---------------------------------------------------------------------------------------------

VSB_ConstraintAnaInput::VSB_ConstraintAnaInput(VSettingByte& own, ThresholdPart part, const ByteThresholds& settings)
    : VSB_Constraint(own), Settings(settings)
{
  CheckThresholds(own, part, settings);
}

bool VSB_ConstraintAnaInput::ApplyConstraint()
{
  const ByteThresholds& s = Settings;
  bool changed = false;
  for (ThresholdPart part : kThresholdRuleOrder) {
    // Taken anew for each part, so a rule sees what the earlier ones stored.
    const Zone z{s.levelLM->GetValue(),   s.hystLM->GetValue(),   s.levelMH->GetValue(),   s.hystMH->GetValue(),
                 s.levelLM->IsAccepted(), s.hystLM->IsAccepted(), s.levelMH->IsAccepted(), s.hystMH->IsAccepted()};
    // Edge values from images can drive a bound outside the byte; what is written stays a byte.
    const int64_t v = std::clamp<int64_t>(ThresholdRule(part, z, 0, 255), 0, 255);
    changed |= Own(s, part)->SetValue(uint8_t(v));
  }
  return changed;
}

VSW_ConstraintAnaInput::VSW_ConstraintAnaInput(VSettingWord& own, ThresholdPart part, const WordThresholds& settings,
                                               WordRange range)
    : VSW_Constraint(own, range), Settings(settings)
{
  CheckThresholds(own, part, settings);
}

bool VSW_ConstraintAnaInput::ApplyConstraint()
{
  const WordThresholds& s = Settings;
  bool changed = false;
  for (ThresholdPart part : kThresholdRuleOrder) {
    // Only the levels are read as signed; a hysteresis is taken as the plain word.
    const Zone z{Signed(*s.levelLM),       s.hystLM->GetValue(),   Signed(*s.levelMH),      s.hystMH->GetValue(),
                 s.levelLM->IsAccepted(), s.hystLM->IsAccepted(), s.levelMH->IsAccepted(), s.hystMH->IsAccepted()};
    // The clamp keeps the number within what Store can turn into 16 bits.
    changed |= Store(*Own(s, part), std::clamp<int64_t>(ThresholdRule(part, z, Min, Max), -32768, 65535));
  }
  return changed;
}

void AddThresholdConstraints(const ByteThresholds& s)
{
  for (ThresholdPart part : kThresholdRuleOrder) Own(s, part)->MakeDependant<VSB_ConstraintAnaInput>(part, s);
}

void AddThresholdConstraints(const WordThresholds& s, WordRange range)
{
  for (ThresholdPart part : kThresholdRuleOrder) Own(s, part)->MakeDependant<VSW_ConstraintAnaInput>(part, s, range);
}

// ---------------------------------------------------------------------------------------------

bool VSettingByteMask::ApplyConstraint()
{
  const uint8_t v = Byte().GetValue();
  // Bits outside the mask pass through: 0x5A with mask 0xF0 and bits 0x30 becomes 0x3A.
  return Byte().SetValue(uint8_t((v & ~Fixed.mask) | (Fixed.bits & Fixed.mask)));
}

VSB_ConstraintNStr2Bit::VSB_ConstraintNStr2Bit(VSettingByte& byte, ByteBits whenEmpty,
                                               std::vector<VSettingVarByteArray*> strings, bool switchLook)
    : VSB_Constraint(byte), WhenEmpty(whenEmpty), Strings(std::move(strings)), SwitchLook(switchLook)
{
}

bool VSB_ConstraintNStr2Bit::ApplyConstraint()
{
  // A single zero byte also counts as empty. An empty list counts as all empty, so the bits are
  // then set on every call.
  const bool allEmpty = std::all_of(Strings.begin(), Strings.end(), [](VSettingVarByteArray* s) {
    const std::string& b = s->GetBytes();
    return b.empty() || (b.size() == 1 && b[0] == '\0');
  });
  bool changed = false;
  // Nothing is undone when a string gets text; the bits then stay as they are.
  if (allEmpty) {
    const uint8_t v = Byte().GetValue();
    changed = Byte().SetValue(uint8_t((v & ~WhenEmpty.mask) | (WhenEmpty.bits & WhenEmpty.mask)));
  }
  if (SwitchLook) {
    // Read after the write above, so the look follows the new bits. The passes do not count as a
    // change of value.
    const int look = (Byte().GetValue() & WhenEmpty.mask) ? spShowEditable : spShowReadOnly;
    for (VSettingVarByteArray* s : Strings) s->DoPass(look);
  }
  return changed;
}

VSB_ConstraintDifVals::VSB_ConstraintDifVals(VSettingByte& byte, std::vector<VSettingByte*> others, uint8_t low,
                                             uint8_t high)
    : VSB_Constraint(byte), Others(std::move(others)), Low(low), High(high)
{
  // Also keeps the divisor in ApplyConstraint at 1 or more.
  if (high < low) throw std::invalid_argument("VSB_ConstraintDifVals: empty cycle");
}

bool VSB_ConstraintDifVals::ApplyConstraint()
{
  const int v = Byte().GetValue();
  bool changed = false;
  for (VSettingByte* other : Others) {
    if (other == &Byte() || !other->IsAccepted() || other->GetValue() != v) continue;
    // In the cycle 1..3, a partner equal to 1 moves to 2, and one equal to 3 wraps to 1. Partners
    // are compared with this byte only, not with each other.
    changed |= other->SetValue(uint8_t((v + 1 - Low) % (High - Low + 1) + Low));
  }
  return changed;
}

bool VSB_ConstraintLEGE::ApplyConstraint()
{
  if (!Other.IsAccepted()) return false;
  const uint8_t ownByte = Byte().GetValue();
  // The same byte 0xF6 is -10 when signed and 246 otherwise, which can reverse the comparison.
  const int own = Options.isSigned ? int(int8_t(ownByte)) : int(ownByte);
  const int other = Options.isSigned ? int(int8_t(Other.GetValue())) : int(Other.GetValue());
  const bool move = Options.otherGreaterOrEqual ? other < own : own < other;
  // The other byte moves just to equality, which satisfies both directions: if it must be at least
  // 20 and is 15, it becomes 20.
  return move && Other.SetValue(ownByte);
}
