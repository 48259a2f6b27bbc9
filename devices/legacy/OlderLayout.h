#pragma once
#include "controller/RowsShown.h"
#include "controller/VPluggedMemoryMap.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

class KxMonitoringIo;
class QObject;
class TReport;
class VEepSettingGroup;
class VESGDakCRC;
class VESGDakGroup;
class VOlderLayoutMap;
class VSVBA_DakString;
class VUserList;
class VZelXmlNode;
struct KxAnalogTexts;
struct KxDigInputTexts;
struct KxDigOutputTexts;

// The kit the modules of the older image layout share: a checksummed address table ("pointers") with
// two signature bytes, reserved bytes and the used-length word up to the 32-byte header, then the
// option bytes ("eeOptions") and the string groups, each at the address its word in the table holds.
// A module reads as the list of its option bytes, string groups and rows.

namespace older {

// The station-name characters the units print; 8-bit letters lose their diacritics first.
extern const char* const kStationNameCharacters;
// Letters, digits and "_": what output names and commands may hold.
extern const char* const kWordCharacters;

// An option byte and its eight bits.
struct OptionByte {
  VSettingByte* Byte = nullptr;
  VSettingBitByte* Bits = nullptr;
  VSettingBit* Bit(int i) const;
};

struct InputRow {
  VSettingVarByteArray *Name = nullptr, *StateL = nullptr, *StateH = nullptr, *MessLH = nullptr, *MessHL = nullptr;
  VSettingVarByteArray* StateX = nullptr;            // a third state text; none where the unit has none
  VUserList *UsersLH = nullptr, *UsersHL = nullptr;  // the users a transition informs; none where none
};
struct OutputRow {
  VSettingVarByteArray *Name = nullptr, *StateL = nullptr, *StateH = nullptr;
  VSettingVarByteArray* Pulse = nullptr;  // the pulse command; none where the unit has none
  VSettingByte* PulseLength = nullptr;    // tenths of a second; none where an output has no byte of its own
};
struct PhoneRow {
  VSettingVarByteArray* Number = nullptr;
  VSVBA_DakString* Prefix = nullptr;  // message prefix; none where the unit has none
};

inline constexpr int kRows = 8;

// One part of a digital-output row and the element a unit's files give it.
enum class OutputPart : uint8_t { Name, StateL, StateH, Pulse, Mention, PulseLength, Negate };
struct OutputElement {
  OutputPart part;
  const char* element;
};

// Which of an output's command words a unit keeps from beginning one another (the units match
// commands by their first characters), and which word of a pair holds the constraint: a word being
// edited stays and its pair steps; of two words that a file gives, the one holding the constraint
// stays.
enum class CommandPrefixes : uint8_t {
  None,
  // State H against state L; the pulse command against state L and against state H.
  LaterAgainstEarlier,
  // The output group's pairs: state L against state H and the pulse command, state H against the
  // pulse command.
  EarlierAgainstLater,
};

// How a unit's digital-output rows differ. Every unit keeps its names and commands to letters,
// digits and "_", takes reserved words off the names' start and keeps the names apart by prefix.
struct OutputRowPlan {
  std::vector<OutputElement> elements;  // the row's elements in file order; texts are made in it too
  CommandPrefixes prefixes = CommandPrefixes::None;
  bool lengthPrefixed = false;  // texts with a length byte instead of a closing zero
  int pulseLengthRows = kRows;  // the outputs, from the first, whose pulse length has its element
};

// The output group's rows, as the 31-D3-82 and the analog units file them; the page never shows
// the pulse lengths.
extern const OutputRowPlan kOutputGroupRows;

// A caption of a unit's page: its key in the page's language section ("FormMain") and its Czech default.
struct PageCaption {
  const char* key;
  const char* czech;
};
// The captions of the phone rows' columns on a unit's page.
struct PhoneColumns {
  PageCaption phone, accept, events, prefix;
};
extern const PhoneColumns kOlderPhoneColumns;  // the older units' page
// A cell of a row a page shows: the element the file gives it and the caption of its column.
struct ShownCell {
  const char* element;
  PageCaption column;
};
// A field a page shows beside its label: the element the file gives it and the label; where the
// label reads only under the caption of its group, that caption too.
struct PageField {
  const char* element;
  PageCaption label;
  PageCaption group{nullptr, nullptr};
};
// The event messages of the older units' general page (the 01-DA, the 03-D3-02).
extern const std::array<PageField, 5> kOlderMessageFields;

// How a unit's phone rows differ.
struct PhoneRowPlan {
  const char* element = "Phone";  // the row element: "Phone" or "User"
  int firstNumber = 1;            // the file names row 0 "T0" or "T1"
  bool pdu = false;               // numbers as semi-octets, else as open text
  bool eventsTo = true;           // the send-events bit has an element
  int shownFirst = 1;             // the page shows row 0 as "T0" or "T1"
  const PhoneColumns* columns = &kOlderPhoneColumns;
};

// One part of a digital-input row and the element a unit's files give it.
enum class InputPart : uint8_t { Name, StateL, StateH, StateX, MessLH, MessHL, Mention, SendLH, SendHL, Negate };
struct InputElement {
  InputPart part;
  const char* element;
};

// How a unit's digital-input rows differ. Every unit takes reserved words off the names' start and
// keeps names, states and the H->L message to plain text; the third state text has no control and
// keeps what it holds.
struct InputRowPlan {
  std::vector<InputElement> elements;  // the row's elements in file order; texts are made in it too
  bool lengthPrefixed = false;         // texts with a length byte instead of a closing zero
  bool plainMessageLH = false;         // the L->H message to plain text too (the older units)
};

// The inputs of the older units: each transition's bit before its text, negate and mention last.
extern const InputRowPlan kTransitionInputRows;

// The option bytes of the inputs' bits: bit n of byte k stands for input 8k + n.
struct InputBits {
  std::span<const OptionByte> mention, sendLH, sendHL, negate;
};

// The text of a channel's setting; empty where the unit has none.
std::string LiveText(const VSettingVarByteArray* text);

// The words names and commands may not begin with; the units that take commands by name also
// refuse "RESET", "SHUTDOWN", "NAME" and "JMENO".
std::vector<std::string> ReservedWords(bool commandWords);

} // namespace older

