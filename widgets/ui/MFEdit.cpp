/*
 * Gives a line editor and a combo box the same behaviour: background colours that follow focus and
 * a required-but-empty state, keys that handlers can consume or replace, and an optional underline
 * look. Each editor owns a TMFColours, which writes to the editor's palette and remembers the
 * colour to go back to. Text changes go through Changed, which updates the colour before raising
 * OnChange. Key presses pass the key-down handlers, the focus keys and the key-press handlers
 * before Qt's own handling sees them.
 */
#include "widgets/ui/MFEdit.h"

#include "foundation/ui/ZelFormUtils.h"
#include "platform/UiText.h"
#include "widgets/ui/VSTEdit.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

Qt::Alignment ToQtAlignment(TAlignment a)
{
  switch (a) {
  case TAlignment::taRightJustify: return Qt::AlignRight | Qt::AlignVCenter;
  case TAlignment::taCenter: return Qt::AlignHCenter | Qt::AlignVCenter;
  default: return Qt::AlignLeft | Qt::AlignVCenter;
  }
}

TAlignment FromQtAlignment(Qt::Alignment a)
{
  // Only the horizontal flags count; left, justified or no horizontal flag at all come back as
  // left.
  if (a & Qt::AlignRight) return TAlignment::taRightJustify;
  if (a & Qt::AlignHCenter) return TAlignment::taCenter;
  return TAlignment::taLeftJustify;
}

// These keys are mapped by key code, so the result does not depend on the text in the event. Other
// keys give their first UTF-16 unit, and keys without text, such as the arrows, give 0.
char16_t TypedCharOf(const QKeyEvent* e)
{
  switch (e->key()) {
  case Qt::Key_Return:
  case Qt::Key_Enter: return 13;
  case Qt::Key_Escape: return 27;
  case Qt::Key_Backspace: return 8;
  case Qt::Key_Tab: return 9;
  default: return e->text().isEmpty() ? 0 : e->text().at(0).unicode();
  }
}

// Opens a painter on the control, so it may only be called from the control's paintEvent, after
// the base class has painted. In a control 21 pixels high the lines lie on rows 19 and 20.
void DrawUnderline(QWidget& control, TLineStyle style)
{
  QPainter p(&control);
  const QColor light = control.palette().color(QPalette::Light);
  const QColor shadow = control.palette().color(QPalette::Dark);
  const bool raised = style == TLineStyle::bsRaised;
  const int h = control.height();
  p.setPen(raised ? light : shadow);
  p.drawLine(0, h - 2, control.width() - 1, h - 2);
  p.setPen(raised ? shadow : light);
  p.drawLine(0, h - 1, control.width() - 1, h - 1);
}

namespace {

// The system window colour: the background an editor has by default.
QColor WindowColour() { return QApplication::palette().color(QPalette::Base); }

// A typed letter a..z in an empty field becomes upper case.
char16_t FirstUpper(char16_t ch, bool empty)
{
  // Only a..z are shifted, so 'c' (99) becomes 'C' (67) while an accented letter stays as typed.
  return empty && ch >= u'a' && ch <= u'z' ? char16_t(ch - u'a' + u'A') : ch;
}

// The key event to pass on when a handler changed the typed character.
QKeyEvent Retyped(const QKeyEvent* e, char16_t ch)
{
  // Only the text differs; key() still returns the code of the key that was pressed.
  return QKeyEvent(e->type(), e->key(), e->modifiers(), QString(QChar(ch)), e->isAutoRepeat(), ushort(e->count()));
}

} // namespace

TMFColours::TMFColours(QWidget& control) : FocusedColor(WindowColour()), control_(control)
{
  // Set in the body, not in the initializer list: Color() reads control_, which is declared after
  // NormalColor and so is bound later.
  NormalColor = Color();
}

QColor TMFColours::Color() const { return control_.palette().color(QPalette::Base); }

void TMFColours::SetColor(const QColor& color)
{
  QPalette p = control_.palette();
  SetLiveColour(p, QPalette::Base, color);
  SetLiveColour(p, QPalette::Button, color);
  control_.setPalette(p);
  // A colour set directly ends the parent-colour state, so callers that want both must call
  // SetParentColor after SetColor.
  parentColor_ = false;
}

// Copies the parent's window colour once. Switching off only clears the flag and leaves the
// current colour in place.
void TMFColours::SetParentColor(bool on)
{
  parentColor_ = on;
  if (on && control_.parentWidget()) {
    QPalette p = control_.palette();
    SetLiveColour(p, QPalette::Base, control_.parentWidget()->palette().color(QPalette::Window));
    control_.setPalette(p);
  }
}

