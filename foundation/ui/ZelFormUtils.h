#pragma once
#include <QPalette>
#include <QRect>
#include <QWidget>
#include <cstdint>
#include <string>

class QComboBox;
namespace platform {
class Form;
}

// Placing forms inside the desktop work area. Rectangles are in screen pixels; a form's rectangle is
// its frame.

// The work area, limited to the first monitor; with wideLimit, to its left half on screens wider
// than 16:9 or its top half on screens narrower than 8:9. False when the work area is unknown.
bool GetWorkArea(QRect& r, bool wideLimit);
// Shrinks the form to the work area, then moves it inside.
void FitFormToWorkAreaEx(QWidget* form, bool wideLimit);
void FitFormToWorkArea(QWidget* form);
// Centres the form over `owner`, else over the work area, else at (320, 240), then fits it.
void CenterFormOver(QWidget* form, QWidget* owner, bool wideLimit);
// A form about to open centred over the active window, then fitted; a shown form, or one with no other
// window active, stays where it is.
void CenterFormOverActiveWindow(QWidget* form);
// Moves the form so that at least margin pixels of its title bar stay inside the work area.
void KeepCaptionOnScreen(QWidget* form, int margin);

// The widget below `control` (itself included) whose window handle is `handle`, depth first.
QWidget* FindControlByHandle(QWidget* control, WId handle);
// The first form among the component and its owners.
platform::Form* OwnerForm(QObject* component);

// Sets a colour of an enabled control (active and inactive window) and leaves the disabled look to
// the style, so that a disabled control never looks editable.
void SetLiveColour(QPalette& palette, QPalette::ColorRole role, const QColor& colour);

// Font colours as Windows colour values (red in the low byte; system colours restore the default).
void SetFontColor(QWidget* control, uint32_t color);
void SetEditFontColor(QWidget* control, uint32_t color);
void SetComboFontColor(QComboBox* combo, uint32_t color);

// Selects the last item equal to `text` (8-bit, user-interface code page), else the last equal to it
// ignoring letter case. A drop-down list without a match keeps its selection and gives false; an
// editable combo takes the text as its edit text.
bool SelectComboText(QComboBox* combo, const std::string& text);

// The Boolean property "Checked" (or Qt's "checked"); an object without one gives a developer notice
// and its enabled state.
bool GetCheckedProp(QObject* obj);
// Sets that property when the object has one.
bool SetCheckedProp(QObject* obj, bool value);
