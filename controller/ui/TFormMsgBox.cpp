/*
 * Shows queued notices and modal questions in one shared window. AddMessage queues a notice and
 * ShowHead displays the front of Queue; OK removes it and shows the next or hides the window. Ask
 * borrows the same widgets, runs a nested event loop until the question ends, then restores them
 * and resumes the queue. Answer tells the two uses apart: -2 means no question, -1 a question
 * without a choice, 0 to 2 the chosen button. An application-wide event filter hides notices while
 * another modal window is open and brings them back afterwards.
 */
#include "controller/ui/TFormMsgBox.h"

#include "platform/MessageBox.h"
#include "platform/Questions.h"
#include "platform/UiText.h"

#include <QApplication>
#include <QCloseEvent>
#include <QEventLoop>
#include <QKeyEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>

#include <cstdio>

namespace {
// The icon takes x 8 to 40, so the text starts 8 pixels after it.
constexpr int kLabelLeft = 48;
constexpr int kRightMargin = 8;
constexpr int kTop = 8;
constexpr int kButtonHeight = 25;
// Compared with the window's width, icon and margins included, not with the text's alone.
constexpr int kWrapLimit = 500;
// A longer text scrolls: a list of a hundred settings still leaves the button on the screen.
constexpr int kTextHeightLimit = 400;
} // namespace

TFormMsgBox::TFormMsgBox(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormMsgBox");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint);
  // Each notice and question opens over the main window, not where the one before stood.
  SetPlacement(platform::Placement::OverMainAlways);
  Image1 = new QLabel(this);
  Image1->setObjectName("VZelImage1");
  Image1->setGeometry(8, kTop, 32, 32);
  TextScroll = new QScrollArea(this);
  TextScroll->setObjectName("TextScroll");
  TextScroll->setFrameShape(QFrame::NoFrame);
  TextScroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Made without a parent: setWidget below hands it to the scroll area, which then owns it.
  Label1 = new QLabel;
  Label1->setObjectName("Label1");
  Label1->setWordWrap(true);
  Label1->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  TextScroll->setWidget(Label1);
  Button1 = new QPushButton(this);
  Button1->setObjectName("Button1");
  Button1->hide();
  BtnOk = new QPushButton("OK", this);
  BtnOk->setObjectName("BtnOk");
  Button3 = new QPushButton(this);
  Button3->setObjectName("Button3");
  Button3->hide();
  connect(Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  resize(289, 113);
  // A notice never covers a modal dialog (a file dialog, say): it waits behind it.
  qApp->installEventFilter(this);
}

bool TFormMsgBox::OtherModalOpen() const
{
  const QWidget* modal = QApplication::activeModalWidget();
  return modal && modal != this;
}

// Sees the events of the whole application, but only looks: the result is the base class's, so no
// event is swallowed here.
bool TFormMsgBox::eventFilter(QObject* watched, QEvent* event)
{
  const QEvent::Type t = event->type();
  if ((t == QEvent::Show || t == QEvent::Hide) && watched != this && watched->isWidgetType()) {
    // The cast is valid because isWidgetType was tested just above.
    const auto* w = static_cast<QWidget*>(watched);
    // The modal stack changes after the event; look once it has.
    if (w->isWindow() && w->windowModality() != Qt::NonModal) QTimer::singleShot(0, this, [this] { FollowModal(); });
  }
  return platform::Form::eventFilter(watched, event);
}

// Leaves an open question alone, since Ask controls the window then. A notice hidden here stays at
// the front of Queue, so the same one comes back.
void TFormMsgBox::FollowModal()
{
  if (Answer != -2) return;
  if (OtherModalOpen()) {
    if (isVisible()) hide();
  } else if (!isVisible() && !Queue.empty()) {
    ShowHead();
  }
}

// 48 contains the bit 16, so it is tested first: 48 gives 1, 16 gives 0, and 64 or 0 gives 2.
int TFormMsgBox::NoticeIcon(int flags)
{
  if (flags == 48) return 1;
  if (flags & 16) return 0;
  return 2;
}

// Masks the icon bits, so button flags may be mixed in: 52 (48 + 4) gives 1, 36 (32 + 4) gives 3.
// Without an icon bit the result is 2.
int TFormMsgBox::QuestionIcon(int flags)
{
  if ((flags & 48) == 48) return 1;
  if (flags & 16) return 0;
  if (flags & 64) return 2;
  if (flags & 32) return 3;
  return 2;
}

// The index goes into the array unchecked, so it must be 0 to 3 in the order listed. It is
// remembered for Ask, which puts the notice's icon back.
void TFormMsgBox::SetIcon(int index)
{
  iconIndex_ = index;
  static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxCritical, QStyle::SP_MessageBoxWarning,
                                                 QStyle::SP_MessageBoxInformation, QStyle::SP_MessageBoxQuestion};
  Image1->setPixmap(style()->standardIcon(icons[index]).pixmap(32, 32));
}