void TMFColours::FocusIn()
{
  // The warning colour is never remembered as normal. Otherwise an empty required field that is
  // entered, filled and left would go back to yellow.
  if (Color() != RequiredColor) NormalColor = Color();
  if (Color() != FocusedColor) SetColor(FocusedColor);
}

void TMFColours::FocusOut(bool empty, bool underline)
{
  // The warning wins over the normal and the parent colour, so an empty required field keeps it in
  // the underline style too.
  if (Required && empty) return SetColor(RequiredColor);
  SetColor(NormalColor);
  if (underline) SetParentColor(true);
}

void TMFColours::TextChanged(bool empty, bool underline)
{
  // Fields that are not required return here, so their focus colour survives typing.
  if (!Required) return;
  if (empty) return SetColor(RequiredColor);
  SetColor(NormalColor);
  if (underline) SetParentColor(true);
}

void TMFColours::SetFocusedColor(const QColor& color)
{
  if (color == FocusedColor) return;
  FocusedColor = color;
  if (control_.hasFocus()) SetColor(color);
  control_.update();
}

void TMFColours::SetRequiredColor(const QColor& color, bool empty)
{
  if (color == RequiredColor) return;
  RequiredColor = color;
  if (empty && Required) SetColor(color);
}

// Switching on recolours only an empty field. Switching off undoes the warning: back to the
// parent's colour if that was in use, else to NormalColor, unless the field already has the system
// colour.
void TMFColours::SetRequired(bool on, bool empty)
{
  if (on == Required) return;
  Required = on;
  if (on) {
    if (empty) SetColor(RequiredColor);
  } else if (parentColor_) {
    SetParentColor(true);
  } else if (Color() != WindowColour()) {
    SetColor(NormalColor);
  }
}

// TMFCustomEdit

TMFCustomEdit::TMFCustomEdit(QWidget* parent) : QLineEdit(parent), colours_(*this)
{
  resize(101, 21);
  // Goes through the virtual Changed, so a derived editor can put its own handling in place of
  // this one.
  connect(this, &QLineEdit::textChanged, this, [this] { Changed(); });
}

TMFCustomEdit::~TMFCustomEdit() = default;

void TMFCustomEdit::SetAlignment(TAlignment a) { setAlignment(ToQtAlignment(a)); }

// The underline style drops the frame and blends into the parent; the other styles bring back the
// frame and the remembered normal colour.
void TMFCustomEdit::SetEditStyle(TEditStyle style)
{
  if (style == editStyle_) return;
  editStyle_ = style;
  if (style == esUnderline) {
    setFrame(false);
    colours_.SetParentColor(true);
  } else {
    setFrame(true);
    colours_.SetColor(colours_.NormalColor);
  }
  update();
}

void TMFCustomEdit::SetFocusedColor(const QColor& color) { colours_.SetFocusedColor(color); }

void TMFCustomEdit::SetLineStyle(TLineStyle style)
{
  // Outside the underline style the call is ignored and the value is not stored, so the edit style
  // has to be set first.
  if (editStyle_ != esUnderline || style == lineStyle_) return;
  lineStyle_ = style;
  update();
}

void TMFCustomEdit::SetRequired(bool on) { colours_.SetRequired(on, text().isEmpty()); }

void TMFCustomEdit::SetRequiredColor(const QColor& color) { colours_.SetRequiredColor(color, text().isEmpty()); }

void TMFCustomEdit::SetColor(const QColor& color)
{
  colours_.SetColor(color);
  // Without this the new colour would last only until the next focus change or text change
  // restored the old normal colour.
  colours_.NormalColor = color;
}

std::string TMFCustomEdit::Text() const { return platform::QStringToUi(text()); }

void TMFCustomEdit::SetText(const std::string& text) { setText(platform::UiToQString(text)); }

void TMFCustomEdit::Clear()
{
  clear();
  // clear() emits no textChanged when the text is already empty, so the warning colour is brought
  // up to date here as well.
  colours_.TextChanged(true, editStyle_ == esUnderline);
}

void TMFCustomEdit::Changed()
{
  colours_.TextChanged(text().isEmpty(), editStyle_ == esUnderline);
  RaiseChange(this);
}

