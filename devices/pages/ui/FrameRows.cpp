/*
 * Copies template controls into rows and lets a short set of rows scroll over a longer list of
 * items. CloneControl makes a hidden control of the same kind and leaves its naming and showing to
 * the caller. FrameRowList keeps the window: Configure sets the count and the bar's range, and
 * each later change of the bar runs Scrolled, which hands items to rows through the callbacks. The
 * callbacks should be set before Configure, because it runs Scrolled at once.
 */
#include "devices/pages/ui/FrameRows.h"

#include "controller/VPluggedMemoryMap.h"
#include "foundation/ui/TIACheckControl.h"
#include "foundation/ui/VZelFormTranslator.h"
#include "platform/DebugNote.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolButton>
#include <exception>
#include <string>

void CopyLabelLayout(QLabel* label, const QLabel* templ, int dx, int dy)
{
  label->setAlignment(templ->alignment());
  label->setWordWrap(templ->wordWrap());
  label->setAutoFillBackground(templ->autoFillBackground());
  label->setGeometry(templ->geometry().translated(dx, dy));
}

namespace {

// Carries over only what is listed for each class; an edit's text, for one, is left behind.
// qobject_cast accepts subclasses too, so a template of a subclass comes back as the plain class
// tested for.
QWidget* NewLike(QWidget* templ, QWidget* parent)
{
  if (auto* t = qobject_cast<QLabel*>(templ)) {
    auto* c = new QLabel(parent);
    c->setText(t->text());
    c->setFont(t->font());
    return c;
  }
  if (auto* t = qobject_cast<QLineEdit*>(templ)) {
    auto* c = new QLineEdit(parent);
    c->setAlignment(t->alignment());
    c->setMaxLength(t->maxLength());
    return c;
  }
  if (auto* t = qobject_cast<QComboBox*>(templ)) {
    auto* c = new QComboBox(parent);
    for (int i = 0; i < t->count(); ++i) c->addItem(t->itemIcon(i), t->itemText(i), t->itemData(i));
    c->setEditable(t->isEditable());
    return c;
  }
  if (auto* t = qobject_cast<TIACheckControl*>(templ)) {
    auto* c = new TIACheckControl(parent);
    c->Assign(*t);
    c->SetText({});
    return c;
  }
  if (auto* t = qobject_cast<QCheckBox*>(templ)) {
    auto* c = new QCheckBox(parent);
    c->setText(t->text());
    return c;
  }
  if (auto* t = qobject_cast<QToolButton*>(templ)) {
    auto* c = new QToolButton(parent);
    c->setIcon(t->icon());
    c->setIconSize(t->iconSize());
    c->setText(t->text());
    c->setToolButtonStyle(t->toolButtonStyle());
    c->setCheckable(t->isCheckable());
    c->setAutoRaise(t->autoRaise());
    // The copy starts up even when the template is pressed.
    c->setChecked(false);
    // The design's group index and all-up rule of speed buttons.
    c->setProperty("GroupIndex", t->property("GroupIndex"));
    c->setProperty("AllowAllUp", true);
    return c;
  }
  // Any other class yields a bare widget, which takes only the palette, tool tip and bounds.
  return new QWidget(parent);
}

} // namespace

QWidget* CloneControl(QWidget* templ, int dx, int dy, QWidget* parent)
{
  // The offsets apply to the template's own coordinates, even when the copy goes to another
  // parent.
  QWidget* target = parent ? parent : templ->parentWidget();
  QWidget* c = NewLike(templ, target);
  c->setPalette(templ->palette());
  c->setToolTip(templ->toolTip());
  // Buttons and boxes show their template's caption in every language; a row's label shows the
  // row's own text, which a translation must not replace.
  if (!qobject_cast<QLabel*>(c)) VZelFormTranslator::TranslateAsTemplate(c, templ);
  if (auto* l = qobject_cast<QLabel*>(c)) CopyLabelLayout(l, static_cast<QLabel*>(templ), dx, dy);
  else c->setGeometry(templ->geometry().translated(dx, dy));
  c->setVisible(false);
  return c;
}

FrameRowList::FrameRowList(int rows, int page) : rows_(rows), page_(page) {}

void FrameRowList::SetBar(QScrollBar* bar)
{
  // The bar is its own receiver in the connection below, so this cuts the old handler before
  // another bar takes over.
  if (bar_) QObject::disconnect(bar_, &QScrollBar::valueChanged, bar_, nullptr);
  bar_ = bar;
  if (!bar) return;
  QObject::connect(bar, &QScrollBar::valueChanged, bar, [this] {
    // Qt does not support exceptions leaving a slot, so a failing callback ends in a debug note.
    try {
      Scrolled();
    } catch (const std::exception& e) {
      DebugNote(std::string("row scroll: ") + e.what());
    }
  });
}

FrameRowList::~FrameRowList()
{
  // The handler holds `this`, and the bar may outlive the list. If the bar went first, the
  // QPointer is already null.
  if (bar_) QObject::disconnect(bar_, &QScrollBar::valueChanged, bar_, nullptr);
}

int FrameRowList::Position() const { return bar_ ? bar_->value() : 0; }

void FrameRowList::Configure(int count)
{
  count_ = count;
  const ScrollBarValues v = ConfigureScrollBar(count, page_);
  max_ = v.max;
  pageSize_ = v.pageSize;
  largeChange_ = v.largeChange;
  if (bar_) {
    // Keeps the bar from running Scrolled on half-set values; the call at the end does it once.
    // With a maximum of 19 and a page of 8 the range is 0 to 12, and position 12 shows items 12 to
    // 19.
    const QSignalBlocker quiet(bar_);
    // Qt's range counts first items in view; the list's maximum counts the last item.
    bar_->setRange(0, std::max(0, max_ - pageSize_ + 1));
    bar_->setPageStep(largeChange_);
    bar_->setSingleStep(1);
    bar_->setValue(0);
    bar_->setVisible(v.visible);
  }
  Scrolled();
}

void FrameRowList::Scrolled()
{
  const int p = Position();
  const int s = pageSize_;
  // Past the last full page the bar is moved back, and that change runs this handler again, so
  // this pass stops before binding anything. The new value is always lower, so the repeats end.
  if (p + s - 1 > max_ && bar_ && p > 0) {
    bar_->setValue(std::max(0, max_ - s + 1));
    return;
  }
  if (BeforeBind) BeforeBind(p, s, max_);
  // At position 12 with 8 rows, item 12 goes to row 0 and item 19 to row 7. On scrolling up, the
  // item leaving at the bottom is detached after its row has taken another, so Detach must release
  // that item alone.
  for (int i = 0; i < count_; ++i) {
    if (i >= p && i <= p + rows_ - 1) {
      if (Attach) Attach(i, i - p);
    } else if (Detach) {
      Detach(i);
    }
  }
  // Depends on the count, not the position: 5 items on 8 rows hide rows 5 to 7.
  if (ShowRow)
    for (int r = 0; r < rows_; ++r) ShowRow(r, r < count_);
}
