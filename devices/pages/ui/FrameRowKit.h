#pragma once
// The row kit of the page frames: the check-box hints every family's rows share, and the binding of
// a digital-output, phone or digital-input row from the settings a module's row plan made to the
// controls a frame placed for it. A setting or a control a unit lacks is null and stays unbound.
#include "model/ui/VSettingBitBindings.h"

#include <QString>

class QLineEdit;
class QWidget;
class VPluggedMemoryMap;
class VSettingBit;
class VSettingByte;
class VSettingVarByteArray;

namespace rowkit {

enum class Hint : unsigned char {
  AcceptSms,
  EventsTo,
  OutputNegate,
  OutputMention,  // the 01-DA's short form
  OutputMentionInState,
  InputLH,
  InputHL,
  InputNegate,
  InputMention,  // the 01-DA's key
  InputMentionInState,
};

// A row control's object name: the pattern with the row's number for "%1" (the language files name
// the controls so).
QString RowName(const char* pattern, int number);

// A hint with its row's number: the language key, and the Czech text where a language file lacks it.
BitCheckTexts HintOf(Hint hint, int number);
// The same for a hint of one family's own.
BitCheckTexts NumberedHint(const char* key, const char* czech, int number);

struct OutputRow {
  VSettingVarByteArray *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *Pulse = nullptr;
  VSettingByte* PulseLength = nullptr;  // tenths of a second
  VSettingBit *Negate = nullptr, *Mention = nullptr;
};
struct OutputControls {
  QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *Pulse = nullptr, *PulseLength = nullptr;
  QWidget *Negate = nullptr, *Mention = nullptr;
};
void BindOutputRow(VPluggedMemoryMap& module, const OutputRow& row, const OutputControls& controls, int number,
                   Hint mention = Hint::OutputMentionInState);

struct PhoneRow {
  VSettingVarByteArray* Number = nullptr;  // semi-octets or open text: the binding follows the coding
  VSettingBit *Accept = nullptr, *Events = nullptr;
  VSettingVarByteArray* Prefix = nullptr;
};
struct PhoneControls {
  QLineEdit* Number = nullptr;
  QWidget *Accept = nullptr, *Events = nullptr;
  QLineEdit* Prefix = nullptr;
};
void BindPhoneRow(VPluggedMemoryMap& module, const PhoneRow& row, const PhoneControls& controls, int number);

struct InputRow {
  VSettingVarByteArray *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *MessLH = nullptr, *MessHL = nullptr;
  VSettingBit *LH = nullptr, *HL = nullptr, *Negate = nullptr, *Mention = nullptr;
};
struct InputControls {
  QLineEdit *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *MessLH = nullptr, *MessHL = nullptr;
  QWidget *LH = nullptr, *HL = nullptr, *Negate = nullptr, *Mention = nullptr;
};
void BindInputRow(VPluggedMemoryMap& module, const InputRow& row, const InputControls& controls, int number,
                  Hint mention = Hint::InputMentionInState);

} // namespace rowkit
