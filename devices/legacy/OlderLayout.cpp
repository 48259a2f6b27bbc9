/*
 * Gives units of the older layout one shared way to build each setting together with its place in
 * the memory image, its XML element and its constraints. A build runs from StartBuild and
 * BuildHeader through the option bytes, text groups and rows to ClosePointers and FinishBuild;
 * settings join their groups in the order of these calls. Settings keeps bare pointers to what was
 * built, which the constraints, the live values and the frame then use. While building, the rows
 * also record their XML paths, from which RowShown later names the place of a load problem in the
 * words of the pages. Teardown drops all of this in an order that leaves no user of the pointers
 * behind.
 */
#include "devices/legacy/OlderLayout.h"

#include "analog/AnalogXml.h"
#include "controller/ControllerServices.h"
#include "controller/TReport.h"
#include "controller/VUniModule.h"
#include "foundation/DurationText.h"
#include "foundation/XmlText.h"
#include "foundation/XmlUtils.h"
#include "model/BindingForms.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSVBA_TelNum.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"
#include "platform/UiText.h"
#include "protocol/KxMonitoringView.h"

namespace older {

const char* const kStationNameCharacters =
    " ()+-*/#%@!:;\"'<>?=|ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";
const char* const kWordCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

// Answers nullptr for a byte that NextOption made without its bit view.
VSettingBit* OptionByte::Bit(int i) const { return Bits ? Bits->GetBit(i) : nullptr; }

// Six words come back for false, ten for true. StartBuild keeps the list, and the constraints on
// input and output names are made from it.
std::vector<std::string> ReservedWords(bool commandWords)
{
  std::vector<std::string> words{"STATE", "STAV", "BACK", "ZPET", "NOBACK", "NEZPET"};
  if (commandWords) words.insert(words.end(), {"RESET", "SHUTDOWN", "NAME", "JMENO"});
  return words;
}

namespace {

// " 12 " has its first kept character at 1 and its last at 2, so two characters are returned. Text
// of blanks alone must leave early, as substr would throw on npos.
std::string OlderTrimmed(const std::string& text)
{
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

} // namespace

std::string ValidityText(uint8_t code) { return ValidityPeriodByteToText(code, InterfaceTimeUnitNames()); }

// The caller's code is written on success alone; a refused text leaves it as it was.
bool ValidityFromText(const std::string& text, uint8_t& code)
{
  bool error = false;
  const uint8_t read = ValidityPeriodFileTextToByte(OlderTrimmed(text), InterfaceTimeUnitNames(), error);
  if (!error) code = read;
  return !error;
}

// The byte counts tenths: 57 becomes "5.7", 5 becomes "0.5" and the largest value, 255, becomes
// "25.5".
std::string TenthsText(uint8_t value) { return std::to_string(value / 10) + "." + std::to_string(value % 10); }

// The inverse of TenthsText, which also takes a comma and a whole number: "12,5" gives 125 and "7"
// gives 70. ".5", "1.25" and "25.6" are refused, and value is left untouched then.
bool TenthsFromText(const std::string& text, uint8_t& value)
{
  const std::string t = OlderTrimmed(text);
  int whole = 0, tenth = 0;
  size_t i = 0;
  if (t.empty()) return false;
  for (; i < t.size() && t[i] >= '0' && t[i] <= '9'; ++i) {
    whole = whole * 10 + (t[i] - '0');
    // Checked at each digit, so whole never exceeds 259 and a long run of digits cannot overflow
    // the int.
    if (whole > 25) return false;
  }
  if (i == 0) return false;
  if (i < t.size()) {
    if (t[i] != '.' && t[i] != ',') return false;
    // i stands on the separator, so exactly one digit may follow: in "3.4" i is 1 and the size 3.
    if (i + 2 != t.size() || t[i + 1] < '0' || t[i + 1] > '9') return false;
    tenth = t[i + 1] - '0';
  }
  const int tenths = whole * 10 + tenth;
  if (tenths > 255) return false;
  value = uint8_t(tenths);
  return true;
}

} // namespace older

// ---------------------------------------------------------------------------------------------
// Element forms

bool VSettingBit2XmlText::GetValue() { return static_cast<VSettingBit&>(*Parent()).GetValue(); }

// An unreadable word is reported and the setting keeps its value. The result is true even so, so a
// caller learns of the problem from the report and not from the return value.
bool VSettingBit2XmlText::LoadFromXml()
{
  if (!Node) return true;
  const std::string upper = xmltext::UpperAscii(older::OlderTrimmed(Node->GetText()));
  if (upper == "TRUE" || upper == "1") static_cast<VSettingBit&>(*Parent()).LoadValue(true);
  else if (upper == "FALSE" || upper == "0") static_cast<VSettingBit&>(*Parent()).LoadValue(false);
  else ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
  return true;
}

// Writes the two words that LoadFromXml reads back; without a node there is nothing to write and
// that counts as success.
bool VSettingBit2XmlText::SaveToXml()
{
  if (Node) Node->SetText(GetValue() ? "True" : "False");
  return true;
}

uint8_t VSettingByte2XmlForm::GetValue() { return static_cast<VSettingByte&>(*Parent()).GetValue(); }

bool VSettingByte2XmlForm::LoadFromXml()
{
  if (!Node) return true;
  uint8_t value = 0;
  // From and To are a matching pair of conversions, such as TenthsFromText and TenthsText for a
  // pulse length. The local value reaches the setting only if From accepts the text.
  if (From(Node->GetText(), value)) static_cast<VSettingByte&>(*Parent()).LoadValue(value);
  else ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
  return true;
}

bool VSettingByte2XmlForm::SaveToXml()
{
  if (Node) Node->SetText(To(GetValue()));
  return true;
}

std::string VTelNum2XmlText::GetValue() { return static_cast<VSettingVarByteArray&>(*Parent()).GetBytes(); }

// Pdu chooses the coding, and SaveToXml chooses by the same flag, so a number is written in the
// form it is read in. A refused number leaves the old bytes in place.
bool VTelNum2XmlText::LoadFromXml()
{
  if (!Node) return true;
  bool error = false;
  // Judged in UTF-8: a number is ASCII once the blanks a web page gave it are gone.
  const std::string text = older::OlderTrimmed(Node->GetTextUtf8());
  const std::string bytes = Pdu ? TelNumPduTextToBytes(text, error) : TelNumOpenTextToBytes(text, error);
  // Phone numbers have a report of their own instead of the general lpValue problem.
  if (error) ReportRefusedPhoneLoad(Node->GetPath(), Node->GetTextUtf8());
  else static_cast<VSettingVarByteArray&>(*Parent()).SetValue(bytes);
  return true;
}

std::string VTelNum2XmlText::XmlPlace() const { return Node ? Node->GetPath() : std::string(); }

bool VTelNum2XmlText::SaveToXml()
{
  if (Node) Node->SetText(Pdu ? TelNumPduBytesToText(GetValue()) : TelNumOpenBytesToText(GetValue()));
  return true;
}

// ---------------------------------------------------------------------------------------------
// The module base

namespace {

// Hands the node to the module and returns a reference to it. The reference is taken before the
// move, since the pointer is empty afterwards.
template <class T>
T& OwnOlder(VPluggedMemoryMap& module, std::unique_ptr<T> node)
{
  T& ref = *node;
  module.AddEepSetting(std::move(node));
  return ref;
}

} // namespace

namespace {

// The built module's channels as the live-values window asks for them, read at each paint.
class OlderMonitoringIo : public KxMonitoringIo {
public:
  // Only stores the reference: the module creates this object in its own initializer list, before
  // its construction is complete, so nothing may be read from it here.
  explicit OlderMonitoringIo(const VOlderLayoutMap& module) : module_(module) {}

