#pragma once
#include "platform/Event.h"
#include "platform/ui/Form.h"

#include <QObject>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <cstdint>
#include <string>


enum TitleBtnKind {
  titleBtnKindClose,
  titleBtnKindMaximize,
  titleBtnKindMinimize,
  titleBtnKindRestore,
  titleBtnKindHelp,
  titleBtnKindTrayMinimize,
  titleBtnKindCustom
};

// An extra button of a form's caption bar, to the left of the system buttons. The window manager
// draws the caption here, so the button keeps its settings, its tip text (8-bit, user-interface
// code page) and its hit-test code for a caption that can show it.
class VZelTitleButton : public QObject {
  Q_OBJECT
public:
  // The owner chain must lead to a form (std::runtime_error otherwise); more buttons than hit-test
  // codes is a std::out_of_range.
  explicit VZelTitleButton(QObject* owner);
  ~VZelTitleButton() override;

  int BtnPosition = 0;
  int Gap = 0;
  QPixmap Glyph;
  std::string Hint;
  bool KeepPressed = false;
  TitleBtnKind Kind = titleBtnKindTrayMinimize;
  bool PaintOffscreen = true;
  bool Visible = true;

  platform::Event<void()> OnClick;
  platform::Event<void(QObject* sender, QWidget* control, QPoint point)> OnControlMove, OnControlClick;

  platform::Form* Form() const { return form_; }
  // Unique per button, counted from 200.
  uint16_t HitTestCode() const { return code_; }

private:
  QPointer<platform::Form> form_;
  uint16_t code_;
};
