/*
 * Builds the wizard's page area and button row, and runs every page change. Clicks and unclaimed
 * Return or Escape keys end in the same three actions. A forward move asks the active page to
 * validate, searches for the nearest visible page, lets OnChanging refuse, then switches and fires
 * OnChange; a backward move skips the validation. The active page is the state that the search,
 * the validation and the Back button all depend on.
 */
#include "platform/ui/Wizard.h"

#include "platform/UiText.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

TbsWizardPage::TbsWizardPage(WizardPageKind kind, QWidget* parent) : QWidget(parent), kind_(kind)
{
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  if (kind != WizardPageKind::Interior) {
    // Welcome and completion pages carry the banner down their left side.
    auto* banner = new QFrame(this);
    // The style sheet selects by this name, so the gradient stays off frames placed inside the
    // banner.
    banner->setObjectName("Banner");
    banner->setFixedWidth(150);
    banner->setStyleSheet("QFrame#Banner { background: qlineargradient(x1:0, y1:0, x2:0, y2:1, "
                          "stop:0 #1f4e8c, stop:1 #6fa0d8); }");
    row->addWidget(banner);
  }
  body_ = new QWidget(this);
  body_->setObjectName("Body");
  row->addWidget(body_, 1);
}

TbsWizard::TbsWizard(QWidget* parent) : QWidget(parent)
{
  stack_ = new QStackedWidget(this);
  auto* line = new QFrame(this);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  error_ = new QLabel(this);
  error_->setObjectName("WizardError");
  error_->setStyleSheet("QLabel { color: #b00000; }");
  error_->setWordWrap(true);
  back_ = new QPushButton(this);
  back_->setObjectName("BtnBack");
  next_ = new QPushButton(this);
  next_->setObjectName("BtnNext");
  next_->setDefault(true);
  cancel_ = new QPushButton(this);
  cancel_->setObjectName("BtnCancel");
  // Outside a QDialog a push button ignores Return unless it is auto-default; the key would then
  // reach keyPressEvent and run Next while Back or Cancel has the focus.
  back_->setAutoDefault(true);
  cancel_->setAutoDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->setContentsMargins(8, 4, 8, 8);
  buttons->addWidget(error_, 1);
  buttons->addWidget(back_);
  buttons->addWidget(next_);
  buttons->addSpacing(8);
  buttons->addWidget(cancel_);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(stack_, 1);
  column->addWidget(line);
  column->addLayout(buttons);
  connect(back_, &QPushButton::clicked, this, [this] { Back(); });
  connect(next_, &QPushButton::clicked, this, [this] { Next(); });
  connect(cancel_, &QPushButton::clicked, this, [this] { Cancel(); });
}

void TbsWizard::AddPage(TbsWizardPage* page)
{
  pages_.push_back(page);
  stack_->addWidget(page);
  // The page must already be in the stack here, since QStackedWidget can only switch to a widget
  // it holds.
  if (!active_ && page->PageVisible) SetActivePage(page);
  UpdateButtons();
}

void TbsWizard::SetActivePage(TbsWizardPage* page)
{
  active_ = page;
  if (page) stack_->setCurrentWidget(page);
  UpdateButtons();
}

void TbsWizard::SetNextCaption(const QString& caption) { next_->setText(caption); }

TbsWizardPage* TbsWizard::Neighbour(int step) const
{
  auto at = std::find(pages_.begin(), pages_.end(), active_);
  if (at == pages_.end()) return nullptr;
  // The index is signed so that stepping back from page 0 gives -1 and ends the loop. With page 1
  // of 0 to 2 hidden, step 1 from page 0 tries 1, then returns 2.
  for (int i = int(at - pages_.begin()) + step; i >= 0 && i < int(pages_.size()); i += step)
    if (pages_[size_t(i)]->PageVisible) return pages_[size_t(i)];
  return nullptr;
}

void TbsWizard::MoveTo(TbsWizardPage* page)
{
  bool allow = true;
  OnChanging(active_, page, allow);
  if (!allow) return;
  // Cleared only once the move is allowed, so a refused Back leaves the validation message
  // standing.
  error_->clear();
  SetActivePage(page);
  OnChange();
}

void TbsWizard::Next()
{
  if (!active_) return;
  bool accept = true;
  std::string error;
  active_->OnValidate(accept, error);
  if (!accept) {
    error_->setText(UiToQString(error));
    return;
  }
  error_->clear();
  if (TbsWizardPage* next = Neighbour(1)) MoveTo(next);
  else OnFinish();
}

void TbsWizard::Back()
{
  if (TbsWizardPage* previous = Neighbour(-1)) MoveTo(previous);
}

void TbsWizard::Cancel()
{
  bool allow = true;
  OnCanceling(allow);
  if (allow) OnCancel();
}

void TbsWizard::keyPressEvent(QKeyEvent* e)
{
  if (e->key() == Qt::Key_Escape && e->modifiers() == Qt::NoModifier) {
    e->accept();
    bool allow = true;
    OnEscape(allow);
    if (allow) Cancel();
    return;
  }
  const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
  // Enter on the number pad arrives with KeypadModifier, which is masked out; Ctrl, Shift or Alt
  // still sends the key to the base class.
  if (!enter || (e->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) {
    QWidget::keyPressEvent(e);
    return;
  }
  e->accept();
  Next();
}

// PageVisible is a plain field, so changing it updates Back only at the next AddPage or
// SetActivePage.
void TbsWizard::UpdateButtons() { back_->setEnabled(active_ && Neighbour(-1)); }

} // namespace platform

#include "moc_Wizard.cpp"
