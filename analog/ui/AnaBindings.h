#pragma once
// The control bindings of the analog records. They live on the records' settings (as dependants of
// the kind byte and of the settings they show), are created once per record on first use, and are
// handed to the controls of a page row or of a dialog while those show the record.
#include "model/VSettingByte.h"

#include <QPointer>

#include <array>

class QAbstractButton;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;
class TFormAnaIn7;
class TFormAnaOut7;
class VOneAnaInput7;
class VOneAnaOutput7;
class VActionList2Form;
class VSVBA2TEdit;
class VSVBA2TLabel;
class VSettingBit2Check;
class VSettingByte2TComboIndex;
class VSettingByte2TComboIndexCallbacked;

class VOneAnaInput7Bindings : public VSettingByteDependant {
public:
  // The input's bindings, made when first asked for.
  static VOneAnaInput7Bindings& Of(VOneAnaInput7& input);
  VOneAnaInput7Bindings(VSettingByte& kind, VOneAnaInput7& input);

  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }

  VOneAnaInput7& Input;
  VSVBA2TEdit* NameEdit = nullptr;
  VSVBA2TEdit* PrefixEdit = nullptr;
  VSVBA2TEdit* PostfixEdit = nullptr;
  VSVBA2TLabel* PrefixLabel = nullptr;
  VSVBA2TLabel* PostfixLabel = nullptr;
  // Decimals: bits 0-2 of the value format.
  VSettingByte2TComboIndex* DecimalsCombo = nullptr;
  // Items of the board's kind list; the KTY items also choose the sensor.
  VSettingByte2TComboIndexCallbacked* KindCombo = nullptr;
  VSettingBit2Check* SendStateCheck = nullptr;
  VSettingBit2Check* SendValueCheck = nullptr;
  VSettingBit2Check* RememberCheck = nullptr;
  VSettingByte2TComboIndex* FilterCombo = nullptr;
  // The controllers of the zone transitions' action lists LH0, HL0, LH1, HL1, LH2, HL2; the device
  // module sets them (none: the boundary has no action buttons).
  std::array<VActionList2Form*, 6> ActionForms{};

  // The controls of one page row; null leaves that binding without a control, all null detach.
  struct Row {
    QLabel* Caption = nullptr;
    QLineEdit* Name = nullptr;
    QWidget* SendState = nullptr;
    QWidget* SendValue = nullptr;
    QComboBox* Filter = nullptr;
    QWidget* Remember = nullptr;
    QAbstractButton* Details = nullptr;  // opens the analog-input dialog
    TFormAnaIn7* Dialog = nullptr;       // the dialog it opens
  };
  void AttachControls(const Row& row);
  void SetControlsEnabled(bool enabled);
  // The configuration goes: the dialog lets the input go and the row controls are released.
  void DetachControl() override;
  // Pressed while the dialog shows the input.
  void ShowDetailsOpen(bool open);
  // The dialog's refused edits, while it shows this input.
  bool FindRefused() override;

private:
  void Create();
  QPointer<QLabel> CaptionControl;
  QPointer<QAbstractButton> DetailsButton;
  QPointer<TFormAnaIn7> Dialog_;
};

class VOneAnaOutput7Bindings : public VSettingByteDependant {
public:
  static VOneAnaOutput7Bindings& Of(VOneAnaOutput7& output);
  VOneAnaOutput7Bindings(VSettingByte& kind, VOneAnaOutput7& output);

  uint8_t GetValue() override;
  bool SetValue(uint8_t) override { return false; }

  VOneAnaOutput7& Output;
  VSVBA2TEdit* NameEdit = nullptr;
  VSettingByte2TComboIndex* DecimalsCombo = nullptr;
  VSettingByte2TComboIndex* KindCombo = nullptr;
  VSettingBit2Check* SendStateCheck = nullptr;
  VSettingBit2Check* SendValueCheck = nullptr;

  struct Row {
    QLabel* Caption = nullptr;
    QLineEdit* Name = nullptr;
    QWidget* SendValue = nullptr;
    QAbstractButton* Details = nullptr;  // opens the analog-output dialog
    TFormAnaOut7* Dialog = nullptr;      // the dialog it opens
  };
  void AttachControls(const Row& row);
  void DetachControl() override;
  void ShowDetailsOpen(bool open);

private:
  void Create();
  QPointer<QAbstractButton> DetailsButton;
  QPointer<TFormAnaOut7> Dialog_;
};
