/*
 * Works out the usable part of the desktop and keeps forms inside it, and holds small helpers for
 * finding controls, colouring fonts, selecting combo texts and reading checked states. The placing
 * functions take their limits from GetWorkArea and leave the form alone when it fails, except that
 * centring falls back to a fixed point. They calculate with the frame rectangle, title bar and
 * borders included. The functions share no state, and the font setters lead to ApplyFontColour.
 */
#include "foundation/ui/ZelFormUtils.h"

#include "foundation/ZelUtils.h"
#include "platform/UiText.h"
#include "platform/ui/Form.h"
#include "platform/ui/Screen.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPalette>
#include <algorithm>

bool GetWorkArea(QRect& r, bool wideLimit)
{
  // The result is the overlap of the work area and the first monitor, held as exclusive right and
  // bottom edges until the end. When the function fails, r is left untouched.
  const platform::ScreenLayout screen = platform::CurrentScreenLayout();
  if (!screen.workArea) return false;
  int left = screen.workArea->x(), top = screen.workArea->y();
  int right = left + screen.workArea->width(), bottom = top + screen.workArea->height();
  if (!screen.monitors.empty()) {
    const QRect& m = screen.monitors.front();
    left = std::max(left, m.x());
    top = std::max(top, m.y());
    right = std::min(right, m.x() + m.width());
    bottom = std::min(bottom, m.y() + m.height());
  }
  // The ratios are compared by cross-multiplying in 64 bits, which avoids division. A 3840x1080
  // screen gives 34560 > 17280, so right is capped at 1920; a 1080x1920 screen gives 19440 <
  // 30720, so bottom is capped at 960. An exact 16:9 screen is not limited.
  if (wideLimit) {
    const int64_t w = screen.screenSize.width(), h = screen.screenSize.height();
    if (w * 9 > h * 16) right = std::min<int64_t>(right, w / 2);
    else if (w * 18 < h * 16) bottom = std::min<int64_t>(bottom, h / 2);
  }
  // QRect built from two points includes the second point, hence the minus one on the exclusive
  // edges.
  r = QRect(QPoint(left, top), QPoint(right - 1, bottom - 1));
  return true;
}

void FitFormToWorkAreaEx(QWidget* form, bool wideLimit)
{
  QRect area;
  if (!form || !GetWorkArea(area, wideLimit)) return;
  const QRect frame = form->frameGeometry();
  // resize() takes the size without the frame while the limits apply to the frame, so the
  // difference is kept here and subtracted before resizing.
  const QSize extra = frame.size() - form->size();
  const int w = std::min(frame.width(), area.width());
  const int h = std::min(frame.height(), area.height());
  int left = frame.x(), top = frame.y();
  // With an area from 0 to 1920, a frame 400 wide at 1800 is pulled back to 1520. Because w and h
  // are already cut to the area, this cannot push the form past the left or top edge.
  if (left + w > area.x() + area.width()) left = area.x() + area.width() - w;
  if (top + h > area.y() + area.height()) top = area.y() + area.height() - h;
  left = std::max(left, area.x());
  top = std::max(top, area.y());
  if (w != frame.width() || h != frame.height()) form->resize(w - extra.width(), h - extra.height());
  if (left != frame.x() || top != frame.y()) form->move(left, top);
}

void FitFormToWorkArea(QWidget* form) { FitFormToWorkAreaEx(form, false); }

void CenterFormOver(QWidget* form, QWidget* owner, bool wideLimit)
{
  if (!form) return;
  QPoint centre(320, 240);
  QRect area;
  if (owner) {
    // A child widget's own geometry is relative to its parent, so its position is mapped to the
    // screen first.
    const QRect r = owner->isWindow() ? owner->frameGeometry()
                                      : QRect(owner->mapToGlobal(QPoint(0, 0)), owner->size());
    centre = QPoint(r.x() + r.width() / 2, r.y() + r.height() / 2);
  } else if (GetWorkArea(area, wideLimit)) {
    centre = QPoint(area.x() + area.width() / 2, area.y() + area.height() / 2);
  }
  const QRect frame = form->frameGeometry();
  form->move(centre.x() - frame.width() / 2, centre.y() - frame.height() / 2);
  FitFormToWorkArea(form);
}

void CenterFormOverActiveWindow(QWidget* form)
{
  if (!form || form->isVisible()) return;
  QWidget* from = QApplication::activeWindow();
  if (from && from != form) CenterFormOver(form, from, false);
}