  std::optional<KxDigInputTexts> DigitalInput(int index) const override
  {
    KxDigInputTexts texts;
    return module_.LiveInput(index, texts) ? std::optional(texts) : std::nullopt;
  }
  std::optional<KxDigOutputTexts> DigitalOutput(int index) const override
  {
    KxDigOutputTexts texts;
    return module_.LiveOutput(index, texts) ? std::optional(texts) : std::nullopt;
  }
  std::optional<KxAnalogTexts> AnalogInput(int index) const override
  {
    KxAnalogTexts texts;
    return module_.LiveAnalogInput(index, texts) ? std::optional(texts) : std::nullopt;
  }
  std::optional<KxAnalogTexts> AnalogOutput(int) const override { return std::nullopt; }

private:
  const VOlderLayoutMap& module_;
};

} // namespace

const older::OutputRowPlan older::kOutputGroupRows{{{OutputPart::Name, "Name"},
                                                     {OutputPart::StateL, "StateL"},
                                                     {OutputPart::StateH, "StateH"},
                                                     {OutputPart::Pulse, "Impulse"},
                                                     {OutputPart::Mention, "InStateMessage"},
                                                     {OutputPart::PulseLength, "PulseLength"},
                                                     {OutputPart::Negate, "Negate"}},
                                                    CommandPrefixes::EarlierAgainstLater};

// The order of the entries is the order in which InputRows creates the elements and texts of a
// row. There is no StateX entry, so InputRows makes no such text under this plan.
const older::InputRowPlan older::kTransitionInputRows{{{InputPart::Name, "Name"},
                                                       {InputPart::StateL, "StateL"},
                                                       {InputPart::StateH, "StateH"},
                                                       {InputPart::SendLH, "SendOnTransitionLH"},
                                                       {InputPart::MessLH, "TextOnTransitionLH"},
                                                       {InputPart::SendHL, "SendOnTransitionHL"},
                                                       {InputPart::MessHL, "TextOnTransitionHL"},
                                                       {InputPart::Negate, "Negate"},
                                                       {InputPart::Mention, "InStateMessage"}},
                                                      false,
                                                      true};

// A part that the unit's plan does not contain has a null pointer and reads as empty text.
std::string older::LiveText(const VSettingVarByteArray* text) { return text ? text->GetBytes() : std::string(); }

VOlderLayoutMap::VOlderLayoutMap(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory)
    : VPluggedMemoryMap(owner, enabled, brandVariant), FrameFactory(std::move(frameFactory)),
      MonitoringIo(std::make_unique<OlderMonitoringIo>(*this))
{
}

// A channel exists once its Name has been built. The range test comes first because it guards the
// array access, and after Teardown the cleared Settings make each index answer false.
bool VOlderLayoutMap::LiveInput(int index, KxDigInputTexts& out) const
{
  if (index < 0 || index >= older::kRows || !Settings.Inputs[size_t(index)].Name) return false;
  const older::InputRow& in = Settings.Inputs[size_t(index)];
  out = {"", older::LiveText(in.Name), older::LiveText(in.StateL), older::LiveText(in.StateH)};
  return true;
}

bool VOlderLayoutMap::LiveOutput(int index, KxDigOutputTexts& out) const
{
  if (index < 0 || index >= older::kRows || !Settings.Outputs[size_t(index)].Name) return false;
  const older::OutputRow& o = Settings.Outputs[size_t(index)];
  out = {older::LiveText(o.Name), older::LiveText(o.StateL), older::LiveText(o.StateH), older::LiveText(o.Pulse)};
  return true;
}

bool VOlderLayoutMap::LiveAnalogInput(int, KxAnalogTexts&) const { return false; }

VOlderLayoutMap::~VOlderLayoutMap() = default;

QObject* VOlderLayoutMap::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

std::string VOlderLayoutMap::FileModelName() const { return BuiltModelName(); }

// Level 0 counts as not advanced, and so does any level while the user level is hidden or no
// options dialog exists.
bool VOlderLayoutMap::AdvancedLevel()
{
  IOptionsDialog* options = GetModelServices().options;
  return options && options->UserLevelVisible() && options->UserLevelIndex() > 0;
}

void VOlderLayoutMap::OptionsChanged()
{
  VPluggedMemoryMap::OptionsChanged();
  if (FrameObject) FrameObject->ShowAlwaysInternational(AdvancedLevel());
}

// Must come first in a build. The frame is made here but bound only in FinishBuild, when the
// settings it shows exist; without a factory FrameObject stays null, which the later steps allow
// for.
VZelXmlNode& VOlderLayoutMap::StartBuild(std::unique_ptr<TReport> report, std::vector<std::string> reservedWords)
{
  ReportObject = std::move(report);
  Report = ReportObject.get();
  if (FrameFactory) FrameObject = FrameFactory(*this);
  VZelXmlNode& root = Owner.GetXml();
  Configuration = root.FindChild("configuration");
  if (!Configuration) Configuration = root.AddChild("configuration");
  Configuration->Clear(false);
  // These entries hold paths of the elements just cleared, and the new build records its own.
  ShownRows.clear();
  // InputName and OutputRows dereference this list, so no row may be built before it is set.
  ReservedWords = std::make_unique<std::vector<std::string>>(std::move(reservedWords));
  return *Configuration;
}

// Lays out the start of the image: pointers, reserved bytes, the used length if wanted, then the
// options. It assigns Pointers and Options, which NextOption, NextReserved, StringGroup and
// ClosePointers use without a test.
void VOlderLayoutMap::BuildHeader(int reserved, int headerLength, bool usedLength)
{
  VConfigByteArray& image = Owner.GetImage();
  image.NewLayout = false;
  image.HeaderLength = headerLength;
  VEepSettingGroup& root = image.Root();
  Pointers = &OwnOlder(*this, std::make_unique<VESGDakCRC>("pointers"));
  root.addSubSetting(Pointers);
  root.addSubSetting(&OwnOlder(*this, std::make_unique<VESReserved>(reserved)));
  if (usedLength) root.addSubSetting(&OwnOlder(*this, std::make_unique<VESUsedLength2>()));
  Options = &OwnOlder(*this, std::make_unique<VESGDakGroup>("eeOptions"));
  root.addSubSetting(Options);
}

// Appends one byte to the options group at each call, so the calls, together with those of
// NextReserved, must follow the order of the unit's option bytes. With bits false the byte has no
// bit view and Bit() returns nullptr.
older::OptionByte VOlderLayoutMap::NextOption(uint8_t def, bool bits)
{
  older::OptionByte o;
  o.Byte = &Owner.SettingsRoot()->Add(std::make_unique<VSettingByte>());
  if (bits) o.Bits = &o.Byte->MakeDependant<VSettingBitByte>();
  o.Byte->LoadValue(def);
  Options->addSubSetting(o.Byte->GetEep());
  return o;
}

void VOlderLayoutMap::NextReserved(int count)
{
  Options->addSubSetting(&OwnOlder(*this, std::make_unique<VESReserved>(count)));
}

// Enters the group in two places: its address in the pointer group and its body at the end of the
// image root. The order of calls therefore fixes both sequences, and ClosePointers must wait until
// the last group is made.
VESGDakGroup& VOlderLayoutMap::StringGroup(const std::string& name)
{
  VESGDakGroup& group = OwnOlder(*this, std::make_unique<VESGDakGroup>(name));
  Pointers->addSubSetting(group.GetAddressSetting());
  Owner.GetImage().Root().addSubSetting(&group);
  return group;
}

VSVBA_DakString& VOlderLayoutMap::Text(VESGDakGroup& group, VZelXmlNode* parent, const char* element)
{
  VSVBA_DakString& text = Owner.SettingsRoot()->Add(std::make_unique<VSVBA_DakString>());
  group.addSubSetting(text.GetEep());
  // Without an element name the text has a place in the image but none in the XML.
  if (!element) return text;
  VZelXmlNode* node = analogxml::FindOrAddElement(parent, element);
  text.MakeDependant<VSettingVarByteArray2XmlText>(node);
  // The texts every unit's general page shows beside a label are named by the page and the label.
  static const std::pair<const char*, older::PageCaption> kGeneralLabels[] = {
      {"StationName", {"LabelStationName", "Jméno stanice:"}},
      {"PIN", {"LabelPIN", "PIN SIM karty:"}},
      {"SCA", {"LabelSCA", "SMS centrum:"}}};
  // Only elements directly under InitStrings get a caption here, and of those just the three in
  // the table; the comparison is by content, not by pointer.
  if (parent && parent->GetName() == "InitStrings")
    for (const auto& [name, label] : kGeneralLabels)
      if (std::string_view(element) == name) ShowPageField(*node, {"SheetGeneral", "Obecné"}, {element, label});
  return text;
}

// The element shows a single bit of the byte as a boolean: bit 3 gives the mask 8. The bit must
// lie in 0 to 7, because the mask for 8 would be cut to zero by the cast.
void VOlderLayoutMap::BitElement(const older::OptionByte& byte, int bit, VZelXmlNode* parent, const char* element)
{
  byte.Byte->MakeDependant<VSettingByte2XmlText>(analogxml::FindOrAddElement(parent, element), uint8_t(1u << bit),
                                                 VSettingByte2XmlText::xfBool);
}

// Ends the pointer group with the address of the options, the optional reserved bytes and two
// fixed bytes, after the group addresses that StringGroup has entered.
void VOlderLayoutMap::ClosePointers(uint8_t first, uint8_t second, int reserved)
{
  Pointers->addSubSetting(Options->GetAddressSetting());
  if (reserved > 0) Pointers->addSubSetting(&OwnOlder(*this, std::make_unique<VESReserved>(reserved)));
  AppendFixed(*Pointers, first);
  AppendFixed(*Pointers, second);
}

void VOlderLayoutMap::AppendFixed(VEepSettingGroup& group, uint8_t value)
{
  group.addSubSetting(&OwnOlder(*this, std::make_unique<VESFixedByte>(value)));
}

void VOlderLayoutMap::PlainText(VSettingVarByteArray& text) { text.MakeDependant<VSVBA_ConstraintSubChar>('\0'); }

void VOlderLayoutMap::InputName(VSettingVarByteArray& text)
{
  text.MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
  PlainText(text);
}

void VOlderLayoutMap::OutputWord(VSettingVarByteArray& text)
{
  text.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{older::kWordCharacters, {}, true});
}