void TMFCustomEdit::focusInEvent(QFocusEvent* e)
{
  colours_.FocusIn();
  QLineEdit::focusInEvent(e);
  // A click places the caret where it lands; other ways in select the text, or leave it as it is.
  if (e->reason() == Qt::MouseFocusReason) return;
  if (AutoSelect) selectAll();
  else deselect();
}

void TMFCustomEdit::focusOutEvent(QFocusEvent* e)
{
  colours_.FocusOut(text().isEmpty(), editStyle_ == esUnderline);
  QLineEdit::focusOutEvent(e);
}

// Enter is dropped unless EnterEndsEdit is off or the owner is a TVSTEditor with the Minimalistic
// option. Without an owner the cast gives null and Enter is dropped.
bool TMFCustomEdit::EnterDropped() const
{
  if (!EnterEndsEdit) return false;
  const auto* owner = qobject_cast<const TVSTEditor*>(Owner.data());
  return !(owner && owner->Options().Minimalistic);
}

// A true result tells the caller to pass the event on to QLineEdit. False also covers a replaced
// character, which has already been delivered from here.
bool TMFCustomEdit::HandleKey(QKeyEvent* e)
{
  int key = e->key();
  RaiseKeyDown(this, key, e->modifiers());
  if (key == 0) return false;
  char16_t ch = TypedCharOf(e);
  if (!ch) return true;
  if ((Keys & ksReturn) && ch == 13) {
    QWidget::focusNextPrevChild(true);
    return false;
  }
  if ((Keys & ksEscape) && ch == 27) {
    QWidget::focusNextPrevChild(false);
    return false;
  }
  // Comes after OnKeyDown and before OnKeyPress, so a dropped Enter is seen by key-down handlers
  // only.
  if (ch == 13 && EnterDropped()) return false;
  const char16_t typed = FirstCharUpperCase ? FirstUpper(ch, text().isEmpty()) : ch;
  char16_t handled = typed;
  RaiseKeyPress(this, handled);
  if (handled == 0) return false;
  // Compared with the original character, not with typed: 'a' in an empty field becomes 'A', and
  // even if no handler touches it the event must be rebuilt to insert the capital.
  if (handled != ch) {
    QKeyEvent retyped = Retyped(e, handled);
    QLineEdit::keyPressEvent(&retyped);
    // Qt looks at the original event to decide whether the parent gets the key, so the outcome is
    // copied back.
    e->setAccepted(retyped.isAccepted());
    return false;
  }
  return true;
}

void TMFCustomEdit::keyPressEvent(QKeyEvent* e)
{
  if (HandleKey(e)) QLineEdit::keyPressEvent(e);
}

bool TMFCustomEdit::event(QEvent* e)
{
  // Tab has to be caught here, because QWidget::event uses it to move the focus before
  // keyPressEvent would run.
  if (e->type() == QEvent::KeyPress && TabConsumed(static_cast<QKeyEvent*>(e))) return true;
  return QLineEdit::event(e);
}

bool TMFEditorEvents::TabConsumed(const QKeyEvent* e)
{
  // A key-press handler may take Tab (a cell edit going on to the next column) before the focus moves.
  if (e->key() != Qt::Key_Tab || (e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)))
    return false;
  char16_t ch = 9;
  // This class is no QObject itself; the dynamic_cast crosses over to the QObject side of the
  // editor that inherits both.
  RaiseKeyPress(dynamic_cast<QObject*>(this), ch);
  return ch == 0;
}

void TMFCustomEdit::paintEvent(QPaintEvent* e)
{
  QLineEdit::paintEvent(e);
  if (editStyle_ == esUnderline) DrawUnderline(*this, lineStyle_);
}

// TMFCustomComboEdit

TMFCustomComboEdit::TMFCustomComboEdit(QWidget* parent) : QComboBox(parent), colours_(*this)
{
  resize(101, 21);
  setEditable(true);
  connect(this, &QComboBox::currentTextChanged, this, [this] { Changed(); });
}

TMFCustomComboEdit::~TMFCustomComboEdit() = default;

void TMFCustomComboEdit::SetAlignment(TAlignment a)
{
  if (a == alignment_) return;
  alignment_ = a;
  // A combo that is not editable has no line edit; alignment_ keeps the value until SetStyle
  // creates one.
  if (lineEdit()) lineEdit()->setAlignment(ToQtAlignment(a));
}

void TMFCustomComboEdit::SetEditStyle(TEditStyle style)
{
  if (style == editStyle_) return;
  editStyle_ = style;
  setFrame(style != esUnderline);
  if (style == esUnderline) colours_.SetParentColor(true);
  else colours_.SetColor(colours_.NormalColor);
  update();
}

