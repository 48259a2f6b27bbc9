#pragma once
#include "lists/VMostGlobalUserList.h"
#include "model/ModelServices.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class VActionList;
class VZelXmlNode;

// The system colour of window text, as the memo controls understand it.
inline constexpr TColor clWindowText = 0x80000008;

// The text memo an action edits itself in (the picker window's memo); texts are device texts
// (kDeviceCodePage, whatever the interface's) with the memo's own line ends.
class IActionMemo {
public:
  virtual ~IActionMemo() = default;
  virtual std::string GetText() = 0;
  // The last GetText met a character the device's code page has no letter for (it came as "?").
  virtual bool TextRefused() { return false; }
  // The memo's text as typed, in the interface's code page, when the last GetText put plain letters
  // for letters the device lacks; empty otherwise.
  virtual std::string FoldedText() { return {}; }
  // The memo's text as typed, in the interface's code page.
  virtual std::string TypedText() { return {}; }
  virtual void SetText(const std::string& text) = 0;
  virtual void SetFontColour(TColor colour) = 0;
};

// What the SMS preview needs of the current device module.
class ISmsMacroSource {
public:
  virtual ~ISmsMacroSource() = default;
  // None when the module has no station-name setting.
  virtual std::optional<std::string> StationName() = 0;
  // The first (name) or second (value) text of digital input or output index (0-based); none when
  // the channel does not exist.
  virtual std::optional<std::string> DigitalInputText(int index, bool second) = 0;
  virtual std::optional<std::string> DigitalOutputText(int index, bool second) = 0;
};

// The sound queue the tone preview plays through; it owns a loaded sound from then on.
class ISoundQueue {
public:
  virtual ~ISoundQueue() = default;
  virtual void LoadSoundFromMemory(const std::string& name, std::vector<uint8_t> wave) = 0;
  virtual void PlaySoundByName(const std::string& name) = 0;
};

// One entry of an action list.
class VAction {
public:
  explicit VAction(VActionList& owner) : Owner(owner) {}
  virtual ~VAction() = default;
  VAction(const VAction&) = delete;
  VAction& operator=(const VAction&) = delete;

  // The record of the list body: type byte, subset address, length, text.
  virtual std::string ToBytes() const { return std::string(1, '\0'); }
  // The record without its type byte; false when it is too short to hold the address and length.
  virtual bool FromBytes(std::string_view bytes) = 0;
  virtual bool DiffersFromAccepted() = 0;
  virtual bool Revert() = 0;
  virtual bool Accept();
  virtual bool SaveState() = 0;
  virtual bool RestoreState() = 0;
  virtual std::string GetSummary() = 0;
  virtual bool LoadFromXml(VZelXmlNode& element) = 0;
  // Appends the action's own element to the list's element.
  virtual void SaveToXml(VZelXmlNode& listElement) = 0;

  bool CommittedOnce() const { return CommittedOnce_; }
  bool IsAccepted() const { return AcceptedFlag; }
  void SetAccepted(bool accepted) { AcceptedFlag = accepted; }

protected:
  VActionList& Owner;
  bool CommittedOnce_ = false;
  bool AcceptedFlag = true;
};

// An action sent to a subset of the device-wide user table, with a text (SMS text or tones) kept
// in a current, a committed and a saved copy.
class VActionWithUsers : public VAction, public IMostGlobalSubsetOwner {
public:
  // Texts of a kind, looked up in section "EEPROM".
  struct KindTexts {
    const char* descriptionKey;
    const char* descriptionDefault;
    const char* summaryKey;
    const char* summaryDefault;
    const char* hintKey;
    const char* hintDefault;
  };

  VActionWithUsers(VActionList& owner, VMostGlobalUserList& table);
  ~VActionWithUsers() override;

  virtual uint8_t TypeByte() const = 0;
  virtual const char* ElementName() const = 0;
  virtual const char* TextElementName() const = 0;
  virtual const char* GetFormClass() const = 0;
  virtual const KindTexts& Texts() const = 0;
  // The text as the kind keeps it, and whether anything had to change.
  virtual std::string Normalise(std::string_view text, bool& changed) const = 0;
  // Whether the text holds a character the kind cannot hold at all: such a text is refused whole
  // (the memo stays red), never taken without it.
  virtual bool Refuses(std::string_view) const { return false; }
  // How much of the text the image record carries.
  virtual size_t ImageTextLimit() const = 0;
  // The value as the memo shows it.
  virtual std::string MemoText(const std::string& value) const { return value; }

