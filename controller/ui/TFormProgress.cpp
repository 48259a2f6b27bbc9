/*
 * Shows a small frameless window with a caption, a gauge and a cancel button, and blocks the main
 * window meanwhile. ShowProgress centres it over the main window, records whether each direct
 * child widget is enabled and disables it; HideProgress puts those states back. The two calls work
 * as a pair through the recorded list, and repeating either one does nothing.
 */
#include "controller/ui/TFormProgress.h"

#include "controller/VUniModule.h"
#include "platform/UiText.h"
#include "widgets/ui/VZelGauge.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

TFormProgress::TFormProgress(QWidget* mainWindow) : platform::Form(nullptr), main_(mainWindow)
{
  setObjectName("FormProgress");
  SetBorderStyle(platform::BorderStyle::bsNone);
  setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(244, 101);
  auto* bevel = new QFrame(this);
  bevel->setObjectName("Bevel1");
  bevel->setFrameStyle(QFrame::Panel | QFrame::Raised);
  bevel->setGeometry(0, 0, 244, 101);
  LabelCaption = new QLabel(this);
  LabelCaption->setObjectName("LabelCaption");
  LabelCaption->setAlignment(Qt::AlignCenter);
  LabelCaption->setGeometry(8, 8, 228, 17);
  GaugeProg = new VZelGauge(this);
  GaugeProg->setObjectName("GaugeProg");
  GaugeProg->SetUnits("%");
  GaugeProg->SetAutoShowVals(false);
  GaugeProg->SetShowMaxValue(100);
  GaugeProg->setGeometry(8, 32, 228, 24);
  BtnCancel = new QPushButton(platform::UiToQString(VUniModule::Text("ProgressCancel", "Přerušit")), this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(84, 66, 75, 25);
  // The click just runs OnCancel, if set. The window stays up and the controls stay locked until
  // HideProgress is called.
  connect(BtnCancel, &QPushButton::clicked, this, [this] {
    if (OnCancel) OnCancel();
  });
}

void TFormProgress::SetCaption(const std::string& caption) { LabelCaption->setText(platform::UiToQString(caption)); }

void TFormProgress::SetGauge(int position, int maximum)
{
  // A maximum of 0 or less becomes 1, so the gauge is not given an empty range.
  GaugeProg->SetMaxValue(std::max(maximum, 1));
  GaugeProg->SetProgress(position);
}

void TFormProgress::ShowProgress()
{
  // A second pass would record the children as already disabled, and HideProgress would then leave
  // them disabled.
  if (isVisible()) return;
  if (main_) {
    const QRect g = main_->frameGeometry();
    move(g.center() - QPoint(width() / 2, height() / 2));
    recorded_.clear();
    // Disabling a direct child disables its descendants too, so one level is enough. Child windows
    // such as dialogs are skipped.
    for (QObject* o : main_->children())
      if (auto* w = qobject_cast<QWidget*>(o); w && !w->isWindow()) {
        recorded_.emplace_back(w, w->isEnabled());
        w->setEnabled(false);
      }
  }
  show();
  raise();
}

void TFormProgress::HideProgress()
{
  if (!isVisible()) return;
  hide();
  // The pointers are QPointers: a widget destroyed while the progress was shown reads as null and
  // is skipped.
  for (auto& [w, enabled] : recorded_)
    if (w) w->setEnabled(enabled);
  recorded_.clear();
}

#include "moc_TFormProgress.cpp"