// What the page frame binds, filled by the build; what a unit lacks stays none.
struct TOlderSettings {
  int FirstRowNumber = 0;  // the number the screen and the hints give row 0
  older::OptionByte OptionsA;  // bit 0 not-authorized to T0, 5 state to T0, 6 not-authorized answer, 7 PIN
  older::OptionByte OptionsB;  // bits 0..3 on, off, power back, power failed; 4 power save
  VSettingByte* ValidityPeriod = nullptr;
  VSettingByte* PulseLength = nullptr;  // tenths of a second
  VSettingByte* SmsAttempts = nullptr;  // 0 without limit, else 1..31
  older::OptionByte Accept, Events, DinMention, DinLH, DinHL, DinNegate, DoutMention, DoutNegate;
  VSVBA_DakString *StationName = nullptr, *PIN = nullptr, *SCA = nullptr, *NotAuthorized = nullptr;
  VSVBA_DakString *MainPowerOff = nullptr, *MainPowerOn = nullptr, *DeviceOff = nullptr, *DeviceOn = nullptr;
  VSettingBit* AlwaysInternational = nullptr;  // kept in the configuration file only
  std::array<older::InputRow, older::kRows> Inputs{};
  std::array<older::OutputRow, older::kRows> Outputs{};
  std::array<older::PhoneRow, older::kRows> Phones{};
};

// The page frame of an older-layout module, as the module sees it. The frame lives in the ui library;
// the module makes it through a factory at the start of a build and frees it at the end of the
// teardown. Without a factory the module has no frame and still lays out, reads, writes, loads and
// saves.
class IOlderLayoutFrame {
public:
  virtual ~IOlderLayoutFrame() = default;
  virtual QObject* Object() = 0;
  // After the module made its settings: makes the rows, binds every control (registering each
  // binding with the module) and shows the pages.
  virtual void Bind(VOlderLayoutMap& module) = 0;
  // The always-international choice is shown at the advanced and expert user levels only.
  virtual void ShowAlwaysInternational(bool shown) = 0;
  // Before the teardown: the pages go invisible.
  virtual void HidePages() = 0;
};
using OlderFrameFactory = std::function<std::unique_ptr<IOlderLayoutFrame>(VOlderLayoutMap& module)>;

// The base of the older-layout modules.
class VOlderLayoutMap : public VPluggedMemoryMap, public IRowsShown {
public:
  // The header of the older units; the analog units and terminals have 64 bytes.
  static constexpr int kShortHeaderLength = 32;

