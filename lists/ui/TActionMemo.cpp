#include "lists/ui/TActionMemo.h"

#include "platform/UiText.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTextCursor>

TActionMemo::TActionMemo(QWidget* parent) : QPlainTextEdit(parent)
{
  // Connected before any binding hooks the change: the binding sees the text already cut.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { CutToMaxLength(); });
}

void TActionMemo::CutToMaxLength()
{
  if (MaxLength <= 0) return;
  const QString text = toPlainText();
  if (text.size() <= MaxLength) return;
  const int caret = std::min(textCursor().position(), int(MaxLength));
  const QSignalBlocker block(this);
  setPlainText(text.left(MaxLength));
  QTextCursor c = textCursor();
  c.setPosition(caret);
  setTextCursor(c);
}

std::string TActionMemo::GetText()
{
  std::string text;
  for (char c : platform::QStringToUi(toPlainText())) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

void TActionMemo::SetText(const std::string& text)
{
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  setPlainText(platform::UiToQString(plain));
}

void TActionMemo::SetFontColour(TColor colour)
{
  Colour = colour;
  QPalette p = palette();
  p.setColor(QPalette::Text, colour == clWindowText ? QApplication::palette().color(QPalette::Text)
                                                    : QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF),
                                                             int((colour >> 16) & 0xFF)));
  setPalette(p);
}