// Adds one text to the group in the string format the unit uses. The cast gives both branches the
// common base type that the conditional operator needs. A null element leaves the text out of the
// XML.
VSettingVarByteArray& VOlderLayoutMap::RowText(VESGDakGroup& group, VZelXmlNode* row, const char* element,
                                               bool lengthPrefixed)
{
  VSettingTop& root = *Owner.SettingsRoot();
  VSettingVarByteArray& text = lengthPrefixed
                                   ? static_cast<VSettingVarByteArray&>(root.Add(std::make_unique<VSVBA_PelString>()))
                                   : root.Add(std::make_unique<VSVBA_DakString>());
  group.addSubSetting(text.GetEep());
  if (element) text.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(row, element));
  return text;
}

namespace {

// The columns of the inputs' and outputs' pages over the elements a unit's plan gives them.
std::vector<older::ShownCell> InputCells(const older::InputRowPlan& plan)
{
  using older::InputPart;
  static const std::pair<InputPart, older::PageCaption> kColumns[] = {
      {InputPart::Name, {"LabelDinName", "Název"}},
      {InputPart::StateL, {"LabelDinStateL", "Stav L"}},
      {InputPart::StateH, {"LabelDinStateH", "Stav H"}},
      {InputPart::MessLH, {"LabelDinMessLH", "Zpráva L->H"}},
      {InputPart::MessHL, {"LabelDinMessHL", "Zpráva H->L"}}};
  std::vector<older::ShownCell> cells;
  // Cells follow the order of the plan. Parts without a column in the table, such as Negate or
  // SendLH, and parts without an element name give no cell, so RowShown returns an empty column
  // for them.
  for (const older::InputElement& e : plan.elements)
    for (const auto& [part, column] : kColumns)
      if (e.part == part && e.element) cells.push_back({e.element, column});
  return cells;
}

// Pairs the plan with the page's columns in the way InputCells does; Mention, Negate and
// PulseLength have no column here.
std::vector<older::ShownCell> OutputCells(const older::OutputRowPlan& plan)
{
  using older::OutputPart;
  static const std::pair<OutputPart, older::PageCaption> kColumns[] = {
      {OutputPart::Name, {"LabelDoutName", "Název"}},
      {OutputPart::StateL, {"LabelDoutStateL", "Stav L"}},
      {OutputPart::StateH, {"LabelDoutStateH", "Stav H"}},
      {OutputPart::Pulse, {"LabelDoutImp", "Pulzní příkaz"}}};
  std::vector<older::ShownCell> cells;
  for (const older::OutputElement& e : plan.elements)
    for (const auto& [part, column] : kColumns)
      if (e.part == part && e.element) cells.push_back({e.element, column});
  return cells;
}

} // namespace

