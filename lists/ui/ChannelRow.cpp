#include "lists/ui/ChannelRow.h"

#include "lists/ui/IListWindow.h"
#include "model/ui/ControlBinding.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QPalette>

namespace channelrow {

void ShowNumber(QLabel* label, const std::string& caption, int number)
{
  if (label) SetControlText(label, caption.empty() ? std::to_string(number + 1) : caption);
}

void ShowButtonOpen(QAbstractButton* button, bool open)
{
  if (!button) return;
  button->setCheckable(true);
  button->setChecked(open);
  QPalette p = button->palette();
  p.setColor(QPalette::Button, open ? QColor(Qt::red) : QApplication::palette().color(QPalette::Button));
  button->setPalette(p);
}

void ShowGlyph(QAbstractButton* button, const std::string& glyph)
{
  if (!button) return;
  button->setProperty("glyph", QString::fromStdString(glyph));
  button->setIcon(QIcon(":/glyphs/" + QString::fromStdString(glyph) + ".png"));
}

} // namespace channelrow