void KeepCaptionOnScreen(QWidget* form, int margin)
{
  QRect area;
  if (!form || !GetWorkArea(area, false)) return;
  const QRect frame = form->frameGeometry();
  // The whole frame may hang off the sides and the bottom, but never so far that the title bar
  // cannot be caught with the mouse.
  const int left = std::clamp(frame.x(), area.x() + margin - frame.width(), area.x() + area.width() - margin);
  // The inner max keeps the upper bound from falling below the lower one in an area shorter than
  // the margin, which std::clamp requires.
  const int top = std::clamp(frame.y(), area.y(), std::max(area.y(), area.y() + area.height() - margin));
  if (left != frame.x() || top != frame.y()) form->move(left, top);
}

QWidget* FindControlByHandle(QWidget* control, WId handle)
{
  if (!control) return nullptr;
  // winId() gives a widget a native window handle if it has none yet, so the search can create
  // handles for the widgets it visits.
  if (control->winId() == handle) return control;
  for (QObject* child : control->children())
    if (auto* w = qobject_cast<QWidget*>(child))
      if (QWidget* found = FindControlByHandle(w, handle)) return found;
  return nullptr;
}

platform::Form* OwnerForm(QObject* component)
{
  for (QObject* c = component; c; c = platform::OwnerOf(c))
    if (auto* form = qobject_cast<platform::Form*>(c)) return form;
  return nullptr;
}

namespace {

// With this bit set, the remaining bits of a colour value are ignored and the application's
// default text colour is used.
constexpr uint32_t kSystemColour = 0x80000000u;

void ApplyFontColour(QWidget* control, uint32_t color)
{
  if (!control) return;
  // The bytes run red, green, blue from the lowest up: 0x00FF8000 gives red 0, green 128, blue
  // 255.
  const QColor wanted = (color & kSystemColour) ? QPalette().color(QPalette::WindowText)
                                                : QColor(int(color & 0xFF), int((color >> 8) & 0xFF),
                                                         int((color >> 16) & 0xFF));
  QPalette pal = control->palette();
  // Setting a palette makes the control handle a palette change, so it is skipped when the text
  // colours already match.
  if (pal.color(QPalette::WindowText) == wanted && pal.color(QPalette::Text) == wanted) return;
  for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
    SetLiveColour(pal, role, wanted);
  control->setPalette(pal);
}

} // namespace

void SetLiveColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour)
{
  palette.setColor(QPalette::Active, role, colour);
  palette.setColor(QPalette::Inactive, role, colour);
}

void SetFontColor(QWidget* control, uint32_t color) { ApplyFontColour(control, color); }
void SetEditFontColor(QWidget* control, uint32_t color) { ApplyFontColour(control, color); }

void SetComboFontColor(QComboBox* combo, uint32_t color)
{
  ApplyFontColour(combo, color);
  // An editable combo shows its text in a line edit with its own palette; other combos have none.
  if (combo && combo->lineEdit()) ApplyFontColour(combo->lineEdit(), color);
}

bool SelectComboText(QComboBox* combo, const std::string& text)
{
  const QString wanted = platform::UiToQString(text);
  int index = -1;
  // The exact pass runs to its end before letter case is ignored, and each pass counts down so
  // that the last match wins. For the items "A", "a", "A", the text "a" selects index 1 and "A"
  // selects index 2.
  for (Qt::CaseSensitivity cs : {Qt::CaseSensitive, Qt::CaseInsensitive}) {
    for (int i = combo->count() - 1; i >= 0 && index < 0; --i)
      if (combo->itemText(i).compare(wanted, cs) == 0) index = i;
    if (index >= 0) break;
  }
  // An empty text without a match also clears the selection of a drop-down list, although the
  // result is still false.
  if (index >= 0 || wanted.isEmpty() || combo->isEditable()) combo->setCurrentIndex(index);
  if (index >= 0) return true;
  if (!combo->isEditable()) return false;
  // This must follow setCurrentIndex(-1), which empties the edit text.
  combo->setEditText(wanted);
  return true;
}

namespace {

const char* CheckedPropertyOf(QObject* obj)
{
  if (!obj) return nullptr;
  for (const char* name : {"Checked", "checked"}) {
    const QVariant v = obj->property(name);
    // A missing property reads as an invalid QVariant; one of another type is passed over too, so
    // callers can rely on a Boolean.
    if (v.isValid() && v.typeId() == QMetaType::Bool) return name;
  }
  return nullptr;
}

} // namespace

bool GetCheckedProp(QObject* obj)
{
  if (const char* name = CheckedPropertyOf(obj)) return obj->property(name).toBool();
  DebugNote("v KXInitu to bude delat problemy s modelEnabled");
  // A null object or one that is not a widget ends up here as false.
  auto* w = qobject_cast<QWidget*>(obj);
  return w && w->isEnabled();
}

bool SetCheckedProp(QObject* obj, bool value)
{
  const char* name = CheckedPropertyOf(obj);
  if (!name) return false;
  obj->setProperty(name, value);
  return true;
}