void TMFCustomComboEdit::SetFocusedColor(const QColor& color) { colours_.SetFocusedColor(color); }

void TMFCustomComboEdit::SetLineStyle(TLineStyle style)
{
  if (editStyle_ != esUnderline || style == lineStyle_) return;
  lineStyle_ = style;
  update();
}

void TMFCustomComboEdit::SetRequired(bool on) { colours_.SetRequired(on, currentText().isEmpty()); }

void TMFCustomComboEdit::SetRequiredColor(const QColor& color)
{
  colours_.SetRequiredColor(color, currentText().isEmpty());
}

void TMFCustomComboEdit::SetColor(const QColor& color)
{
  colours_.SetColor(color);
  colours_.NormalColor = color;
}

void TMFCustomComboEdit::SetStyle(TComboBoxStyle style)
{
  if (style == Style()) return;
  // Changing editability can change the current text, and blocking the signals keeps that from
  // reaching Changed and the OnChange handlers.
  const QSignalBlocker quiet(this);
  setEditable(style == csDropDown);
  // Making the combo editable creates a new line edit, which does not know the stored alignment.
  if (lineEdit()) lineEdit()->setAlignment(ToQtAlignment(alignment_));
}

std::string TMFCustomComboEdit::Text() const { return platform::QStringToUi(currentText()); }

void TMFCustomComboEdit::SetText(const std::string& text)
{
  const QString q = platform::UiToQString(text);
  // An editable combo takes any text. A fixed list takes only an exact item; otherwise findText
  // gives -1 and the selection is cleared.
  if (isEditable()) setEditText(q);
  else setCurrentIndex(findText(q, Qt::MatchExactly));
}

bool TMFCustomComboEdit::DropDownOpen() const { return view() && view()->isVisible(); }

void TMFCustomComboEdit::Changed()
{
  colours_.TextChanged(currentText().isEmpty(), editStyle_ == esUnderline);
  RaiseChange(this);
}

void TMFCustomComboEdit::focusInEvent(QFocusEvent* e)
{
  colours_.FocusIn();
  QComboBox::focusInEvent(e);
  // Focus coming back from the closing list leaves the selection alone, as a mouse click does.
  if (lineEdit() && e->reason() != Qt::MouseFocusReason && e->reason() != Qt::PopupFocusReason) {
    if (AutoSelect) lineEdit()->selectAll();
    else lineEdit()->deselect();
  }
}

void TMFCustomComboEdit::focusOutEvent(QFocusEvent* e)
{
  // The combo's own list taking the focus is no leaving.
  if (e->reason() != Qt::PopupFocusReason) colours_.FocusOut(currentText().isEmpty(), editStyle_ == esUnderline);
  QComboBox::focusOutEvent(e);
}

void TMFCustomComboEdit::keyPressEvent(QKeyEvent* e)
{
  int key = e->key();
  RaiseKeyDown(this, key, e->modifiers());
  if (key == 0) return;
  const char16_t ch = TypedCharOf(e);
  if (ch) {
    if ((Keys & ksReturn) && ch == 13) {
      QWidget::focusNextPrevChild(true);
      return;
    }
    if ((Keys & ksEscape) && ch == 27) {
      QWidget::focusNextPrevChild(false);
      return;
    }
    // Enter goes on only while the list is open; otherwise it ends here, before OnKeyPress.
    if (ch == 13 && !DropDownOpen()) return;
    const char16_t typed = FirstCharUpperCase ? FirstUpper(ch, currentText().isEmpty()) : ch;
    char16_t handled = typed;
    RaiseKeyPress(this, handled);
    if (handled == 0) return;
    if (handled != ch) {
      QKeyEvent retyped = Retyped(e, handled);
      QComboBox::keyPressEvent(&retyped);
      return;
    }
  }
  QComboBox::keyPressEvent(e);
}

bool TMFCustomComboEdit::event(QEvent* e)
{
  if (e->type() == QEvent::KeyPress && TabConsumed(static_cast<QKeyEvent*>(e))) return true;
  return QComboBox::event(e);
}

void TMFCustomComboEdit::paintEvent(QPaintEvent* e)
{
  QComboBox::paintEvent(e);
  if (editStyle_ == esUnderline) DrawUnderline(*this, lineStyle_);
}

#include "moc_MFEdit.cpp"