// Builds one XML row per input and fills its InputRow in the order of the plan. For each flag in
// the plan, bits must hold one option byte for every eight rows begun.
void VOlderLayoutMap::InputRows(const older::InputRowPlan& plan, const InputTextGroups& groups, VZelXmlNode* inputs,
                                std::span<older::InputRow> rows, const older::InputBits& bits)
{
  using older::InputPart;
  for (size_t i = 0; i < rows.size(); ++i) {
    VZelXmlNode* row = inputs->AddChild("DigitalInput name=\"" + std::to_string(i + 1) + "\"");
    // The element's name counts from 1, while the number shown to the user counts from
    // FirstRowNumber; the two can differ.
    ShowPageRow(*row, {"SheetDIns", "Digitální vstupy"}, int(i) + Settings.FirstRowNumber, InputCells(plan));
    older::InputRow& in = rows[i];
    // A unit that lacks a group passes null, and the row's pointer for that part is then null too;
    // the steps after the switch test for it.
    const auto text = [&](VESGDakGroup* group, const char* element) -> VSettingVarByteArray* {
      return group ? &RowText(*group, row, element, plan.lengthPrefixed) : nullptr;
    };
    const auto bit = [&](std::span<const older::OptionByte> bytes, const char* element) {
      // Eight rows share a byte: row index 9 uses byte 1, bit 1.
      BitElement(bytes[i / 8], int(i % 8), row, element);
    };
    for (const older::InputElement& e : plan.elements) {
      switch (e.part) {
      case InputPart::Name: in.Name = text(groups.names, e.element); break;
      case InputPart::StateL: in.StateL = text(groups.stateL, e.element); break;
      case InputPart::StateH: in.StateH = text(groups.stateH, e.element); break;
      case InputPart::StateX: in.StateX = text(groups.stateX, e.element); break;
      case InputPart::MessLH: in.MessLH = text(groups.messLH, e.element); break;
      case InputPart::MessHL: in.MessHL = text(groups.messHL, e.element); break;
      case InputPart::Mention: bit(bits.mention, e.element); break;
      case InputPart::SendLH: bit(bits.sendLH, e.element); break;
      case InputPart::SendHL: bit(bits.sendHL, e.element); break;
      case InputPart::Negate: bit(bits.negate, e.element); break;
      }
    }
    // InputName already includes the plain-text constraint, which is why Name is missing from the
    // list below.
    if (in.Name) InputName(*in.Name);
    // The analog units and terminals send the L->H message whole; the older units take plain text.
    for (VSettingVarByteArray* t : {in.StateL, in.StateH, in.MessHL, plan.plainMessageLH ? in.MessLH : nullptr})
      if (t) PlainText(*t);
  }
}

