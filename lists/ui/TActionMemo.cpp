/*
 * Converts an action's text between the widget's Unicode with LF line ends and device bytes with
 * CR LF, and enforces the length limit. A change of text passes through CutToMaxLength, which
 * either remembers the new text and caret or restores the remembered ones. TextRefused and
 * FoldedText rely on flags that GetText sets, so call GetText first.
 */
#include "lists/ui/TActionMemo.h"

#include "foundation/ui/ZelFormUtils.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"

#include <QApplication>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

TActionMemo::TActionMemo(QWidget* parent) : QPlainTextEdit(parent)
{
  // Connected before any binding hooks the change: the binding sees the text already cut.
  connect(this, &QPlainTextEdit::textChanged, this, [this] { CutToMaxLength(); });
}

void TActionMemo::CutToMaxLength()
{
  // An overlong text may be edited but not grown: with a limit of 10 and 14 characters present, 14
  // pass and 15 are put back.
  const QString text = toPlainText();
  // The limit holds what is typed or pasted; a longer value given by the program stays whole.
  if (MaxLength > 0 && !Setting && text.size() > std::max<qsizetype>(MaxLength, Previous.size())) {
    const int caret = int(std::min<qsizetype>(PreviousCaret, Previous.size()));
    // Without this, setPlainText would signal a change and enter this method again.
    const QSignalBlocker block(this);
    setPlainText(Previous);
    QTextCursor c = textCursor();
    c.setPosition(caret);
    setTextCursor(c);
    return;
  }
  Previous = text;
  PreviousCaret = textCursor().position();
}

std::string TActionMemo::GetText()
{
  std::string text;
  std::u16string folded;
  bool lost = false;
  const std::string bytes = WideToCodePageFolded(toPlainText().toStdU16String(), kDeviceCodePage, folded, lost);
  Refused = lost;
  Folded = !folded.empty();
  for (char c : bytes) {
    if (c == '\n') text += '\r';
    text += c;
  }
  return text;
}

std::string TActionMemo::TypedText() { return platform::QStringToUi(toPlainText()); }

std::string TActionMemo::FoldedText() { return Folded && !Refused ? TypedText() : std::string(); }

void TActionMemo::SetText(const std::string& text)
{
  std::string plain;
  for (char c : text)
    if (c != '\r') plain += c;
  // While this is above zero, CutToMaxLength lets any length through and remembers it as the new
  // text.
  ++Setting;
  setPlainText(QString::fromStdU16String(CodePageToWide(plain, kDeviceCodePage)));
  --Setting;
}

void TActionMemo::SetFontColour(TColor colour)
{
  Colour = colour;
  QPalette p = palette();
  // Red is the lowest byte of the colour: 0x0000FF becomes QColor(255, 0, 0).
  SetLiveColour(p, QPalette::Text, colour == clWindowText ? QApplication::palette().color(QPalette::Text)
                                                    : QColor(int(colour & 0xFF), int((colour >> 8) & 0xFF),
                                                             int((colour >> 16) & 0xFF)));
  setPalette(p);
}

#include "moc_TActionMemo.cpp"
