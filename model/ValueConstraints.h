#pragma once
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"

#include <cstdint>
#include <vector>

// Constraints keep related values consistent in the constraint rounds of the settings root. A
// setting being edited (not accepted) keeps what the user typed where the rule allows; accepted
// settings move to fit it. ApplyConstraint reports whether a value changed.

// Base of byte constraints: follows its byte without a copy of its own.
class VSB_Constraint : public VSettingByteDependant {
public:
  explicit VSB_Constraint(VSettingByte& byte) : VSettingByteDependant(byte) {}
  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }
  bool ApplyConstraint() override = 0;

protected:
  VSettingByte& Byte() const { return static_cast<VSettingByte&>(*Parent()); }
};

// The raw range of a word input.
struct WordRange {
  int32_t min;
  int32_t max;
};

// Base of word constraints. Words above Max stand for negative numbers (two's complement).
class VSW_Constraint : public VSettingWordDependant {
public:
  VSW_Constraint(VSettingWord& word, WordRange range) : VSettingWordDependant(word), Min(range.min), Max(range.max) {}
  uint16_t GetValue() override;
  bool SetValue(uint16_t) override { return false; }
  bool ApplyConstraint() override = 0;

protected:
  VSettingWord& Word() const { return static_cast<VSettingWord&>(*Parent()); }
  int64_t Signed(const VSettingWord& w) const;
  // A negative number is stored as n + 65536, through the plain change.
  bool Store(VSettingWord& w, int64_t n);
  int32_t Min, Max;
};

// The four settings of a three-zone analog input: the low/medium threshold and its hysteresis,
// the medium/high threshold and its hysteresis.
template <class Setting> struct ThresholdSettings {
  Setting* levelLM;
  Setting* hystLM;
  Setting* levelMH;
  Setting* hystMH;
};
using ByteThresholds = ThresholdSettings<VSettingByte>;
using WordThresholds = ThresholdSettings<VSettingWord>;

enum class ThresholdPart { LevelLM, HystLM, LevelMH, HystMH };

// Byte thresholds (0 to 255). A constraint sits on its part's setting (which must be the settings'
// member of that part) and runs the rules of all four parts in one fixed order, so that an input's
// thresholds come out the same wherever its settings are in the tree.
class VSB_ConstraintAnaInput : public VSB_Constraint {
public:
  VSB_ConstraintAnaInput(VSettingByte& own, ThresholdPart part, const ByteThresholds& settings);
  bool ApplyConstraint() override;

private:
  ByteThresholds Settings;
};

class VSW_ConstraintAnaInput : public VSW_Constraint {
public:
  VSW_ConstraintAnaInput(VSettingWord& own, ThresholdPart part, const WordThresholds& settings, WordRange range);
  bool ApplyConstraint() override;

private:
  WordThresholds Settings;
};

// Creates the four constraints of an input, each on its own setting.
void AddThresholdConstraints(const ByteThresholds& settings);
void AddThresholdConstraints(const WordThresholds& settings, WordRange range);

// Bits under Mask take their values from Bits.
struct ByteBits {
  uint8_t mask;
  uint8_t bits;
};

// Keeps fixed bits of the byte whatever a binding or a file sets.
class VSettingByteMask : public VSB_Constraint {
public:
  VSettingByteMask(VSettingByte& byte, ByteBits fixed) : VSB_Constraint(byte), Fixed(fixed) {}
  bool ApplyConstraint() override;

private:
  ByteBits Fixed;
};

// Sets the bits while all the strings are empty; with switchLook the strings look editable only
// while a masked bit is on. The strings must outlive the constraint.
class VSB_ConstraintNStr2Bit : public VSB_Constraint {
public:
  VSB_ConstraintNStr2Bit(VSettingByte& byte, ByteBits whenEmpty, std::vector<VSettingVarByteArray*> strings,
                         bool switchLook);
  bool ApplyConstraint() override;

private:
  ByteBits WhenEmpty;
  std::vector<VSettingVarByteArray*> Strings;
  bool SwitchLook;
};

// Accepted partners equal to the byte step on through the cycle Low..High.
class VSB_ConstraintDifVals : public VSB_Constraint {
public:
  VSB_ConstraintDifVals(VSettingByte& byte, std::vector<VSettingByte*> others, uint8_t low, uint8_t high);
  bool ApplyConstraint() override;

private:
  std::vector<VSettingByte*> Others;
  uint8_t Low, High;
};

struct LEGEOptions {
  bool otherGreaterOrEqual;  // else: other less or equal
  bool isSigned;             // compare as signed 8-bit numbers
};

// Keeps an accepted other byte on one side of this one.
class VSB_ConstraintLEGE : public VSB_Constraint {
public:
  VSB_ConstraintLEGE(VSettingByte& byte, VSettingByte& other, LEGEOptions options)
      : VSB_Constraint(byte), Other(other), Options(options)
  {
  }
  bool ApplyConstraint() override;

private:
  VSettingByte& Other;
  LEGEOptions Options;
};