  std::string ToBytes() const override;
  bool FromBytes(std::string_view bytes) override;
  bool DiffersFromAccepted() override;
  bool Revert() override;
  bool Accept() override;
  bool SaveState() override;
  bool RestoreState() override;
  std::string GetSummary() override;
  bool LoadFromXml(VZelXmlNode& element) override;
  void SaveToXml(VZelXmlNode& listElement) override;

  std::string GetDescription() const;
  std::string GetHint() const;
  // Memo binding: change and exit handlers.
  void SetMemo(IActionMemo* memo) { Memo = memo; }
  bool TakeFromControl();
  bool ShowValue();
  void TakeFromDialog();
  void ShowInDialog() { ShowValue(); }
  // What the memo's last take did to the typed text, told once when the editor's OK ends the edit:
  // letters held as plain ones, or a text not taken for a character the device has none for.
  void TellTakenText();
  void SaveUsersToXml(VZelXmlNode& element);

  const std::string& Text() const { return Value; }
  void SetText(std::string text) { Value = std::move(text); }
  const std::string& CommittedText() const { return Committed; }
  VMostGlobalUserList& Table() const { return Table_; }
  int SubsetIndex() const { return SubsetIndex_; }

  void SetSubsetIndex(int index) override { SubsetIndex_ = index; }
  void SubsetChanged() override;
  bool CommitsOwnSubset() const override { return true; }

protected:
  VMostGlobalUserList& Table_;
  int SubsetIndex_;
  IActionMemo* Memo = nullptr;
  int ShowInProgress = 0;
  std::string Value, Committed, Saved;
  std::string FoldedTyped, RefusedTyped;  // of the memo's last take, in the interface's code page
};

class VActionSMS : public VActionWithUsers {
public:
  // The record's text length byte and its record must fit an entry of the list body.
  static constexpr size_t MaxImageText = 251;

  using VActionWithUsers::VActionWithUsers;
  uint8_t TypeByte() const override { return 1; }
  const char* ElementName() const override { return "SMS"; }
  const char* TextElementName() const override { return "Text"; }
  const char* GetFormClass() const override { return "TFormKX6actSMS"; }
  const KindTexts& Texts() const override;
  std::string Normalise(std::string_view text, bool& changed) const override;
  size_t ImageTextLimit() const override { return MaxImageText; }
  std::string MemoText(const std::string& value) const override;

  // The message as the device would send it to the member at row selectedRow of the picker's
  // chosen-users list (-1: none focused): prefix, station name, text with its macros filled in.
  std::string PreviewText(ISmsMacroSource* module, int selectedRow) const;
  // Shows the preview in a message box.
  void Preview(ISmsMacroSource* module, int selectedRow) const;
};

class VActionDTMF : public VActionWithUsers {
public:
  // Tones, like SMS texts, must leave room for the record's head inside a 255-byte entry.
  static constexpr size_t MaxTones = 251;

  using VActionWithUsers::VActionWithUsers;
  uint8_t TypeByte() const override { return 2; }
  const char* ElementName() const override { return "DTMF"; }
  const char* TextElementName() const override { return "Tones"; }
  const char* GetFormClass() const override { return "TFormKX6actDTMF"; }
  const KindTexts& Texts() const override;
  std::string Normalise(std::string_view text, bool& changed) const override;
  bool Refuses(std::string_view text) const override;
  size_t ImageTextLimit() const override { return MaxTones; }
  bool LoadFromXml(VZelXmlNode& element) override;

  void Play(ISoundQueue& queue) const;
};

// Calls the users one after another; the first one answering cancels the rest of the list.
class VActionDomino : public VActionDTMF {
public:
  using VActionDTMF::VActionDTMF;
  uint8_t TypeByte() const override { return 3; }
  const char* ElementName() const override { return "DOMINO"; }
  const char* GetFormClass() const override { return "TFormKX6actDomino"; }
  const KindTexts& Texts() const override;
};

// Fills the macros of an SMS text as the device would (module none: no device module).
std::string ExpandSmsMacros(std::string_view text, ISmsMacroSource* module);
