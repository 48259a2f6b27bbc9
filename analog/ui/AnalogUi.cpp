/*
 * Supplies the analog dialogs with message boxes, kind pictures and small text helpers. Each box
 * is shown while a TickHold keeps the host's tick held, and the hold ends when the function
 * returns or throws. The pictures are painted in code by Draw and gathered by Make into lists,
 * which are built on the first call and then shared by reference. A picture's position in its list
 * is the combo item it belongs to.
 */
#include "analog/ui/AnalogUi.h"

#include "foundation/ZelFormat.h"
#include "foundation/ZelFormatSettings.h"
#include "lists/UserTreeRules.h"
#include "model/ModelServices.h"
#include "platform/DebugNote.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"

#include <QPainter>
#include <QPainterPath>

namespace {

// Holds the tick for the time of a question, also when the box throws.
class TickHold {
public:
  // A null host is allowed; the box then appears with nothing held.
  explicit TickHold(IAnalogDialogHost* host) : host_(host)
  {
    if (host_) host_->HoldTick(true);
  }
  ~TickHold()
  {
    if (host_) host_->HoldTick(false);
  }
  // A copy would release the tick a second time, possibly while a box is still open.
  TickHold(const TickHold&) = delete;
  TickHold& operator=(const TickHold&) = delete;

private:
  IAnalogDialogHost* host_;
};

enum class Pic { Voltage, Current, Thermometer, Digital, DividedVoltage, OutVoltage, OutDigital };

// The coordinates in Draw are written for 32 pixels, so changing this alone would crop the
// pictures or leave a margin.
constexpr int Size = 32;

// The label is used only by the thermometer; the other pictures carry fixed text or none.
QPixmap Draw(Pic pic, const char* label)
{
  QPixmap pixmap(Size, Size);
  // A new QPixmap has undefined content, so the background must be cleared before painting.
  pixmap.fill(Qt::transparent);
  QPainter p(&pixmap);
  p.setRenderHint(QPainter::Antialiasing);
  QFont font(QStringLiteral("Sans"));
  font.setPixelSize(10);
  font.setBold(true);
  p.setFont(font);
  const auto meter = [&](QColor colour, const char* text) {
    p.setPen(QPen(colour.darker(150), 2));
    p.setBrush(colour.lighter(170));
    p.drawEllipse(QRectF(3, 3, 26, 26));
    p.setPen(colour.darker(200));
    // text[1] is the terminating zero for a single letter: "V" gets 15 pixels, while "mA" and
    // "30V" get 11 to fit the circle. The text must not be empty.
    font.setPixelSize(text[1] ? 11 : 15);
    // The painter keeps its own copy of the font, so a changed size counts only after setting it
    // again.
    p.setFont(font);
    p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QString::fromLatin1(text));
  };
  const auto wave = [&](QColor colour) {
    p.setPen(QPen(colour, 2.5));
    // Y grows downwards, so the line starts at the low level 24 and jumps to the high level 8,
    // twice.
    QPainterPath path(QPointF(3, 24));
    for (QPointF pt : {QPointF(10, 24), QPointF(10, 8), QPointF(19, 8), QPointF(19, 24), QPointF(26, 24),
                       QPointF(26, 8), QPointF(29, 8)})
      path.lineTo(pt);
    p.setBrush(Qt::NoBrush);
    p.drawPath(path);
  };
  switch (pic) {
  case Pic::Voltage: meter(QColor(30, 90, 200), "V"); break;
  case Pic::Current: meter(QColor(30, 150, 60), "mA"); break;
  case Pic::DividedVoltage: meter(QColor(200, 110, 20), "30V"); break;
  case Pic::Thermometer: {
    p.setPen(QPen(QColor(90, 90, 90), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(6, 2, 7, 21), 3.5, 3.5);
    p.setBrush(QColor(210, 40, 40));
    p.drawEllipse(QRectF(3.5, 19, 12, 12));
    // The red column is painted last and without an outline. Reaching from y 9 to 21, it covers
    // the bulb's edge at 19 and joins the two.
    p.setPen(Qt::NoPen);
    p.drawRect(QRectF(8, 9, 3, 12));
    // The text is drawn with the pen, which was just switched off, so it needs a colour again.
    p.setPen(QColor(60, 60, 60));
    font.setPixelSize(9);
    p.setFont(font);
    p.drawText(QRectF(14, 4, 18, 24), Qt::AlignCenter, QString::fromLatin1(label));
    break;
  }
  case Pic::Digital: wave(QColor(60, 60, 60)); break;
  case Pic::OutVoltage:
    meter(QColor(130, 60, 170), "V");
    p.setPen(QPen(QColor(130, 60, 170).darker(150), 2));
    // The stroke from the circle's rim to the corner tells the output's meter from the input's.
    p.drawLine(QPointF(24, 26), QPointF(31, 31));
    break;
  case Pic::OutDigital:
    wave(QColor(130, 60, 170));
    break;
  }
  return pixmap;
}

// Keeps the given order, which callers rely on as the item index. QPixmap needs the application
// object, so no list may be asked for before it exists.
TImageList Make(std::initializer_list<std::pair<Pic, const char*>> pictures)
{
  TImageList list;
  list.Width = Size;
  list.Height = Size;
  for (const auto& [pic, label] : pictures) list.Images.push_back(Draw(pic, label));
  return list;
}

} // namespace

