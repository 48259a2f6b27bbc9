#pragma once
#include "lists/ui/ChannelRow.h"
#include "lists/ui/IListWindow.h"
#include "model/VEepSetting.h"

#include <QPointer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class VESGDakGroup;
class VPhoneXList;
class VSetting;
class VSettingBit2Check;
class VSettingBit2TComboIndex;
class VSettingByte;
class VSettingVarByteArray;
class VSettingWord;
class VSettingWord2TEdit;
class VSVBA2TEdit;
class VUserList;

// What a device module gives a digital input; absent parts stay null.
struct VOneDigInputParams {
  int number = 0;  // 0-based
  const std::vector<std::string>* reservedWords = nullptr;  // removed from the start of text 1
  VESGDakGroup* addressed = nullptr;                        // holds the input's texts
  VPhoneXList* phoneList = nullptr;
  // Text 1 is the name, text 2 the value text; 5 and 6 are optional; text 4 never makes the
  // input present.
  std::array<VSettingVarByteArray*, 6> texts{};
  VSettingByte* flagByte = nullptr;
  std::array<VSettingBit2Check*, 8> checks{};
  std::array<uint8_t, 3> options{};
  std::array<VSettingBit2TComboIndex*, 8> combos{};
  std::string groupName;
  VUserList* usersLH = nullptr;  // low to high
  VUserList* usersHL = nullptr;  // high to low
  std::array<VSettingWord2TEdit*, 2> delayBindings{};
  std::array<VSettingWord*, 2> delayWords{};
};

// The controls of one input row; null leaves that binding unbound.
struct VOneDigInputControls {
  QLabel* number = nullptr;
  std::array<QLineEdit*, 6> texts{};
  QAbstractButton* phones = nullptr;
  std::array<QWidget*, 8> checks{};
  std::array<QComboBox*, 8> combos{};
  QAbstractButton* usersLH = nullptr;
  QAbstractButton* usersHL = nullptr;
  std::array<QLineEdit*, 2> delays{};
  // The shared list windows the buttons open; kept from the last controls that gave them. They
  // outlive the input.
  const ListWindows* windows = nullptr;
};

// One digital input: its record in the input table (the children the module adds: number byte,
// address word of the addressed group, flag byte, delays), left out with the addressed group
// while everything of the input is empty.
class VOneDigInput : public VChannelGroup {
public:
  // The delay code of 0.1 s, the empty delay.
  static constexpr uint16_t EmptyDelay = 16;

  explicit VOneDigInput(const VOneDigInputParams& params);
  ~VOneDigInput() override;

  bool Read(VConfigByteArray& image, int& position, int length) override;

  void AttachControls(const VOneDigInputControls& controls);
  void AttachDelayEdits(QLineEdit* minutes1, QLineEdit* seconds1, QLineEdit* minutes2, QLineEdit* seconds2);
  void SetEnabled(bool enabled);
  bool IsEmpty(const VConfigByteArray& image) const override;

  const std::array<uint8_t, 3>& Options() const { return P.options; }
  // Short names of special inputs, set by the device module.
  std::string Caption;

private:
  // A button slot outlives the input while a window's callback still refers to it.
  using ButtonSlot = std::shared_ptr<QPointer<QAbstractButton>>;
  using WindowOf = IListWindow* ListWindows::*;
  IListWindow* Window(WindowOf which) const { return Windows ? Windows->*which : nullptr; }
  void BindButton(const ButtonSlot& slot, QAbstractButton* button, VSetting* list, WindowOf which);
  void Open(const ButtonSlot& slot, VSetting* list, WindowOf which);

  VOneDigInputParams P;
  const ListWindows* Windows = nullptr;
  std::array<VSVBA2TEdit*, 6> Edits{};
  QPointer<QLabel> NumberLabel;
  ButtonSlot PhonesButton = std::make_shared<QPointer<QAbstractButton>>();
  ButtonSlot UsersLHButton = std::make_shared<QPointer<QAbstractButton>>();
  ButtonSlot UsersHLButton = std::make_shared<QPointer<QAbstractButton>>();
  bool Enabled = true;
};