void VOlderLayoutMap::InputRows(const older::InputRowPlan& plan, const InputTextGroups& groups, VZelXmlNode* inputs)
{
  const TOlderSettings& s = Settings;
  // Each span covers a single byte, which is enough for row indexes 0 to 7; more rows need the
  // longer form with more bytes.
  InputRows(plan, groups, inputs, Settings.Inputs,
            {{&s.DinMention, 1}, {&s.DinLH, 1}, {&s.DinHL, 1}, {&s.DinNegate, 1}});
}

// Builds the output rows and then the constraints that hold between them. Each text part in the
// plan needs its group, as text() has no case for null, and mention and negate are single bytes,
// so there is room for eight rows.
void VOlderLayoutMap::OutputRows(const older::OutputRowPlan& plan, const OutputTextGroups& groups,
                                 VZelXmlNode* outputs, std::span<older::OutputRow> rows,
                                 const older::OptionByte& mention, const older::OptionByte& negate)
{
  using older::OutputPart;
  const auto text = [&](VESGDakGroup* group, VZelXmlNode* row, const char* element) {
    return &RowText(*group, row, element, plan.lengthPrefixed);
  };
  // Collected over all rows, because the constraints between names need the complete list.
  std::vector<VSettingVarByteArray*> names;
  for (size_t i = 0; i < rows.size(); ++i) {
    VZelXmlNode* row = outputs->AddChild("DigitalOutput name=\"" + std::to_string(i + 1) + "\"");
    ShowPageRow(*row, {"SheetDOuts", "Digitální výstupy"}, int(i) + Settings.FirstRowNumber, OutputCells(plan));
    older::OutputRow& out = rows[i];
    for (const older::OutputElement& e : plan.elements) {
      switch (e.part) {
      case OutputPart::Name: out.Name = text(groups.names, row, e.element); break;
      case OutputPart::StateL: out.StateL = text(groups.stateL, row, e.element); break;
      case OutputPart::StateH: out.StateH = text(groups.stateH, row, e.element); break;
      case OutputPart::Pulse: out.Pulse = text(groups.pulses, row, e.element); break;
      case OutputPart::Mention: BitElement(mention, int(i), row, e.element); break;
      case OutputPart::Negate: BitElement(negate, int(i), row, e.element); break;
      case OutputPart::PulseLength:
        // Rows from pulseLengthRows on get no element. For the others the caller must have set
        // out.PulseLength beforehand; the XML holds tenths, so "2.5" stands for the byte 25.
        if (int(i) < plan.pulseLengthRows)
          out.PulseLength->MakeDependant<VSettingByte2XmlForm>(analogxml::FindOrAddElement(row, e.element),
                                                               older::TenthsText, older::TenthsFromText);
        break;
      }
    }
    for (VSettingVarByteArray* word : {out.StateL, out.StateH, out.Pulse})
      if (word) OutputWord(*word);
    // Puts the constraint on holder, with other as the text it is compared with; a pair with a
    // missing part is skipped.
    const auto apart = [](VSettingVarByteArray* holder, VSettingVarByteArray* other) {
      if (holder && other) holder->MakeDependant<VSVBA_ConstraintDifPref>(other);
    };
    // Both orders cover the same three pairs and differ in which text carries the constraint: here
    // Pulse carries two and StateL none, in the other order StateL carries two and Pulse none. Any
    // other value leaves the pairs unconstrained.
    if (plan.prefixes == older::CommandPrefixes::LaterAgainstEarlier) {
      apart(out.StateH, out.StateL);
      apart(out.Pulse, out.StateL);
      apart(out.Pulse, out.StateH);
    } else if (plan.prefixes == older::CommandPrefixes::EarlierAgainstLater) {
      apart(out.StateL, out.StateH);
      apart(out.StateL, out.Pulse);
      apart(out.StateH, out.Pulse);
    }
    if (out.Name) names.push_back(out.Name);
  }
  for (VSettingVarByteArray* name : names) {
    name->MakeDependant<VSVBA_ConstraintSubstrIC>(*ReservedWords);
    OutputWord(*name);
  }
  // A second pass, after the first has put the reserved words and the character filter on the
  // names. Each name receives the whole list, itself included.
  for (VSettingVarByteArray* name : names) name->MakeDependant<VSVBA_ConstraintDifPrefX>(names);
}

