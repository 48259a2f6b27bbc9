#pragma once
#include "lists/ui/TFormKX6UserList.h"

class QAbstractButton;
class TActionMemo;
struct TPickerFormClass;

// The user picker of an action: the picker's controls under the action's text memo and its
// preview or play button.
class TFormKX6actBase : public TFormKX6UserList {
  Q_OBJECT
public:
  explicit TFormKX6actBase(QWidget* parent = nullptr);
  void SetInitialFocus() override;
  virtual TActionMemo* Memo() const = 0;
  virtual QAbstractButton* ActionButton() const = 0;

protected:
  // The row above the user lists: LabelMain, the memo, then `below`.
  void PlaceTop(TActionMemo* memo, QWidget* below);
};

class TFormKX6actSMS : public TFormKX6actBase {
  Q_OBJECT
public:
  explicit TFormKX6actSMS(QWidget* parent = nullptr);
  bool IsFormClass(const std::string& name) const override { return name == "TFormKX6actSMS"; }
  TActionMemo* Memo() const override { return Memo1; }
  QAbstractButton* ActionButton() const override;
  // Inserts a macro chosen in the macro chooser at the memo's caret.
  void BBtnMacroClick();

  TActionMemo* Memo1 = nullptr;
  QPushButton* BtnPreview = nullptr;
  QPushButton* BBtnMacro = nullptr;
};

// The tone windows of the DTMF and the domino call.
class TFormKX6actDTMF : public TFormKX6actBase {
  Q_OBJECT
public:
  // The tone memo's limit.
  static constexpr int MaxTones = 29;

  explicit TFormKX6actDTMF(QWidget* parent = nullptr);
  bool IsFormClass(const std::string& name) const override { return name == "TFormKX6actDTMF"; }
  TActionMemo* Memo() const override { return Memo2; }
  QAbstractButton* ActionButton() const override;

  TActionMemo* Memo2 = nullptr;
  QPushButton* BBtnPlay = nullptr;
  QLabel* LabelExplain = nullptr;
};

class TFormKX6actDomino : public TFormKX6actDTMF {
  Q_OBJECT
public:
  explicit TFormKX6actDomino(QWidget* parent = nullptr);
  bool IsFormClass(const std::string& name) const override { return name == "TFormKX6actDomino"; }
};

// The picker window class of an action kind, by its class name.
TPickerFormClass ActionPickerFormClass(const std::string& name);
