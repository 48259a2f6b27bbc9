/*
 * Paints a scale from Min to Max, cut into three coloured zones by the values of two byte
 * settings. The widget's OnPaint event leads to Paint, which has Render draw the whole picture
 * into an image and copies it over. Changes of value or language only ask for a repaint; the two
 * values are read afresh in each Render.
 */
#include "model/ui/VSB22PaintBox.h"

#include "model/BindingForms.h"
#include "model/ModelServices.h"
#include "model/ui/ControlEvents.h"
#include "platform/UiText.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>
#include <cstdlib>
#include <stdexcept>

VSB22PaintBox::VSB22PaintBox(VSettingByte& byte, QWidget* paintBox, VSettingByte& secondByte, int min, int max,
                             std::string keyPrefix)
    : VSettingByteDependant(byte), PaintBox(paintBox), SecondByte(secondByte), Min(min), Max(max),
      KeyPrefix(std::move(keyPrefix))
{
  // Thrown before the hook is set: the destructor does not run for a half-built object, so a hook
  // set earlier would stay on the widget.
  if (max <= min) throw std::invalid_argument("VSB22PaintBox: empty scale");
  if (paintBox) ControlEvents::Of(paintBox).OnPaint.Set(this, [this](QPainter& p) { Paint(p); });
}

VSB22PaintBox::~VSB22PaintBox()
{
  // Clears the handler that captured this object; a missing widget gives no events, and a handler
  // set by another owner stays.
  if (ControlEvents* e = ControlEvents::Find(PaintBox.data())) e->OnPaint.ClearIfSetBy(this);
}

bool VSB22PaintBox::ShowValue()
{
  // update() only queues a paint, so several changes in a row can end in one.
  if (PaintBox) PaintBox->update();
  return false;
}

bool VSB22PaintBox::LanguageChanged()
{
  LLabel = modelsvc::Text("EEPROM", KeyPrefix + "_L", "L");
  HLabel = modelsvc::Text("EEPROM", KeyPrefix + "_H", "H");
  Units = modelsvc::Text("EEPROM", KeyPrefix + "_Units", " °C");
  Low = modelsvc::Text("EEPROM", KeyPrefix + "_Low", "Low");
  Medium = modelsvc::Text("EEPROM", KeyPrefix + "_Medium", "Medium");
  High = modelsvc::Text("EEPROM", KeyPrefix + "_High", "High");
  // The width of the texts decides where the scale starts, so the whole picture is drawn again.
  if (PaintBox) PaintBox->update();
  return false;
}

void VSB22PaintBox::Paint(QPainter& painter) const
{
  if (!PaintBox) return;
  painter.drawImage(0, 0, Render(PaintBox->width(), PaintBox->height()));
}

QImage VSB22PaintBox::Render(int W, int H) const
{
  // At least one pixel each way, since a painter cannot open on an empty image.
  QImage bitmap(std::max(W, 1), std::max(H, 1), QImage::Format_RGB32);
  QPainter p(&bitmap);
  if (PaintBox) p.setFont(PaintBox->font());
  const QFontMetrics fm = p.fontMetrics();
  auto q = [](const std::string& text) { return platform::UiToQString(text); };
  auto TW = [&](const std::string& text) { return fm.horizontalAdvance(q(text)); };
  const int TH = fm.height();

  p.setBrush(Qt::white);
  p.setPen(Qt::black);
  // The outline adds a pixel at the right and bottom, so this covers all W by H pixels of an image
  // that starts uninitialised.
  p.drawRect(0, 0, W - 1, H - 1);

  // Room for the widest label, number and unit. With x = 60, texts end at 66, lines start at 72
  // and bands at 78.
  const int x = std::max(TW(HLabel), TW(LLabel)) + TW(" ") +
                std::max(TW(std::to_string(Max)), TW(std::to_string(Min))) + TW(Units);
  const int vL = ZoneValue(static_cast<VSettingByte&>(*Parent()).GetValue(), Min);
  const int vH = ZoneValue(SecondByte.GetValue(), Min);
  const int hh = (TH + 1) / 2;
  auto y = [&](int v) { return ZoneRow(v, Min, Max, H, hh); };

  auto zone = [&](int yA, int yB, QColor colour, const std::string& text) {
    // QRect corners are inclusive, hence the - 1: rows 100 and 60 fill 60 to 99, so neighbours do
    // not overlap, and equal rows give height 0 and draw nothing.
    const QRect band(QPoint(x + 18, std::min(yA, yB)), QPoint(W - 6 - 1, std::max(yA, yB) - 1));
    if (band.height() <= 0 || band.width() <= 0) return;
    p.fillRect(band, colour);
    p.save();
    p.setClipRect(band);
    p.setPen(Qt::white);
    // A zone's name wider than its band shrinks to fit rather than lose its first and last letters.
    for (QFont small = p.font(); small.pointSizeF() > 5 && QFontMetrics(small).horizontalAdvance(q(text)) > band.width() - 2;) {
      // Half a point at a time, down to about 5 points; what is still too wide is cut by the clip,
      // and restore() brings the old font back.
      small.setPointSizeF(small.pointSizeF() - 0.5);
      p.setFont(small);
    }
    const QFontMetrics zm = p.fontMetrics();
    const int tw = zm.horizontalAdvance(q(text));
    // Centred between the band's edges: W = 200, x = 60 and a text 40 wide give (194 + 78 - 40) /
    // 2 = 116.
    const int tx = ((W - 6) + (x + 18) - tw) / 2;
    const int ty = (yA + yB - zm.height()) / 2;
    p.drawText(QRect(tx, ty, tw + 1, zm.height()), Qt::AlignLeft | Qt::AlignTop, q(text));
    p.restore();
  };
  zone(y(Min), y(vL), QColor(0, 128, 255), Low);
  zone(y(vL), y(vH), QColor(64, 192, 64), Medium);
  zone(y(vH), y(Max), QColor(255, 64, 0), High);

  p.setBrush(Qt::NoBrush);
  // The threshold texts go first; a scale text they would cover is left out (its line stays).
  // Plain names rather than a structured binding: clang before 16 refuses to capture those.
  const std::pair<int, int> tops = ZoneTextTops(y(vL), y(vH), TH, H);
  const int topL = tops.first, topH = tops.second;
  auto mark = [&](int at, QColor colour, const std::string& text, int top) {
    p.setPen(colour);
    p.drawLine(x + 12, at, W - 6, at);
    // Black marks the threshold texts, which would otherwise count as covered by themselves. With
    // TH = 15, a scale text 10 rows from one is left out, one 15 rows away stays.
    const bool covered = colour != Qt::black && (std::abs(top - topL) < TH || std::abs(top - topH) < TH);
    if (covered) return;
    const int w = TW(text);
    p.drawText(QRect(x + 6 - w, top, w + 1, TH), Qt::AlignLeft | Qt::AlignTop, q(text));
  };
  const QColor grey(128, 128, 128);
  mark(y(Min), grey, std::to_string(Min) + Units, y(Min) - TH / 2);
  // Zero gets a mark only strictly inside the scale; at either end it would repeat that end's
  // mark.
  if (Min < 0 && 0 < Max) mark(y(0), grey, "0" + Units, y(0) - TH / 2);
  mark(y(Max), grey, std::to_string(Max) + Units, y(Max) - TH / 2);
  mark(y(vL), Qt::black, LLabel + " " + std::to_string(vL) + Units, topL);
  mark(y(vH), Qt::black, HLabel + " " + std::to_string(vH) + Units, topH);
  // The painter has to let go of the image before it is returned.
  p.end();
  return bitmap;
}
