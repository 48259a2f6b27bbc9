#pragma once
#include "model/VSettingVarByteArray.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>


// ASCII replacements for the bytes 0x80 to 0xFF (code page 1250 letters to plain letters).
extern const std::array<uint8_t, 128> AsciiFoldTable;
uint8_t AsciiFold(uint8_t ch);
// A device text (code page 1250) with plain characters only: a letter becomes its plain form ("č" ->
// "c", "ß" -> "ss"), the euro sign "EUR", another sign the table's plain sign. Each character changed
// is added once to letters when given.
std::string PlainDeviceText(std::string_view bytes, std::u16string* letters = nullptr);
// '9' and 'Z' to 'A', 'z' to 'a', 0xFF to '0', anything else to the next code.
char StepPrefixChar(char ch);

// Base of text constraints: follows its string without a copy of its own.
class VSVBA_Constraint : public VSettingVarByteArrayDependant {
public:
  explicit VSVBA_Constraint(VSettingVarByteArray& string) : VSettingVarByteArrayDependant(string) {}
  std::string GetValue() override;
  bool SetValue(const std::string&) override { return false; }
  bool ApplyConstraint() override = 0;

protected:
  VSettingVarByteArray& String() const;
};

// Removes reserved words from the start, ignoring case, until none is left there.
class VSVBA_ConstraintSubstrIC : public VSVBA_Constraint {
public:
  VSVBA_ConstraintSubstrIC(VSettingVarByteArray& string, std::vector<std::string> words)
      : VSVBA_Constraint(string), Words(std::move(words))
  {
  }
  bool ApplyConstraint() override;

private:
  std::vector<std::string> Words;
};

// Folds 8-bit letters and removes one character.
class VSVBA_ConstraintSubChar : public VSVBA_Constraint {
public:
  VSVBA_ConstraintSubChar(VSettingVarByteArray& string, char ch) : VSVBA_Constraint(string), Char(ch) {}
  bool ApplyConstraint() override;
  // A typed or loaded text is folded the same way; the removed character refuses it.
  bool Admit(std::string& bytes, std::u16string& letters) const override;

private:
  char Char;
};

// With allowed characters given, only they stay; otherwise the forbidden ones go.
struct CharFilter {
  std::string allowed;
  std::string forbidden;
  bool fold = false;  // fold 8-bit letters first
};

class VSVBA_ConstraintSubChars : public VSVBA_Constraint {
public:
  VSVBA_ConstraintSubChars(VSettingVarByteArray& string, CharFilter filter)
      : VSVBA_Constraint(string), Filter(std::move(filter))
  {
  }
  bool ApplyConstraint() override;
  // A typed or loaded text is folded the same way; a character the rule would remove refuses it.
  bool Admit(std::string& bytes, std::u16string& letters) const override;

private:
  CharFilter Filter;
};

// Keeps two texts from being the beginning of one another; the one being edited wins.
class VSVBA_ConstraintDifPref : public VSVBA_Constraint {
public:
  VSVBA_ConstraintDifPref(VSettingVarByteArray& string, VSettingVarByteArray* other)
      : VSVBA_Constraint(string), Other(other)
  {
  }
  bool ApplyConstraint() override;

private:
  VSettingVarByteArray* Other;
};

// Keeps the accepted texts of an array from beginning like this one.
class VSVBA_ConstraintDifPrefX : public VSVBA_Constraint {
public:
  VSVBA_ConstraintDifPrefX(VSettingVarByteArray& string, std::vector<VSettingVarByteArray*> strings)
      : VSVBA_Constraint(string), Strings(std::move(strings))
  {
  }
  bool ApplyConstraint() override;

private:
  std::vector<VSettingVarByteArray*> Strings;
};

// Cleans every text of an array (control characters out, 8-bit letters folded) and keeps every
// pair from being the beginning of one another. A node of its own: register it with the root.
class VSVBA_ConstraintDifPrefAll : public VSetting {
public:
  VSVBA_ConstraintDifPrefAll(std::vector<VSVBA_PelString*> strings, bool ignoreCase);
  bool ApplyConstraint() override;

private:
  std::vector<VSVBA_PelString*> Strings;
  bool IgnoreCase;
};

// Warns, once per refresh, when a value equals another value that is being edited.
class VSVBA_ConstraintDifValsWarn : public VSVBA_Constraint {
public:
  VSVBA_ConstraintDifValsWarn(VSettingVarByteArray& value, std::vector<VSettingVarByteArray*> others,
                              std::string section, std::string key)
      : VSVBA_Constraint(value), Others(std::move(others)), Section(std::move(section)), Key(std::move(key))
  {
  }
  bool ApplyConstraint() override;

private:
  std::vector<VSettingVarByteArray*> Others;
  std::string Section, Key;
};
