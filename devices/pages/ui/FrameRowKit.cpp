/*
 * Connects the settings of one output, phone or input row with the controls that show them,
 * registering each binding with the module's memory map. A binding is made only if both the
 * setting and its control exist, so units with fewer settings or pages with fewer columns pass
 * null for the rest. Check boxes also get a numbered hint, chosen from a table by the Hint value.
 */
#include "devices/pages/ui/FrameRowKit.h"

#include "controller/VPluggedMemoryMap.h"
#include "model/VSVBA_TelNum.h"
#include "model/ui/VSVBA2String.h"
#include "model/ui/VSettingByte2TEdit.h"

#include <QLineEdit>

#include <iterator>
#include <string>

namespace rowkit {

namespace {

// A language file key with its Czech text, where %1 stands for the row's number.
struct HintText {
  const char* key;
  const char* czech;
};

// In the order of Hint; the Czech texts are the language file's own.
constexpr HintText kHints[] = {
    {"HintAcceptSMSfrom", "Přijímat SMS z T%1"},
    {"HintEventsTo", "Události na T%1"},
    {"HintDigOutCpl", "Negovat dig. výstup %1"},
    {"HintDigOutMent", "Uvádět dig. výstup %1"},
    {"HintDigOutMentS", "Uvádět dig. výstup %1 ve zprávě o stavu"},
    {"HintDigInLH", "Dig. vstup %1 L->H"},
    {"HintDigInHL", "Dig. vstup %1 H->L"},
    {"HintDigInCpl", "Negovat dig. vstup %1"},
    {"HintDigInMent", "Uvádět dig. vstup %1"},
    {"HintDigInMentS", "Uvádět dig. vstup %1 ve zprávě o stavu"},
};
// HintOf indexes the table by the enum value, so ten texts need InputMentionInState to be the last
// Hint, with value 9. Only the count is checked here: a new hint must go to the same position in
// both lists.
static_assert(std::size(kHints) == size_t(Hint::InputMentionInState) + 1);

void Text(VPluggedMemoryMap& module, VSettingVarByteArray* text, QLineEdit* edit)
{
  if (text && edit) module.AddSetting(&text->MakeDependant<VSVBA2TEdit>(edit));
}

void Check(VPluggedMemoryMap& module, VSettingBit* bit, QWidget* box, Hint hint, int number)
{
  // For InputLH and number 3, HintOf takes the text "Dig. vstup %1 L->H" and passes "3" along for
  // its %1.
  if (bit && box) module.AddSetting(&bit->MakeDependant<VSettingBit2Check>(box, HintOf(hint, number)));
}

} // namespace

// Fills %1 of the pattern, so "Edit%1" with 4 gives "Edit4".
QString RowName(const char* pattern, int number) { return QString::fromLatin1(pattern).arg(number); }

BitCheckTexts NumberedHint(const char* key, const char* czech, int number)
{
  return BitCheckTexts::Hint(key, czech, std::to_string(number));
}

BitCheckTexts HintOf(Hint hint, int number)
{
  const HintText& h = kHints[size_t(hint)];
  return NumberedHint(h.key, h.czech, number);
}

// The caller picks the mention hint, since the table has two wordings for outputs, one of them
// naming the state message. The number is used only in hints; it does not select the row.
void BindOutputRow(VPluggedMemoryMap& module, const OutputRow& row, const OutputControls& controls, int number,
                   Hint mention)
{
  Text(module, row.Name, controls.Name);
  Text(module, row.StateL, controls.StateL);
  Text(module, row.StateH, controls.StateH);
  Text(module, row.Pulse, controls.Pulse);
  if (row.PulseLength && controls.PulseLength)
    module.AddSetting(&row.PulseLength->MakeDependant<VSettingByte2Tenths>(controls.PulseLength, std::string()));
  Check(module, row.Negate, controls.Negate, Hint::OutputNegate, number);
  Check(module, row.Mention, controls.Mention, mention, number);
}

void BindPhoneRow(VPluggedMemoryMap& module, const PhoneRow& row, const PhoneControls& controls, int number)
{
  if (row.Number && controls.Number) {
    // The number's run-time type decides the editor: a VSVBA_TelNumPDU needs the PDU binding, and
    // other numbers get the open one. The test has to come first because row.Number does not show
    // the difference by its static type.
    if (dynamic_cast<VSVBA_TelNumPDU*>(row.Number))
      module.AddSetting(&row.Number->MakeDependant<VSVBA_TelNumPDU2TEdit>(controls.Number));
    else
      module.AddSetting(&row.Number->MakeDependant<VSVBA_TelNumOpen2TEdit>(controls.Number));
  }
  Check(module, row.Accept, controls.Accept, Hint::AcceptSms, number);
  Check(module, row.Events, controls.Events, Hint::EventsTo, number);
  Text(module, row.Prefix, controls.Prefix);
}

// Works like BindOutputRow, with a check box and a message text for each of the two edges, L to H
// and H to L. Each is bound on its own, so a row may have a message without its check box.
void BindInputRow(VPluggedMemoryMap& module, const InputRow& row, const InputControls& controls, int number,
                  Hint mention)
{
  Text(module, row.Name, controls.Name);
  Text(module, row.StateL, controls.StateL);
  Text(module, row.StateH, controls.StateH);
  Check(module, row.LH, controls.LH, Hint::InputLH, number);
  Text(module, row.MessLH, controls.MessLH);
  Check(module, row.HL, controls.HL, Hint::InputHL, number);
  Text(module, row.MessHL, controls.MessHL);
  Check(module, row.Negate, controls.Negate, Hint::InputNegate, number);
  Check(module, row.Mention, controls.Mention, mention, number);
}

} // namespace rowkit