// Sizes the window to its text. With minWidth 0, a text 200 pixels wide needs 48 + 200 + 8 = 256
// and stays on one line; one of 600 needs 656, passes the limit, and is wrapped within 500 - 56 =
// 444.
void TFormMsgBox::FitText(const QString& text, int minWidth)
{
  const QFontMetrics fm(Label1->font());
  const int oneLine = fm.horizontalAdvance(text);
  const int needed = kLabelLeft + oneLine + kRightMargin;
  int width = needed;
  int height = fm.height();
  if (minWidth >= needed) width = minWidth;
  else if (needed >= kWrapLimit) width = std::max(minWidth, kWrapLimit);
  // The width may shrink again to the longest wrapped line, but not below minWidth, which the
  // buttons need.
  if (width != needed) {
    const QRect r = fm.boundingRect(QRect(0, 0, width - kLabelLeft - kRightMargin, 10000), Qt::TextWordWrap, text);
    width = std::max(minWidth, kRightMargin + kLabelLeft + r.width());
    height = r.height();
  }
  // At least as tall as the icon, so that a single line is centred beside it.
  height = std::max(height, 32);
  Label1->setText(text);
  Label1->resize(width - kLabelLeft - kRightMargin, height);
  const int shown = std::min(height, kTextHeightLimit);
  // A scroll bar stands a margin clear of the text, not against its longest line.
  const int bar = shown < height ? TextScroll->verticalScrollBar()->sizeHint().width() + kRightMargin : 0;
  // The scroll area is reused, and a long text before this one may have left it scrolled down.
  TextScroll->verticalScrollBar()->setValue(0);
  TextScroll->setGeometry(kLabelLeft, kTop, width - kLabelLeft - kRightMargin + bar, shown);
  // The buttons stand at height() - kButtonHeight - 10, which leaves 12 pixels under the text.
  // Change these numbers together with ShowHead and Ask.
  setFixedSize(width + bar, kTop + shown + 12 + kButtonHeight + 10);
}

void TFormMsgBox::AddMessage(const std::string& text, const std::string& caption, int icon)
{
  // The mask drops button flags, so an information with such flags is still not echoed.
  if (echo_ && (icon & platform::MB_ICONMASK) != platform::MB_ICONINFORMATION) {
    const std::string line = platform::UiToConsole(text) + "\n";
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    ++echoed_;
  }
  // Queued in every case, so notices keep their order whether they show now or later.
  Queue.push_back({text, caption, icon});
  // While a question is open the notice waits; it is shown when the question ends, never over it.
  if (platform::QuestionOpen()) {
    platform::AskLater(this, [this] {
      if (!isVisible() && Answer == -2) ShowHead();
    });
    return;
  }
  // A visible window keeps its present notice; the new one follows when BtnOkClick reaches it.
  if (!isVisible() && Answer == -2) ShowHead();
}

// The entry stays in Queue while it is shown; BtnOkClick removes it. If another modal window is
// open nothing happens here, and FollowModal calls again once that one closes.
void TFormMsgBox::ShowHead()
{
  if (Queue.empty() || OtherModalOpen()) return;
  const Entry& e = Queue.front();
  setWindowTitle(platform::UiToQString(e.Caption));
  FitText(platform::UiToQString(e.Text), 0);
  const QFontMetrics fm(BtnOk->font());
  // A fifth wider than the caption plus 10, at least 75: a caption of 100 pixels gives 130, one of
  // 20 gives 75.
  const int w = std::max(fm.horizontalAdvance(BtnOk->text()) * 12 / 10 + 10, 75);
  // Must follow FitText, which sets the width and height used here.
  BtnOk->setGeometry((width() - w) / 2, height() - kButtonHeight - 10, w, kButtonHeight);
  SetIcon(NoticeIcon(e.Flags));
  setWindowModality(Qt::NonModal);
  show();
  raise();
  MakeDefault(BtnOk);
  activateWindow();
}

void TFormMsgBox::MakeDefault(QPushButton* button)
{
  for (QPushButton* b : {Button1, BtnOk, Button3}) {
    b->setAutoDefault(true);
    b->setDefault(b == button);
  }
  button->setFocus();
}

void TFormMsgBox::keyPressEvent(QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: {
    // The button with the focus, else the default one; a button on its own takes the key first.
    QPushButton* target = qobject_cast<QPushButton*>(focusWidget());
    // A focused widget that is not a button gives null here, and the visible default button is
    // taken instead.
    if (!target || !target->isVisible())
      for (QPushButton* b : {Button1, BtnOk, Button3})
        if (b->isVisible() && b->isDefault()) target = b;
    if (target) target->click();
    return;
  }
  case Qt::Key_Escape:
    // A question closed without a choice is its Cancel; a notice is seen.
    if (Answer != -2) EndQuestion(-1);
    else BtnOkClick();
    return;
  default: platform::Form::keyPressEvent(e);
  }
}

// Serves both uses: in a question this is the middle button, answer 1; otherwise it dismisses the
// front notice.
void TFormMsgBox::BtnOkClick()
{
  if (Answer != -2) return EndQuestion(1);
  if (!Queue.empty()) Queue.erase(Queue.begin());
  if (!Queue.empty()) ShowHead();
  else hide();
}