void DebugNoteGuarded(const char* where, const char* what) { DebugNote(std::string(where) + ": " + what); }

namespace analogui {

// Only a Yes counts as consent; any other result of the box gives false.
bool AskYesNo(IAnalogDialogHost* host, const std::string& text, const std::string& caption)
{
  TickHold hold(host);
  return platform::MessageBox(text, caption, platform::MB_YESNO | platform::MB_ICONWARNING) == platform::IDYES;
}

void Refuse(IAnalogDialogHost* host)
{
  TickHold hold(host);
  platform::MessageBox(modelsvc::Text("AnalogDialogs", "RemoveRefused",
                                      "Položku nelze odebrat: tabulka už má nejmenší dovolený počet položek."),
                       modelsvc::Text("AnalogDialogs", "RemoveRefusedCaption", "Nelze odebrat"),
                       platform::MB_OK | platform::MB_ICONERROR);
}

// The limits arrive as finished text, so the caller chooses their decimals and separator.
void RefuseValue(IAnalogDialogHost* host, const std::string& typed, const std::string& lowest,
                 const std::string& highest)
{
  TickHold hold(host);
  platform::MessageBox(FormatArgs(modelsvc::Text("AnalogDialogs", "ValueRefused",
                                                 "Hodnotu „%1“ nelze zapsat: zařízení pojme jen číslo od %2 do %3. "
                                                 "Hodnota nebyla převzata, platí dosavadní."),
                                  {typed, lowest, highest}),
                       modelsvc::Text("AnalogDialogs", "ValueRefusedCaption", "Neplatná hodnota"),
                       platform::MB_OK | platform::MB_ICONWARNING);
}

// The lines are inserted directly after the colon, so a break before the first one must be part of
// the argument.
void KeepOpenForRefused(IAnalogDialogHost* host, const std::string& lines)
{
  TickHold hold(host);
  platform::MessageBox(FormatArgs(modelsvc::Text("AnalogDialogs", "RefusedKeepsOpen",
                                                 "Tyto hodnoty nelze převzít, a proto zůstávají červeně:%1\n"
                                                 "Opravte je, nebo je klávesou Esc vraťte na platné hodnoty; do té doby "
                                                 "okno zůstává otevřené."),
                                  {lines}),
                       modelsvc::Text("AnalogDialogs", "ValueRefusedCaption", "Neplatná hodnota"),
                       platform::MB_OK | platform::MB_ICONWARNING);
}

void RefuseDeviceText(IAnalogDialogHost* host, const std::string& typed)
{
  TickHold hold(host);
  // The hold is taken here because the report function is not given the host.
  ReportRefusedDeviceText(typed);
}

void TellFoldedDeviceText(IAnalogDialogHost* host, const std::string& typed)
{
  TickHold hold(host);
  ReportFoldedDeviceText(typed);
}

// Items 2 to 4 share the KTY picture, 5 is Ni and 6 the digital input. A change in the order of
// the kind items must be repeated here.
const TImageList& BaseKindImages()
{
  static const TImageList list = Make({{Pic::Voltage, ""},
                                       {Pic::Current, ""},
                                       {Pic::Thermometer, "KTY"},
                                       {Pic::Thermometer, "KTY"},
                                       {Pic::Thermometer, "KTY"},
                                       {Pic::Thermometer, "Ni"},
                                       {Pic::Digital, ""}});
  return list;
}

// Differs from the base list from item 3 on: 3 and 4 are Pt sensors, and there is no digital item.
const TImageList& ExpansionKindImages()
{
  static const TImageList list = Make({{Pic::Voltage, ""},
                                       {Pic::Current, ""},
                                       {Pic::Thermometer, "KTY"},
                                       {Pic::Thermometer, "Pt"},
                                       {Pic::Thermometer, "Pt"}});
  return list;
}

const TImageList& Kind255Images()
{
  static const TImageList list = Make({{Pic::DividedVoltage, ""}});
  return list;
}

// The index equals the output's kind byte: 0 voltage, 1 digital.
const TImageList& OutputKindImages()
{
  static const TImageList list = Make({{Pic::OutVoltage, ""}, {Pic::OutDigital, ""}});
  return list;
}

// Converts the unit for display. Only a unit consisting of the ohm sign alone is replaced, and
// only when the conversion lost it, leaving nothing or a question mark; other results are returned
// as converted.
std::string UnitText(const std::string& unitUtf8)
{
  const std::string text = modelsvc::UiDefaultLossy(unitUtf8);
  // The ohm sign is in neither code page of the languages.
  if (unitUtf8 == "\xCE\xA9" && (text.empty() || text == "?")) return "Ohm";
  return text;
}

// Asks the format settings at each call and keeps no copy here.
char Separator() { return ZelFormatSettings().DecimalSeparator; }

} // namespace analogui