  VOlderLayoutMap(VUniModule& owner, int enabled, int brandVariant, OlderFrameFactory frameFactory);
  ~VOlderLayoutMap() override;

  QObject* Frame() override;
  void OptionsChanged() override;
  void Teardown() override;

  // The user level is advanced or expert (the level choice shown and past its first entry).
  static bool AdvancedLevel();
  // The model name of the configuration built.
  virtual std::string BuiltModelName() const = 0;

  // The texts the live-values window names a digital input, a digital output or an analog input by,
  // by the device's own index; false where the unit has no such channel or nothing is built. The
  // kit's rows by default; a unit that keeps its channels elsewhere answers from them.
  virtual bool LiveInput(int index, KxDigInputTexts& out) const;
  virtual bool LiveOutput(int index, KxDigOutputTexts& out) const;
  virtual bool LiveAnalogInput(int index, KxAnalogTexts& out) const;

  TOlderSettings Settings;

  bool RowShown(const std::string& where, std::string& row, std::string& item, std::string& column) const override;

protected:
  std::string FileModelName() const override;
  // Makes the report and the frame, empties "configuration" (adding it when missing) and fills the
  // reserved words; gives "configuration".
  VZelXmlNode& StartBuild(std::unique_ptr<TReport> report, std::vector<std::string> reservedWords);
  // "pointers", `reserved` zero bytes, the used-length word where the layout has one, then
  // "eeOptions"; the header ends at headerLength (32, or 64 in the analog units).
  void BuildHeader(int reserved, int headerLength = kShortHeaderLength, bool usedLength = true);
  // The next option byte with its default; with bits, its splitter too.
  older::OptionByte NextOption(uint8_t def, bool bits = true);
  void NextReserved(int count);
  // A string group placed by its word, the next in "pointers"; appended to the image's root group.
  VESGDakGroup& StringGroup(const std::string& name);
  // A zero-terminated text appended to the group, with its element below `parent` (none: no element).
  VSVBA_DakString& Text(VESGDakGroup& group, VZelXmlNode* parent, const char* element);
  // A bit of an option byte as a "True"/"False" element below `parent`.
  void BitElement(const older::OptionByte& byte, int bit, VZelXmlNode* parent, const char* element);
  // The address word of "eeOptions", `reserved` zero bytes and the two signature bytes close
  // "pointers".
  void ClosePointers(uint8_t first, uint8_t second, int reserved = 0);
  void AppendFixed(VEepSettingGroup& group, uint8_t value);

  // The constraints the units put on their texts.
  void PlainText(VSettingVarByteArray& text);   // zero bytes out, 8-bit letters folded
  void InputName(VSettingVarByteArray& text);   // reserved words off its start, then as plain
  void OutputWord(VSettingVarByteArray& text);  // letters, digits and "_" only
  // A text of a row appended to its group, with its element below `row`; length-prefixed or
  // zero-terminated.
  VSettingVarByteArray& RowText(VESGDakGroup& group, VZelXmlNode* row, const char* element, bool lengthPrefixed);
  // The digital-input rows, one "DigitalInput" each below `inputs`, as the unit's plan gives them. A
  // group a unit lacks is none, and so is that text. Without rows: the module's inputs and bytes.
  struct InputTextGroups {
    VESGDakGroup *names, *stateL, *stateH, *messLH, *messHL;
    VESGDakGroup* stateX = nullptr;
  };
  void InputRows(const older::InputRowPlan& plan, const InputTextGroups& groups, VZelXmlNode* inputs,
                 std::span<older::InputRow> rows, const older::InputBits& bits);
  void InputRows(const older::InputRowPlan& plan, const InputTextGroups& groups, VZelXmlNode* inputs);
  // The digital-output rows, one "DigitalOutput" each below `outputs`, as the unit's plan gives them.
  // A row's pulse length is its byte, made before; a group a unit lacks is none.
  struct OutputTextGroups {
    VESGDakGroup *names, *stateL, *stateH, *pulses;
  };
  void OutputRows(const older::OutputRowPlan& plan, const OutputTextGroups& groups, VZelXmlNode* outputs,
                  std::span<older::OutputRow> rows, const older::OptionByte& mention,
                  const older::OptionByte& negate);
  // The phone rows below `phones`: the number, its accept and events bits (cleared while it is
  // empty) and, with a prefix group, its message prefix. Without rows: the module's phones and its
  // accept and events bytes.
  void PhoneRows(const older::PhoneRowPlan& plan, VESGDakGroup& numbers, VESGDakGroup* prefixes, VZelXmlNode* phones,
                 std::span<older::PhoneRow> rows, const older::OptionByte& accept, const older::OptionByte& events);
  void PhoneRows(const older::PhoneRowPlan& plan, VESGDakGroup& numbers, VESGDakGroup* prefixes, VZelXmlNode* phones);
  // The always-international bit (default on) with its element and the phone validators.
  VSettingBit& AlwaysInternational(VZelXmlNode* general, bool pdu, std::span<const older::PhoneRow> phones);
  void AlwaysInternational(VZelXmlNode* general, bool pdu);

