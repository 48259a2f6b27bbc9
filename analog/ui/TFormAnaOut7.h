#pragma once
#include "analog/AnalogDialogs.h"
#include "analog/ui/TFormAnaDialog.h"

#include <cstdint>
#include <string>

class QComboBox;
class QLabel;
class QPushButton;
class QTabWidget;
class QToolButton;
class TMFEdit;
class TVSTEditor;
class VOneAnaOutput7;
namespace platform {
class VirtualStringTree;
} // namespace platform

// The details window of one analog output: its kind, which the user may change, and its linear
// table, which it only shows. It edits the output and its pool tables in place; one instance serves
// every output.
class TFormAnaOut7 : public TFormAnaDialog, public IAnaOutputDialog {
  Q_OBJECT
public:
  explicit TFormAnaOut7(IAnalogDialogHost* host = nullptr, QWidget* parent = nullptr);
  ~TFormAnaOut7() override;

  // Shows the window for the output; none hides it.
  void ShowOutput(VOneAnaOutput7* output);
  VOneAnaOutput7* Output() const { return Output_; }
  void OutputDestroyed(VOneAnaOutput7& output) override;
  void SetCaption(VOneAnaOutput7& output, const std::string& name) override;

  QLabel* LabelKind;
  QComboBox* ComboAoutKind;
  QLabel* LabelUnitsPoint;
  QComboBox* AOutTemplPts;
  QToolButton* SBtnLinearAdd;
  QToolButton* SBtnLinearRem;

protected:
  void ShowNone() override { ShowOutput(nullptr); }
  void Release() override;
  std::string LinearCellText(int row, int column) const override;

private:
  void KindChanged(bool bySetting, bool force, uint8_t oldKind, uint8_t& newKind);
  void RefreshLinear();
  void Changed();
  void LinearAdd();
  void LinearRemove();

  VOneAnaOutput7* Output_ = nullptr;
  // The output a kind question is open for; cleared when it is destroyed meanwhile.
  VOneAnaOutput7* Asking_ = nullptr;
  int Updating = 0;
};
