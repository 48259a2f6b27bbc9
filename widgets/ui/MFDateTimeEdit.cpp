/*
 * Extends Qt's date-time picker to show a date or a time with the configured separators, to colour
 * itself by focus and required state, and to offer keys to handlers first. The kind selects the
 * display format and whether a calendar can pop up. A key press goes to the key-down handlers,
 * then the focus keys, then the key-press handlers, and last to Qt.
 */
#include "widgets/ui/MFDateTimeEdit.h"

#include "foundation/ZelFormatSettings.h"
#include "platform/UiText.h"

#include <QCalendarWidget>
#include <QKeyEvent>

TMFCustomDateTimeEdit::TMFCustomDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent), colours_(*this)
{
  resize(101, 21);
  setCalendarPopup(true);
  ApplyFormat();
  connect(this, &QDateTimeEdit::dateTimeChanged, this, [this] {
    colours_.TextChanged(text().isEmpty(), false);
    RaiseChange(this);
  });
}

TMFCustomDateTimeEdit::~TMFCustomDateTimeEdit() = default;

void TMFCustomDateTimeEdit::ApplyFormat()
{
  const TZelFormatSettings f = ZelFormatSettings();
  // A time-only format pins the date; a date format frees it again.
  clearMinimumDateTime();
  clearMaximumDateTime();
  if (kind_ == TDateTimeKind::dtkDate) {
    const QString d(QChar(f.DateSeparator));
    // With "." as the separator the format is d.M.yyyy, so days and months carry no leading zero.
    setDisplayFormat("d" + d + "M" + d + "yyyy");
    setCalendarPopup(true);
  } else {
    const QString t(QChar(f.TimeSeparator));
    setDisplayFormat("H" + t + "mm" + t + "ss");
    setCalendarPopup(false);
  }
}

void TMFCustomDateTimeEdit::SetKind(TDateTimeKind kind)
{
  if (kind == kind_) return;
  kind_ = kind;
  ApplyFormat();
}

void TMFCustomDateTimeEdit::SetLineStyle(TLineStyle style)
{
  lineStyle_ = style;
  update();
}

std::string TMFCustomDateTimeEdit::Text() const { return platform::QStringToUi(text()); }

bool TMFCustomDateTimeEdit::DropDownOpen() const { return calendarWidget() && calendarWidget()->isVisible(); }

void TMFCustomDateTimeEdit::focusInEvent(QFocusEvent* e)
{
  colours_.FocusIn();
  QDateTimeEdit::focusInEvent(e);
}

void TMFCustomDateTimeEdit::focusOutEvent(QFocusEvent* e)
{
  // Focus going to a popup, such as the calendar, is not leaving, so the focus colour stays.
  if (e->reason() != Qt::PopupFocusReason) colours_.FocusOut(text().isEmpty(), false);
  QDateTimeEdit::focusOutEvent(e);
}

void TMFCustomDateTimeEdit::keyPressEvent(QKeyEvent* e)
{
  int key = e->key();
  RaiseKeyDown(this, key, e->modifiers());
  if (key == 0) return;
  char16_t ch = TypedCharOf(e);
  if (ch) {
    if ((Keys & ksReturn) && ch == 13) {
      // The qualified call skips QDateTimeEdit's own focusNextPrevChild, which would step through
      // the day, month and year sections before leaving the control.
      QWidget::focusNextPrevChild(true);
      return;
    }
    if ((Keys & ksEscape) && ch == 27) {
      QWidget::focusNextPrevChild(false);
      return;
    }
    if (ch == 13) return; // never reaches the picker
    RaiseKeyPress(this, ch);
    if (ch == 0) return;
  }
  QDateTimeEdit::keyPressEvent(e);
}

#include "moc_MFDateTimeEdit.cpp"
