#pragma once
// Three-state analog inputs of the older devices: low, middle and high, two levels with a
// hysteresis each, and four transitions that can send a message text.
#include "model/VEepSetting.h"

#include <QPointer>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class IListWindow;
class QAbstractButton;
class QLabel;
class QLineEdit;
class QWidget;
class TFormAnaIn;
class VSetting;
class VSettingBit;
class VSettingBit2Check;
class VSettingByte;
class VSettingVarByteArray;
class VSettingWord;
class VSVBA2TEdit;
class VUserList;
class VZelXmlNode;
class XmlNodeElement;

// The settings a device module hands to a three-state input (kept by reference, never owned).
// Absent optional settings stay null.
struct TAnaInput3Settings {
  int Number = 0;  // 0-based; shown as Number + 1
  const std::vector<std::string>* ReservedWords = nullptr;  // removed from the start of the name
  VSettingVarByteArray* Name = nullptr;
  VSettingVarByteArray *StateL = nullptr, *StateM = nullptr, *StateH = nullptr;
  VSettingVarByteArray *TextLM = nullptr, *TextML = nullptr, *TextMH = nullptr, *TextHM = nullptr;
  VSettingBit *MentionState = nullptr, *MentionValue = nullptr, *Negate = nullptr;
  VSettingBit *SendLM = nullptr, *SendML = nullptr, *SendMH = nullptr, *SendHM = nullptr;
  VSettingByte* ExtraByte = nullptr;  // a plain 0 to 255 edit when given
  // The level edits: shown range, decimals and unit.
  std::string Suffix;
  int Decimals = 0;
  int ShownMin = 0;
  int ShownMax = 255;
  VZelXmlNode* XmlNode = nullptr;  // none: the input stays out of the configuration XML
  std::string LayoutName;
};

// The settings of input `i` of a module whose rows hold the texts and the scale (Name, StateL/M/H,
// MessLM/ML/MH/HM, Scale) and whose option runs hold the bits (AinMentionState, AinMentionValue,
// AinNegate, AinLM, AinML, AinMH, AinHM).
template <class Row, class Bits> TAnaInput3Settings AnaInput3SettingsOf(int i, const Row& in, Bits& bits)
{
  TAnaInput3Settings s;
  s.Number = i;
  s.Name = in.Name;
  s.StateL = in.StateL;
  s.StateM = in.StateM;
  s.StateH = in.StateH;
  s.TextLM = in.MessLM;
  s.TextML = in.MessML;
  s.TextMH = in.MessMH;
  s.TextHM = in.MessHM;
  s.MentionState = bits.AinMentionState.Bit(i);
  s.MentionValue = bits.AinMentionValue.Bit(i);
  s.Negate = bits.AinNegate.Bit(i);
  s.SendLM = bits.AinLM.Bit(i);
  s.SendML = bits.AinML.Bit(i);
  s.SendMH = bits.AinMH.Bit(i);
  s.SendHM = bits.AinHM.Bit(i);
  s.Suffix = in.Scale.UnitUi();
  s.Decimals = in.Scale.Decimals;
  s.ShownMin = in.Scale.ShownMin();
  s.ShownMax = in.Scale.ShownMax();
  return s;
}

// The controls of one page row; null leaves that binding without a control.
struct TAnaInput3Controls {
  QLabel* Number = nullptr;
  QWidget *MentionValue = nullptr, *MentionState = nullptr;
  QLineEdit* Name = nullptr;
  QWidget* Negate = nullptr;
  QLineEdit* StateL = nullptr;
  QWidget *SendLM = nullptr, *SendML = nullptr;
  QLineEdit *LevelLM = nullptr, *HystLM = nullptr;
  QLineEdit* StateM = nullptr;
  QWidget *SendMH = nullptr, *SendHM = nullptr;
  QLineEdit *LevelMH = nullptr, *HystMH = nullptr;
  QLineEdit* StateH = nullptr;
  QLineEdit* ExtraByte = nullptr;
  QAbstractButton* Details = nullptr;
};

// What the byte and the word variants share: the row bindings with their hints, the XML elements,
// and the dialog's own set of bindings with the snapshot that Cancel puts back.
class VOneAnaInput3 : public VEepSettingGroup {
public:
  ~VOneAnaInput3() override;

  void AttachControls(const TAnaInput3Controls& controls);
  // The dialog's bindings and the snapshot of every value; Detach lets the controls go.
  void AttachDialog(TFormAnaIn& dialog);
  void DetachDialog();
  // Puts the snapshot back and accepts.
  void CancelDialog();