// Builds the phone rows with their numbers, flags and optional prefixes. Row i uses bit i of
// accept and events, so one byte of each serves at most eight rows.
void VOlderLayoutMap::PhoneRows(const older::PhoneRowPlan& plan, VESGDakGroup& numbers, VESGDakGroup* prefixes,
                                VZelXmlNode* phones, std::span<older::PhoneRow> rows, const older::OptionByte& accept,
                                const older::OptionByte& events)
{
  VSettingTop& root = *Owner.SettingsRoot();
  for (size_t i = 0; i < rows.size(); ++i) {
    VZelXmlNode* row = phones->AddChild(std::string(plan.element) + " name=\"T" +
                                        std::to_string(int(i) + plan.firstNumber) + "\"");
    // The file and the page may number differently: with firstNumber 0 and shownFirst 1 the first
    // row is named T0 in the XML and shown as T1.
    const std::string shown = "T" + std::to_string(int(i) + plan.shownFirst);
    // The page shows only the columns the unit keeps.
    older::PhoneColumns columns = *plan.columns;
    if (!plan.eventsTo) columns.events.key = nullptr;
    if (!prefixes) columns.prefix.key = nullptr;
    // The caption is a function holding its own copy of shown; the text is formed when a problem
    // is told, in the language then in force.
    ShowRow(*row, [shown] { return FormatArgs(VUniModule::Text("LoadProblemPhoneRow", "Telefon %1"), {shown}); },
            &columns);
    older::PhoneRow& phone = rows[i];
    phone.Number = plan.pdu ? static_cast<VSettingVarByteArray*>(&root.Add(std::make_unique<VSVBA_TelNumPDU>()))
                            : &root.Add(std::make_unique<VSVBA_TelNumOpen>());
    numbers.addSubSetting(phone.Number->GetEep());
    phone.Number->MakeDependant<VTelNum2XmlText>(analogxml::FindOrAddElement(row, "Phone"), plan.pdu);
    const std::vector<VSettingVarByteArray*> number{phone.Number};
    // Ties both flags of the row to its number; row index 2 gives the mask 4. The events byte is
    // tied even if the plan has no SendEventsTo, so both bytes must exist.
    for (const older::OptionByte* byte : {&accept, &events})
      byte->Byte->MakeDependant<VSB_ConstraintNStr2Bit>(ByteBits{uint8_t(1u << i), 0}, number, false);
    BitElement(accept, int(i), row, "AcceptSMSFrom");
    if (plan.eventsTo) BitElement(events, int(i), row, "SendEventsTo");
    if (prefixes) phone.Prefix = &Text(*prefixes, row, "Prefix");
  }
}

