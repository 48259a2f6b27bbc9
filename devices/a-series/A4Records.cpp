/*
 * Decides when the records of digital inputs and outputs can be left out of an image, holds the
 * rules for inputs reserved for numbered events, and carries settings to and from XML. Each XML
 * class sits on a parent setting: loading parses the node's text into that setting, saving writes
 * the setting back as text. Without a node both do nothing and succeed. A text that cannot be
 * taken is reported through ReportLoadProblem, and loading still returns true.
 */
#include "devices/a-series/A4Records.h"

#include "foundation/XmlUtils.h"
#include "model/VConfigByteArray.h"
#include "model/VSettingVarByteArray.h"
#include "model/ValueCodings.h"
#include "model/WordCodes.h"
#include "platform/CodePage.h"

#include <algorithm>

namespace {
// Once a first visible character is found, the last one exists too, so the length cannot
// underflow: for " 5\n" both are at index 1, giving length 1 and "5".
std::string Trimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

bool Empty(const VSettingVarByteArray* text) { return channelrow::TextEmpty(text); }
} // namespace

VA4DigInput::VA4DigInput(int number, VESGDakGroup& strings)
    : VChannelGroup("din" + std::to_string(number), number, &strings, 3), Number(number), Strings(strings)
{
}

// A field that is not set up (null) does not stop the record from being left out. One delay other
// than 16 is enough to have the whole record written.
bool VA4DigInput::IsEmpty(const VConfigByteArray& image) const
{
  if (image.FullLayout) return false;
  if (!Empty(Name) || !Empty(StateL) || !Empty(StateH)) return false;
  for (VSettingWord* w : {DelayLH, DelayHL})
    if (w && w->GetValue() != EmptyDelay) return false;
  // Left out, the record reads back as flags 0: other flags must be written.
  return !Flags || Flags->GetValue() == AbsentFlags;
}

bool VA4DigInput::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  // An absent record: empty texts, flags 0; the delays keep their values.
  for (VSVBA_PelString* t : {Name, StateL, StateH}) channelrow::ClearText(t);
  if (Flags) Flags->LoadValue(AbsentFlags);
  return false;
}

VA4DigOutput::VA4DigOutput(int number, VESGDakGroup& strings)
    : VChannelGroup("dout" + std::to_string(number), number, &strings, 3), Number(number), Strings(strings)
{
}

bool VA4DigOutput::IsEmpty(const VConfigByteArray& image) const
{
  if (image.FullLayout) return false;
  for (const VSVBA_PelString* t : Texts)
    if (!Empty(t)) return false;
  if (Flags && Flags->GetValue() != AbsentFlags) return false;
  return !Pulse || Pulse->GetValue() == EmptyPulse;
}

// Length 0 means the record is absent: texts and flags are reset as for an input, while the pulse
// length keeps the value it had.
bool VA4DigOutput::Read(VConfigByteArray& image, int& position, int length)
{
  if (length != 0) return VEepSettingGroup::Read(image, position, length);
  for (VSVBA_PelString* t : Texts) channelrow::ClearText(t);
  if (Flags) Flags->LoadValue(AbsentFlags);
  return false;
}

namespace a4reserved {

bool CountAllowed(int count) { return std::find(Counts.begin(), Counts.end(), count) != Counts.end(); }

// With count 3, inputs 0 and 1 lose their bindings and input 2 keeps them. With count 0 the limit
// is -1, so each input passes.
bool InputEnabled(int input, int count) { return input >= count - 1; }

// The limit is one higher than in InputEnabled: with count 3, input 2 keeps its bindings but loses
// its action lists.
bool TransitionsEnabled(int input, int count) { return input >= count; }

bool NumberedEventEnabled(int event, int count)
{
  // No count means no numbered events; it must not become a shift by -1.
  if (count <= 0) return false;
  // Larger counts would shift an int into or past its sign bit. For count 3 the line below gives 1
  // << 2 = 4, so events 0 to 3 are available.
  if (count > 31) return true;
  return event < (1 << (count - 1));
}

std::string InputCaption(int input, int count)
{
  return "DIn" + std::to_string(input + 1) + (input < count ? "*" : "");
}

} // namespace a4reserved

// The handler takes the new value by reference and corrects it in place. If the byte goes from 4
// to 1, the value is put back to 4; if the old value is not allowed either, it becomes 0.
VA4ReservedCount::VA4ReservedCount(VSettingByte& byte, VZelXmlNode* node, std::function<void(int)> changed)
    : VSettingByteDependant(byte), Node(node), Changed(std::move(changed))
{
  byte.OnChange.Set(this, [this](VSettingByte&, bool, uint8_t& value, uint8_t old) {
    // The track bar never offers 1 and a file holding it would not load: keep the count.
    if (!a4reserved::CountAllowed(value)) value = a4reserved::CountAllowed(old) ? old : 0;
    // A refused change ends with the value equal to Last and so is not announced. Last starts at
    // 0, so a first change that ends in 0 is not announced either.
    if (value != Last) {
      Last = value;
      if (Changed) Changed(value);
    }
  });
}

