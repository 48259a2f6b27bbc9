#pragma once
#include "lists/ui/IListWindow.h"
#include "platform/ui/Form.h"

#include <vector>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
struct TRefusedEdit;
class VOneAnaInput3;
class VOneAnaInputB;
class VOneAnaInputW;

// The details window of a three-state analog input: every value of the input in one place, with
// OK and Cancel (Cancel puts back what the input held when the window took it). One instance serves
// every input; it stays on top.
class TFormAnaIn : public platform::Form {
  Q_OBJECT
public:
  explicit TFormAnaIn(QWidget* parent = nullptr);
  ~TFormAnaIn() override;

  static TFormAnaIn* Instance();

  // Gives the window to the input and shows it; none lets the held input go.
  void ShowInputB(VOneAnaInputB* input);
  void ShowInputW(VOneAnaInputW* input);
  VOneAnaInput3* Held() const { return Held_; }
  // The shared list windows the user-list buttons open; none: they open nothing. Outlives the window.
  const ListWindows* Windows = nullptr;
  // The input is going: a window holding it lets go and hides.
  void InputDestroyed(VOneAnaInput3& input);

  void BtnOKClick();
  void BtnCancelClick();

  QLabel* LabelName;
  QLineEdit* editName;
  QCheckBox* checkSendSt;
  QCheckBox* checkSendVa;
  QCheckBox* checkCpl;
  QGroupBox* GroupLM;
  QCheckBox* checkEventLM;
  QPlainTextEdit* memoLM;
  QCheckBox* checkEventML;
  QPlainTextEdit* memoML;
  QLineEdit* editLML;
  QLineEdit* editLMH;
  QToolButton* BtnUListLM;
  QToolButton* BtnUListML;
  QGroupBox* GroupMH;
  QCheckBox* checkEventMH;
  QPlainTextEdit* memoMH;
  QCheckBox* checkEventHM;
  QPlainTextEdit* memoHM;
  QLineEdit* editMHL;
  QLineEdit* editMHH;
  QToolButton* BtnUListMH;
  QToolButton* BtnUListHM;
  QLabel* LabelStateL;
  QLineEdit* editStateL;
  QLabel* LabelStateM;
  QLineEdit* editStateM;
  QLabel* LabelStateH;
  QLineEdit* editStateH;
  QLabel* LabelValueType;
  QComboBox* ComboValueType;
  QPushButton* BtnOK;
  QPushButton* BtnCancel;

protected:
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  void Take(VOneAnaInput3* input);
  // What was typed here and refused stays red and the window stays open until it is mended or
  // taken back with Cancel; true when there is any, after a message that names it.
  bool NamesRefused();
  std::vector<TRefusedEdit> RefusedHere();
  VOneAnaInput3* Held_ = nullptr;
};