void TFormMsgBox::Button1Click() { EndQuestion(0); }
void TFormMsgBox::Button3Click() { EndQuestion(2); }

// Answer is set before the loop is told to quit, because Ask reads it once exec returns. Without
// an open question a click changes nothing.
void TFormMsgBox::EndQuestion(int answer)
{
  if (Answer == -2) return;
  Answer = answer;
  if (loop_) loop_->quit();
}

void TFormMsgBox::closeEvent(QCloseEvent* e)
{
  // Answer still holds the -1 that Ask gave it, so Ask returns "no choice".
  if (Answer != -2) {
    // Closed without a choice.
    if (loop_) loop_->quit();
    e->accept();
    return;
  }
  // Closing a notice counts as OK. If another one has taken its place the window is still visible,
  // and the close is refused so that it can be read.
  BtnOkClick();
  if (isVisible()) e->ignore();
  else e->accept();
}

// Returns the index of the button pressed, or -1 if closed without a choice. An empty middle
// caption leaves one button, and the right one needs a middle one. The call blocks, but events
// still run, so notices may be queued meanwhile.
int TFormMsgBox::Ask(const std::string& text, const std::string& caption, int icon,
                     const std::vector<std::string>& buttons, int bold)
{
  const std::string left = buttons.size() > 0 ? buttons[0] : std::string();
  const std::string middle = buttons.size() > 1 ? buttons[1] : std::string();
  const std::string right = buttons.size() > 2 ? buttons[2] : std::string();
  const bool wasVisible = isVisible();
  const QString okCaption = BtnOk->text(), savedTitle = windowTitle(), savedText = Label1->text();
  const int savedIcon = iconIndex_;
  // Qt applies a change of modality when a window is shown anew, so a visible notice must be
  // hidden first.
  if (wasVisible) hide();

  std::vector<QPushButton*> used{Button1};
  std::vector<std::string> captions{left};
  if (!middle.empty()) {
    used.push_back(BtnOk);
    captions.push_back(middle);
  }
  if (!middle.empty() && !right.empty()) {
    used.push_back(Button3);
    captions.push_back(right);
  }
  // Buttons of equal width, wide enough for the longest caption and at least 75 pixels.
  int widest = 75;
  for (size_t i = 0; i < used.size(); ++i) {
    used[i]->setText(platform::UiToQString(captions[i]));
    QFont f = used[i]->font();
    // Set before measuring, since bold letters are wider. With an index out of range no caption is
    // bold, and the default button is the nearest one.
    f.setBold(int(i) == bold);
    used[i]->setFont(f);
    widest = std::max(widest, QFontMetrics(f).horizontalAdvance(used[i]->text()) + 10);
  }
  const int n = int(used.size());
  // Room for n buttons with 10 pixels around each: two of the least width need 2 * 85 + 3 * 10 =
  // 200.
  const int minWidth = n * (widest + 10) + (n + 1) * 10;
  setWindowTitle(platform::UiToQString(caption));
  FitText(platform::UiToQString(text), minWidth);
  // Spreads the spare width evenly: at 260 pixels two buttons of 85 get gaps of 30 and stand at 30
  // and 145.
  const int gap = (width() - n * (widest + 10)) / (n + 1);
  for (QPushButton* b : {Button1, BtnOk, Button3}) b->hide();
  for (int i = 0; i < n; ++i) {
    used[size_t(i)]->setGeometry(gap + i * (widest + 10 + gap), height() - kButtonHeight - 10, widest + 10, kButtonHeight);
    used[size_t(i)]->show();
  }
  QPushButton* chosen = used[size_t(std::clamp(bold, 0, n - 1))];
  SetIcon(QuestionIcon(icon));

  // From here on the window counts as asking, and -1 is the result unless a button changes it.
  Answer = -1;
  QEventLoop loop;
  loop_ = &loop;
  setWindowModality(Qt::ApplicationModal);
  show();
  MakeDefault(chosen);
  activateWindow();
  {
    platform::QuestionScope open;  // questions raised meanwhile wait for this one
    loop.exec();
  }
  loop_ = nullptr;
  hide();
  setWindowModality(Qt::NonModal);
  const int result = Answer;
  // Must come before ShowHead below, so that OK dismisses notices again instead of answering.
  Answer = -2;

  Button1->hide();
  Button3->hide();
  // BtnOk was the middle button and may have been renamed, made bold or hidden.
  QFont f = BtnOk->font();
  f.setBold(false);
  BtnOk->setFont(f);
  BtnOk->setText(okCaption);
  BtnOk->show();
  Label1->setText(savedText);
  setWindowTitle(savedTitle);
  SetIcon(savedIcon);
  // A notice interrupted by the question is still at the front; ShowHead also lays it out again,
  // which restoring its text alone would not do.
  if (!Queue.empty()) ShowHead();
  (void)wasVisible;
  return result;
}

#include "moc_TFormMsgBox.cpp"