  const TAnaInput3Settings& Settings() const { return S; }
  // The negate choice stays out of the dialog (set by the module after construction).
  bool HideNegate = false;

protected:
  explicit VOneAnaInput3(const TAnaInput3Settings& settings);
  // Creates the XML elements, the row bindings and the constraints; called by the variants once
  // their levels are known.
  void Build();
  // The edit binding of level i (0 level LM, 1 hysteresis LM, 2 level MH, 3 hysteresis MH) on
  // `edit`; cleanup (when given) learns how to take it away again.
  virtual VSetting* MakeLevelEdit(int i, QLineEdit* edit, std::vector<std::function<void()>>* cleanup) = 0;
  virtual void AttachLevelEdit(VSetting* binding, QLineEdit* edit) = 0;
  virtual std::function<void()> LevelSnapshot(int i) = 0;
  virtual void AddConstraints() = 0;
  virtual void ShowDialog() = 0;
  virtual void AttachUserButtons(TFormAnaIn&) {}
  virtual void DetachUserButtons(TFormAnaIn&) {}
  // What the dialog's user buttons may change, as a restore for the snapshot; none without them.
  virtual std::function<void()> UsersSnapshot() { return [] {}; }
  void AcceptAll();

  TAnaInput3Settings S;
  std::unique_ptr<XmlNodeElement> XmlView;
  std::array<VSettingBit2Check*, 7> Checks{};  // mention value, mention state, negate, LM, ML, MH, HM
  std::array<VSVBA2TEdit*, 4> Edits{};         // name, state L, M, H
  std::array<VSetting*, 4> LevelEdits{};
  VSetting* ExtraEdit = nullptr;
  QPointer<QLabel> NumberLabel;
  QPointer<QAbstractButton> DetailsButton;
  std::vector<std::function<void()>> DialogCleanup;
  std::vector<std::function<void()>> Snapshot;
  // The configuration had no unsaved change when the dialog took the input.
  bool SavedAtOpen = false;
};

// Levels and hysteresis in bytes (0 to 255 shown as the shown range), with per-transition user
// lists and a negate choice the module may hide.
class VOneAnaInputB : public VOneAnaInput3 {
public:
  struct Levels {
    VSettingByte *LevelLM, *HystLM, *LevelMH, *HystMH;
  };
  struct Users {
    VUserList *LM = nullptr, *MH = nullptr, *HM = nullptr, *ML = nullptr;
  };
  VOneAnaInputB(const TAnaInput3Settings& settings, const Levels& levels, const Users& users);
  VOneAnaInputB(const TAnaInput3Settings& settings, const Levels& levels);
  ~VOneAnaInputB() override;
  const Users& UserLists() const { return U; }
  // Opens the shared user-list window for a transition's list (0 LM, 1 ML, 2 MH, 3 HM).
  // Opens the user list of the transition in the shared window (none: nothing opens).
  void OpenUsers(int transition, IListWindow* window);

protected:
  VSetting* MakeLevelEdit(int i, QLineEdit* edit, std::vector<std::function<void()>>* cleanup) override;
  void AttachLevelEdit(VSetting* binding, QLineEdit* edit) override;
  std::function<void()> LevelSnapshot(int i) override;
  void AddConstraints() override;
  void ShowDialog() override;
  void AttachUserButtons(TFormAnaIn& dialog) override;
  void DetachUserButtons(TFormAnaIn& dialog) override;
  std::function<void()> UsersSnapshot() override;

private:
  Levels L;
  Users U;
};

// Levels and hysteresis in words: the levels map [StoredMin, StoredMax] onto the shown range, the
// hysteresis [0, StoredMax - StoredMin] onto [0, ShownMax - ShownMin].
class VOneAnaInputW : public VOneAnaInput3 {
public:
  struct Levels {
    VSettingWord *LevelLM, *HystLM, *LevelMH, *HystMH;
    int StoredMin = -32768;
    int StoredMax = 32767;
  };
  VOneAnaInputW(const TAnaInput3Settings& settings, const Levels& levels);
  ~VOneAnaInputW() override;

protected:
  VSetting* MakeLevelEdit(int i, QLineEdit* edit, std::vector<std::function<void()>>* cleanup) override;
  void AttachLevelEdit(VSetting* binding, QLineEdit* edit) override;
  std::function<void()> LevelSnapshot(int i) override;
  void AddConstraints() override;
  void ShowDialog() override;

private:
  Levels L;
};
