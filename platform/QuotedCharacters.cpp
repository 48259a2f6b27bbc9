/*
 * Makes characters that would vanish or act in a message readable, choosing by Unicode category
 * between a hex code, a code point and the character itself. The two code functions return an
 * empty string for "show it as it is", and the text functions build on that. They walk the text as
 * UTF-32, so a surrogate pair is judged as one character.
 */
#include "platform/QuotedCharacters.h"

#include "platform/UiText.h"

#include <QList>
#include <QString>

namespace platform {

QString ControlCharacterCode(char32_t character)
{
  if (QChar::category(character) != QChar::Other_Control) return {};
  // Two digits are enough, as control characters end at 0x9f; 0x7 gives \x07.
  return QStringLiteral("\\x%1").arg(uint(character), 2, 16, QLatin1Char('0'));
}

QString ControlsAsCodes(const QString& text, bool lineFeeds)
{
  QString shown;
  for (const char32_t c : text.toUcs4()) {
    // An empty code lets a permitted line feed through unchanged.
    const QString code = lineFeeds && c == U'\n' ? QString() : ControlCharacterCode(c);
    shown += code.isEmpty() ? QString::fromUcs4(&c, 1) : code;
  }
  return shown;
}

std::string ControlsAsCodes(std::string_view uiText) { return QStringToUi(ControlsAsCodes(UiToQString(uiText), false)); }

QString InvisibleCharacterCode(char32_t character)
{
  switch (QChar::category(character)) {
  case QChar::Other_Format:
  case QChar::Separator_Line:
  case QChar::Separator_Paragraph: break;
  case QChar::Separator_Space:
    if (character == U' ') return {};
    break;
  default: return {};
  }
  // Padded to four digits, and toUpper raises the hex letters: 0xa0 gives U+00A0.
  return QStringLiteral("U+%1").arg(uint(character), 4, 16, QLatin1Char('0')).toUpper();
}

std::string QuotedText(const QString& text)
{
  QString shown;
  // Control characters are already spelled out here, so the loop meets only their codes as plain
  // text.
  for (const char32_t c : ControlsAsCodes(text, false).toUcs4()) {
    // A wide blank shows as the blank it is; one of no width is named.
    const QString code = QChar::category(c) == QChar::Separator_Space ? QString() : InvisibleCharacterCode(c);
    shown += code.isEmpty() ? QString::fromUcs4(&c, 1) : QLatin1Char('<') + code + QLatin1Char('>');
  }
  return QStringToUi(QLatin1Char('"') + shown + QLatin1Char('"'));
}

std::string QuotedCharacters(std::u16string_view characters)
{
  QString shown;
  // By code points: a letter outside the Basic Multilingual Plane is one character, not two halves.
  for (const char32_t c : QString::fromStdU16String(std::u16string(characters)).toUcs4()) {
    if (!shown.isEmpty()) shown += QStringLiteral(", ");
    QString code = ControlCharacterCode(c);
    if (code.isEmpty()) code = InvisibleCharacterCode(c);
    // A code stands without quotes, so it differs from a typed character; unlike in QuotedText, a
    // no-break space is named here.
    shown += code.isEmpty() ? QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"') : code;
  }
  return QStringToUi(shown);
}

} // namespace platform