  // The layout invalidated, the frame bound, the settings accepted and translated.
  void FinishBuild();
  // A row of a list the page shows, by its element: the caption names it (in the interface's code
  // page, as the language is when asked); with columns, a phone row's children are its cells.
  void ShowRow(const VZelXmlNode& element, std::function<std::string()> caption,
               const older::PhoneColumns* columns = nullptr);
  void ShowRow(const VZelXmlNode& element, std::function<std::string()> caption, std::vector<older::ShownCell> cells);
  // A row of a page's list by the page's caption and the row's number, its cells by their columns.
  void ShowPageRow(const VZelXmlNode& element, older::PageCaption page, int number,
                   std::vector<older::ShownCell> cells);
  // A text of a page beside its label, by the page's caption, the caption of the label's group
  // where it has one, and the label.
  void ShowPageField(const VZelXmlNode& element, older::PageCaption page, const older::PageField& field);
  // Those of the fields whose elements `parent` holds.
  void ShowPageFields(const VZelXmlNode& parent, older::PageCaption page, std::span<const older::PageField> fields);

  VZelXmlNode* Configuration = nullptr;
  VESGDakCRC* Pointers = nullptr;
  VESGDakGroup* Options = nullptr;

private:
  OlderFrameFactory FrameFactory;
  std::unique_ptr<IOlderLayoutFrame> FrameObject;
  // The module's channels as the live-values window asks for them.
  std::unique_ptr<KxMonitoringIo> MonitoringIo;
  std::unique_ptr<TReport> ReportObject;
  struct ShownRow {
    std::string path;
    std::function<std::string()> caption;
    std::vector<older::ShownCell> cells;
  };
  std::vector<ShownRow> ShownRows;
};

// Element forms of the settings the XML keeps as the pages show them, so a module loads and saves
// without its frame.

// A stand-alone bit as "True"/"False".
class VSettingBit2XmlText : public VSettingBitDependant {
public:
  VSettingBit2XmlText(VSettingBit& bit, VZelXmlNode* node) : VSettingBitDependant(bit), Node(node) {}
  bool GetValue() override;
  bool SetValue(bool) override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  VZelXmlNode* Node;
};

// A byte through a pair of text forms; a text that does not read keeps the byte and is reported.
class VSettingByte2XmlForm : public VSettingByteDependant {
public:
  using ToText = std::string (*)(uint8_t value);
  using FromText = bool (*)(const std::string& text, uint8_t& value);
  VSettingByte2XmlForm(VSettingByte& byte, VZelXmlNode* node, ToText to, FromText from)
      : VSettingByteDependant(byte), Node(node), To(to), From(from)
  {
  }
  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  VZelXmlNode* Node;
  ToText To;
  FromText From;
};

// A phone number as its edit text; a number that does not read keeps the old one and is reported.
class VTelNum2XmlText : public VSettingVarByteArrayDependant {
public:
  VTelNum2XmlText(VSettingVarByteArray& number, VZelXmlNode* node, bool pdu)
      : VSettingVarByteArrayDependant(number), Node(node), Pdu(pdu)
  {
  }
  std::string GetValue() override;
  bool SetValue(const std::string&) override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;
  std::string XmlPlace() const override;

private:
  VZelXmlNode* Node;
  bool Pdu;
};

namespace older {
// The validity period as the page shows it: in days ("3"), or with the interface language's unit
// letters; read back with those of any of the program's languages.
std::string ValidityText(uint8_t code);
bool ValidityFromText(const std::string& text, uint8_t& code);
// Tenths of a second with one decimal and a point ("2.5").
std::string TenthsText(uint8_t value);
bool TenthsFromText(const std::string& text, uint8_t& value);
} // namespace older