bool VA4ReservedCount::SetValue(uint8_t) { return false; }

// Text that is no whole number gives -1 and falls into the reporting branch, with the byte left
// alone. The range is checked before the cast to int, since 4294967298 would otherwise shrink to 2
// and pass as an allowed count.
bool VA4ReservedCount::LoadFromXml()
{
  if (!Node) return true;
  const int64_t value = WholeDecimalDef(Trimmed(Node->GetText()), -1);
  if (value >= 0 && value <= 255 && a4reserved::CountAllowed(int(value)))
    static_cast<VSettingByte&>(*Parent()).LoadValue(uint8_t(value));
  else
    ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
  return true;
}

bool VA4ReservedCount::SaveToXml()
{
  if (Node) Node->SetText(std::to_string(static_cast<VSettingByte&>(*Parent()).GetValue()));
  return true;
}

VSettingWord& VSettingWord2XmlText::Word() const { return static_cast<VSettingWord&>(*Parent()); }

uint16_t VSettingWord2XmlText::GetValue() { return Word().GetValue(); }

// The current word is handed to the parsers along with the text, but the result is stored just
// when they signal no error. Form must be the one used for saving, as the same text means
// different things as a time and as a rate.
bool VSettingWord2XmlText::LoadFromXml()
{
  if (!Node) return true;
  const std::string text = Trimmed(Node->GetText());
  bool error = false;
  const uint16_t current = Word().GetValue();
  const uint16_t value =
      Form == xfLogTime     ? LogTimeFromXmlText(text, error, current)
      : Form == xfLogTimeDH ? LogTimeDHFromXmlText(text, error, current)
                            : BaudTextToWord(text, error, current);
  if (!error) Word().SetValue(value);
  else ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
  return true;
}

bool VSettingWord2XmlText::SaveToXml()
{
  if (!Node) return true;
  const uint16_t value = Word().GetValue();
  Node->SetText(Form == xfLogTime     ? LogTimeToXmlText(value)
                : Form == xfLogTimeDH ? LogTimeDHToXmlText(value)
                                      : BaudWordToText(value));
  return true;
}

VSettingVarByteArray& VSettingVarByteArray2XmlForm::String() const
{
  return static_cast<VSettingVarByteArray&>(*Parent());
}

// Gives the raw bytes of the setting, not the text form; ToText is applied when saving and when
// checking a load.
std::string VSettingVarByteArray2XmlForm::GetValue() { return String().GetBytes(); }

bool VSettingVarByteArray2XmlForm::LoadFromXml()
{
  if (!Node) return true;
  // Device text: in the device's code page whatever the interface's.
  bool lost = false;
  std::u16string folded;
  const std::string text = Node->GetTextFolded(kDeviceCodePage, folded, lost);
  // Characters lost in the device's code page, or text that does not read whole, refuse the entire
  // text, and the setting keeps its old bytes. Folded letters are milder: they are reported and
  // the load goes on.
  if (lost || !Node->TextReadsWhole()) {
    ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
    return true;
  }
  ReportFoldedLetters(Node->GetPath(), Node->GetTextUtf8(), folded);
  const std::string bytes = FromText(text);
  // What the form leaves out (lines after an empty one, a line past 255 bytes) is reported; a final
  // line end is no loss, nor a line ended by LF alone, as XML reading gives it.
  const auto lines = [](std::string s) {
    // Erasing one character at the match drops the CR and keeps the LF. "a\r\nb\r\n" becomes
    // "a\nb\n", and the loop below then cuts it to "a\nb".
    for (size_t at = s.find("\r\n"); at != std::string::npos; at = s.find("\r\n", at)) s.erase(at, 1);
    while (s.ends_with('\n')) s.pop_back();
    return s;
  };
  // The bytes are turned back into text and compared with what was read, so whatever FromText
  // dropped shows up as a difference. This is a report, not a refusal: the shortened list is still
  // stored.
  if (lines(ToText(bytes)) != lines(text)) ReportLoadProblem(TLoadProblem::lpListCut, Node->GetPath(), Node->GetTextUtf8());
  String().SetValue(bytes);
  return true;
}

std::string VSettingVarByteArray2XmlForm::XmlPlace() const { return Node ? Node->GetPath() : std::string(); }

bool VSettingVarByteArray2XmlForm::SaveToXml()
{
  if (Node) Node->SetTextIn(ToText(String().GetBytes()), kDeviceCodePage);
  return true;
}