void VOlderLayoutMap::PhoneRows(const older::PhoneRowPlan& plan, VESGDakGroup& numbers, VESGDakGroup* prefixes,
                                VZelXmlNode* phones)
{
  PhoneRows(plan, numbers, prefixes, phones, Settings.Phones, Settings.Accept, Settings.Events);
}

// Makes the setting and attaches a validator to it for each phone. The phones must be built first,
// since their Number pointers are handed over here, and pdu must match the kind the phone plan
// used.
VSettingBit& VOlderLayoutMap::AlwaysInternational(VZelXmlNode* general, bool pdu,
                                                  std::span<const older::PhoneRow> phones)
{
  // The bit is added to the settings and gets an XML element, but it joins no group of the image
  // here; it starts as true.
  VSettingBit& bit = Owner.SettingsRoot()->Add(std::make_unique<VSettingBit>());
  bit.MakeDependant<VSettingBit2XmlText>(analogxml::FindOrAddElement(general, "AllPhonesInternational"));
  bit.LoadValue(true);
  for (const older::PhoneRow& row : phones) {
    if (pdu) bit.MakeDependant<VValidatorNumToInternumPDU>(row.Number, Owner.InternationalPrefix());
    else bit.MakeDependant<VValidatorNumToInternumOpen>(row.Number, Owner.InternationalPrefix());
  }
  return bit;
}

void VOlderLayoutMap::AlwaysInternational(VZelXmlNode* general, bool pdu)
{
  Settings.AlwaysInternational = &AlwaysInternational(general, pdu, Settings.Phones);
}

const std::array<older::PageField, 5> older::kOlderMessageFields{{
    {"TextNotAuthorized", {"CheckNotAuthorized", "nepovoleném přístupu"}, {"GroupMsgSendOn", "Zpráva při ..."}},
    {"TextMainPowerOff", {"CheckMainPwrOff", "výpadku napájení"}, {"GroupMsgSendOn", "Zpráva při ..."}},
    {"TextMainPowerOn", {"CheckMainPwrOn", "obnovení napájení"}, {"GroupMsgSendOn", "Zpráva při ..."}},
    {"TextDeviceOff", {"CheckSendOffMsg", "vypnutí"}, {"GroupMsgSendOn", "Zpráva při ..."}},
    {"TextDeviceOn", {"CheckSendOnMsg", "zapnutí"}, {"GroupMsgSendOn", "Zpráva při ..."}}}};

const older::PhoneColumns older::kOlderPhoneColumns{{"LabelTelNumber", "Telefonní číslo"},
                                                     {"LabelTelAcceptSMS", "Příjem SMS"},
                                                     {"LabelTelSendEvents", "Události"},
                                                     {"LabelTelPrefix", "Prefix zpráv"}};

void VOlderLayoutMap::ShowRow(const VZelXmlNode& element, std::function<std::string()> caption,
                              const older::PhoneColumns* columns)
{
  std::vector<older::ShownCell> cells;
  // Without columns the row is still recorded, and RowShown can name it but no cell of it.
  if (columns)
    cells = {{"Phone", columns->phone},
             {"AcceptSMSFrom", columns->accept},
             {"SendEventsTo", columns->events},
             {"Prefix", columns->prefix}};
  ShowRow(element, std::move(caption), std::move(cells));
}

void VOlderLayoutMap::ShowRow(const VZelXmlNode& element, std::function<std::string()> caption,
                              std::vector<older::ShownCell> cells)
{
  // The path is taken now, so the element must already stand at its final place in the tree.
  ShownRows.push_back({element.GetPath(), std::move(caption), std::move(cells)});
}

namespace {

// A caption as the page shows it, without the colon a label ends in and the blanks a group's title
// is framed by.
std::string PageWords(const older::PageCaption& caption)
{
  std::string text = modelsvc::SuffixedText("FormMain", caption.key, caption.czech);
  while (!text.empty() && (text.back() == ':' || text.back() == ' ')) text.pop_back();
  // Text that held nothing but blanks and colons is empty by now; npos then gives an empty caption
  // instead of an exception from substr.
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? std::string() : text.substr(first);
}

} // namespace

void VOlderLayoutMap::ShowPageRow(const VZelXmlNode& element, older::PageCaption page, int number,
                                  std::vector<older::ShownCell> cells)
{
  ShowRow(
      element,
      [page, number] {
        return FormatArgs(VUniModule::Text("LoadProblemPageRow", "%1, řádek %2"), {PageWords(page), number});
      },
      std::move(cells));
}

