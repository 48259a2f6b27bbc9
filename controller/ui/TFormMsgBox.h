#pragma once
#include "controller/ControllerServices.h"
#include "platform/ui/Form.h"

#include <string>
#include <vector>

class QLabel;
class QPushButton;

// The program's own message window: a queue of notices shown one after another in a non-modal
// window that stays on top, and modal questions with up to three free-text buttons.
class TFormMsgBox : public platform::Form, public IMessageWindow {
  Q_OBJECT
public:
  explicit TFormMsgBox(QWidget* parent = nullptr);

  void AddMessage(const std::string& text, const std::string& caption, int icon) override;
  int Ask(const std::string& text, const std::string& caption, int icon, const std::vector<std::string>& buttons,
          int bold) override;

  // Icon index: 0 error, 1 warning, 2 information, 3 question.
  static int NoticeIcon(int flags);
  static int QuestionIcon(int flags);

  // In an unattended run every notice but an information also goes to the error output, for the
  // script that started the run: nobody reads the window.
  void SetEchoToErrorOutput(bool on) { echo_ = on; }
  // Notices given to the error output so far.
  int LinesEchoed() const { return echoed_; }

  int QueueLength() const { return int(Queue.size()); }
  int IconIndex() const { return iconIndex_; }
  bool QuestionOpen() const { return Answer != -2; }

  void BtnOkClick();
  void Button1Click();
  void Button3Click();

  // A modal window other than this one is open: notices wait until it closes.
  bool OtherModalOpen() const;

protected:
  void closeEvent(QCloseEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

private:
  struct Entry {
    std::string Text, Caption;
    int Flags;
  };
  void ShowHead();
  void FollowModal();
  void FitText(const QString& text, int minWidth);
  void SetIcon(int index);
  void EndQuestion(int answer);
  // The button that takes Return and the focus, as on the platform's own boxes.
  void MakeDefault(QPushButton* button);

  std::vector<Entry> Queue;
  int Answer = -2;
  int iconIndex_ = 2;
  bool echo_ = false;
  int echoed_ = 0;
  class QScrollArea* TextScroll;
  QLabel* Label1;
  QLabel* Image1;
  QPushButton* Button1;
  QPushButton* BtnOk;
  QPushButton* Button3;
  class QEventLoop* loop_ = nullptr;
};
