#pragma once
#include <vector>
#include "analog/AnalogDialogs.h"
#include "analog/ui/TFormAnaDialog.h"

#include <cstdint>
#include <string>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTabWidget;
class QToolButton;
class QPushButton;
class TMFEdit;
class TVSTEditor;
class VOneAnaInput7;
class VSettingByte;
namespace platform {
class VirtualStringTree;
struct VirtualNode;
} // namespace platform

// The details window of one analog input: kind, linear table, value format, zones with their
// boundaries, hysteresis, delays and action lists. It edits the input's settings and pool tables in
// place (no OK or Cancel); one instance serves every input, showing at most one at a time.
class TFormAnaIn7 : public TFormAnaDialog, public IAnaInputDialog {
  Q_OBJECT
public:
  explicit TFormAnaIn7(IAnalogDialogHost* host = nullptr, QWidget* parent = nullptr);
  ~TFormAnaIn7() override;

  // Shows the window for the input; none hides it.
  void ShowInput(VOneAnaInput7* input);
  VOneAnaInput7* Input() const { return Input_; }
  // The edits of the boundary shown whose texts were refused: they stay as typed and red, the values
  // in force hold, and the search before a write names them.
  std::vector<QWidget*> RefusedEdits() const;
  // What the user typed into such an edit; a delay's three boxes as one ("0:99:0").
  std::string TypedText(const QWidget* edit) const;
  // The name of such an edit's field, by the labels of its row ("Level ±" for the hysteresis).
  std::string FieldName(const QWidget* edit) const;
  void InputDestroyed(VOneAnaInput7& input) override;
  void SetCaption(VOneAnaInput7& input, const std::string& name) override;
  // After a change of the language.
  void UpdateCaption();

  // User values with the shown input's decimals (the old value when none is shown).
  std::string UserValueToText(uint16_t value) const;

  QLabel* LabelKind;
  QComboBox* ComboAinKind;
  QComboBox* ComboAinKind2;
  QComboBox* ComboAinKind3;
  QLabel* LabelUnitsPoint;
  QComboBox* AInTemplPts;
  QLabel* LabelUnitsPref;
  QLineEdit* AInTemplPref_;
  QLabel* LabelUnitsPost;
  QLineEdit* AInTemplPost;
  QToolButton* SBtnLinearAdd;
  QToolButton* SBtnLinearRem;

  platform::VirtualStringTree* VSTLevStat;
  QToolButton* SBtnLevelAdd;
  QToolButton* SBtnLevelRem;
  QFrame* ShapeStav;
  QFrame* ShapeTrans;
  QLabel* LabelState;
  QLabel* LabelStav;
  QLineEdit* EditStateName1;
  QLabel* LabelTrans;
  QLabel* LabelLevel;
  QLineEdit* EditLevel;
  QLabel* LabelPlusMinus;
  QLineEdit* EditHyst;
  QLabel* LabelPrefixSta;
  QLabel* LabelPostfixSta;
  QLabel* LabelDelayUp;
  QLabel* LabelDelayUp2;
  QLineEdit* EditDelayUp1;
  QLineEdit* EditDelayUp2;
  QLineEdit* EditDelayUp3;
  QLabel* LabDelay1;
  QLabel* LabDelay2;
  QLabel* LabelActionUp;
  QToolButton* AInActionUp;
  QLabel* LabelDelayDown;
  QLabel* LabelDelayDown2;
  QLineEdit* EditDelayDown1;
  QLineEdit* EditDelayDown2;
  QLineEdit* EditDelayDown3;
  QLabel* LabDelay3;
  QLabel* LabDelay4;
  QLabel* LabelActionDown;
  QToolButton* AInActionDown;

protected:
  void ShowNone() override { ShowInput(nullptr); }
  void Release() override;
  std::string LinearCellText(int row, int column) const override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Refused values keep the window open, and on the input they belong to.
  void closeEvent(QCloseEvent* event) override;

private:
  enum class Source { Level, Hyst, Delay };
  void BuildLinearPage();
  void BuildEventsPage();
  void HookTrees();
  int KindOfInput() const;
  void RefreshZones();
  void RefreshLinear();
  void SetStateArea(bool enabled);
  void SetTransitionArea(bool enabled);
  void AttachActionButtons(int boundary);
  void EditLevelChange(Source source);
  void EditLevelExit();
  void EditStateName1Change();
  void KindChanged(bool bySetting, bool force, uint8_t oldKind, uint8_t& newKind);
  void ValueFormatChanging(uint8_t newFormat, uint8_t oldFormat);
  void UnitsChanged(const std::string& units);
  void LinearAdd();
  void LinearRemove();
  void LevelAdd();
  void LevelRemove();
  std::string ZoneText(int row, bool staticText) const;
  // The focused boundary of the zone list, -1 when a boundary row is not focused.
  int FocusedBoundary() const;
  int FocusedRow(platform::VirtualStringTree* tree) const;
  void TreeKeyPress(platform::VirtualStringTree* tree, char16_t& key);
  bool CellEditable(platform::VirtualStringTree* tree, int row, int column) const;
  void Changed();

  VOneAnaInput7* Input_ = nullptr;
  // The input a kind question is open for; cleared when it is destroyed meanwhile.
  VOneAnaInput7* Asking_ = nullptr;
  int Updating = 0;
  char16_t EditKey = 0;
  // Per edit of the boundary shown (level, hysteresis, delay up, delay down): its text was refused.
  bool LevelRefused = false, HystRefused = false, DelayUpRefused = false, DelayDownRefused = false;
  int RefusedBoundary = -1;
  // The last text of a linear-table cell that was not taken, told when its edit ends.
  int RefusedCellColumn = -1;
  std::string RefusedCellText;
  // A state name the device has no character for: the tree cell's, told when its edit ends; whether
  // the name edit's text was told.
  std::string RefusedStateText, FoldedStateText;
  bool StateNameRefused = false, StateNameFolded = false;
  // The boundary's edits show the values in force again, in the normal colour.
  void ForgetRefusedTexts();
  void ReportRefusedCell();
  // When values typed for the input shown were refused: names them and answers true (the window
  // must stay with that input).
  bool NamesRefused();
  // Escape in a refused edit: the value in force comes back into its edit (a delay's three).
  bool RevertRefused(QObject* edit);
  // Another row was chosen while a boundary's values stand refused: that boundary's row comes back,
  // with a message naming them; true when it did.
  bool HoldRefusedRow();
};
