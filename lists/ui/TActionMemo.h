#pragma once
#include "lists/VAction.h"

#include <QPlainTextEdit>

// The text memo of an action window. Texts cross as device texts (kDeviceCodePage, as the pages'
// bindings have them, whatever the interface's language) with CR LF line ends; a letter the device
// lacks crosses as its plain letter. A maximum length (0: none) refuses typing or pasting beyond it,
// as the memo's own limit would.
class TActionMemo : public QPlainTextEdit, public IActionMemo {
  Q_OBJECT
public:
  explicit TActionMemo(QWidget* parent = nullptr);

  std::string GetText() override;
  bool TextRefused() override { return Refused; }
  std::string FoldedText() override;
  std::string TypedText() override;
  void SetText(const std::string& text) override;
  void SetFontColour(TColor colour) override;
  TColor FontColour() const { return Colour; }

  int MaxLength = 0;

private:
  void CutToMaxLength();
  TColor Colour = clWindowText;
  QString Previous;
  int PreviousCaret = 0;
  int Setting = 0;
  bool Refused = false, Folded = false;
};
