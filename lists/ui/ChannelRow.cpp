/*
 * Sets the look of a channel row's label and buttons from the state the row passes in. The three
 * shared functions skip a null widget. Glyph pictures are painted in code from the glyph's name,
 * so a name that matches no case still gets a picture.
 */
#include "lists/ui/ChannelRow.h"

#include "lists/ui/IListWindow.h"
#include "model/ui/ControlBinding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPainter>
#include <QPalette>
#include <QPixmap>

namespace channelrow {

void ShowNumber(QLabel* label, const std::string& caption, int number)
{
  // The number is zero-based: without a caption, 0 shows as "1".
  if (label) SetControlText(label, caption.empty() ? std::to_string(number + 1) : caption);
}

void ShowButtonOpen(QAbstractButton* button, bool open)
{
  if (!button) return;
  button->setCheckable(true);
  button->setChecked(open);
  QPalette p = button->palette();
  // The closed colour comes from the application palette, because the button's own may still hold
  // the red.
  p.setColor(QPalette::Button, open ? QColor(Qt::red) : QApplication::palette().color(QPalette::Button));
  button->setPalette(p);
}

namespace {

// The glyphs are drawn: an empty action list shows "...", one with actions its lines, a user picker
// two figures. The toolkit greys them on a disabled button.
QIcon DrawnGlyph(const std::string& glyph)
{
  QPixmap p(16, 16);
  p.fill(Qt::transparent);
  QPainter g(&p);
  g.setRenderHint(QPainter::Antialiasing);
  const QColor ink(0, 0, 128);
  if (glyph.starts_with("GLYPH_USERS")) {
    g.setPen(Qt::NoPen);
    g.setBrush(ink);
    // Each figure is 7 pixels wide: they span 1 to 8 and 8 to 15, inside the 16.
    for (const int x : {1, 8}) {
      g.drawEllipse(QRectF(x + 1.5, 2, 4, 4));
      g.drawRoundedRect(QRectF(x, 7, 7, 7), 2, 2);
    }
  } else if (glyph == "GLYPH_KLIC_EMPTY") {
    for (const int x : {2, 7, 12}) g.fillRect(x, 11, 2, 2, ink);
  } else {
    g.setPen(ink);
    for (int y = 3; y <= 12; y += 3) {
      g.fillRect(2, y, 2, 2, ink);
      g.drawLine(6, y, 13, y);
    }
  }
  return QIcon(p);
}

} // namespace

void ShowGlyph(QAbstractButton* button, const std::string& glyph)
{
  if (!button) return;
  button->setProperty("glyph", QString::fromStdString(glyph));
  button->setIcon(DrawnGlyph(glyph));
}

} // namespace channelrow