void VOlderLayoutMap::ShowPageField(const VZelXmlNode& element, older::PageCaption page, const older::PageField& field)
{
  // Copied out of field because the function runs long after this call, and Text passes a
  // temporary.
  const older::PageCaption label = field.label, group = field.group;
  ShowRow(
      element,
      [page, label, group] {
        // A field without a group has a null group key and is told by page and label alone.
        if (group.key)
          return FormatArgs(VUniModule::Text("LoadProblemPageGroupField", "%1, %2, „%3“"),
                            {PageWords(page), PageWords(group), PageWords(label)});
        return FormatArgs(VUniModule::Text("LoadProblemPageField", "%1, „%2“"), {PageWords(page), PageWords(label)});
      },
      std::vector<older::ShownCell>{});
}

// Fields whose element the unit did not build are skipped, so one table can serve several units;
// call it after the elements are made.
void VOlderLayoutMap::ShowPageFields(const VZelXmlNode& parent, older::PageCaption page,
                                     std::span<const older::PageField> fields)
{
  for (const older::PageField& field : fields)
    if (const VZelXmlNode* element = parent.FindChild(field.element)) ShowPageField(*element, page, field);
}

// Finds the recorded row that holds the path where and splits the rest into item and column. The
// comparison ignores ASCII case. When no row matches, the three outputs keep their contents.
bool VOlderLayoutMap::RowShown(const std::string& where, std::string& row, std::string& item,
                               std::string& column) const
{
  // A list inside a row (an input's phone list) is named by itself, not by the row that holds it.
  const ShownRow* found = nullptr;
  for (const ShownRow& r : ShownRows) {
    if (where.size() < r.path.size() || !xmltext::SameTextAscii(where.substr(0, r.path.size()), r.path)) continue;
    // The match has to end at a path boundary: a row "x/Row1" must not claim "x/Row10/Name", whose
    // next character is 0.
    if (where.size() > r.path.size() && where[r.path.size()] != '/') continue;
    // The longest path wins, which is the innermost row; of equal paths the first recorded one
    // stays.
    if (!found || r.path.size() > found->path.size()) found = &r;
  }
  if (found) {
    const ShownRow& r = *found;
    row = r.caption();
    // For a row "x/Row1", "x/Row1/Phone" leaves "Phone" and "x/Row1/@name" leaves "@name"; the
    // row's own path leaves an empty item.
    item = where.size() > r.path.size() ? where.substr(r.path.size() + 1) : std::string();
    // The mark is removed from the item but remembered, so that an attribute is not taken for a
    // cell of the same name.
    const bool attribute = item.rfind('@', 0) == 0;
    if (attribute) item.erase(0, 1);
    column.clear();
    // A cell of the row is an element the row holds; an attribute or what lies deeper has no column.
    if (!attribute && item.find('/') == std::string::npos)
      for (const older::ShownCell& cell : r.cells)
        if (cell.column.key && xmltext::SameTextAscii(item, cell.element)) column = PageWords(cell.column);
    // What has no column is told by its name as the file writes it.
    item = platform::Utf8ToUi(item);
    return true;
  }
  return false;
}

// Runs last, when every row and pointer is in place. The frame is bound before the settings are
// asked to accept and the language pass runs, and the live values are handed to the window at the
// very end.
void VOlderLayoutMap::FinishBuild()
{
  StationName = Settings.StationName;
  Owner.GetImage().Root().Invalidate();
  if (FrameObject) {
    FrameObject->Bind(*this);
    FrameObject->ShowAlwaysInternational(AdvancedLevel());
  }
  VSettingTop& settings = *Owner.SettingsRoot();
  settings.RequestAccept();
  settings.RunLanguagePass();
  if (IControllerWindow* window = ControllerWindow()) {
    window->MonitoringIo(MonitoringIo.get());
    window->ChangeMonitoring(nullptr, true, nullptr);
  }
}

// Undoes a build from the outside in: first the users of the settings, then the pointers to them,
// then the settings themselves through the base class.
void VOlderLayoutMap::Teardown()
{
  // The window reads live values through this object at each paint, so it must let go before the
  // rows disappear.
  if (IControllerWindow* window = ControllerWindow()) window->MonitoringIo(nullptr);
  if (FrameObject) FrameObject->HidePages();
  // Drops the bare pointers to settings and rows before the base Teardown runs; LiveInput and
  // LiveOutput find no channels from here on.
  Settings = TOlderSettings{};
  ShownRows.clear();
  StationName = nullptr;
  Configuration = nullptr;
  Pointers = nullptr;
  Options = nullptr;
  // Report points into ReportObject, so it is cleared before the object is released.
  Report = nullptr;
  ReportObject.reset();
  VPluggedMemoryMap::Teardown();
  // The frame, hidden since the start of Teardown, stays alive through the base Teardown and is
  // released last.
  FrameObject.reset();
}
