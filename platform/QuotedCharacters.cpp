#include "platform/QuotedCharacters.h"

#include "platform/UiText.h"

#include <QList>
#include <QString>

namespace platform {

QString ControlCharacterCode(char32_t character)
{
  if (QChar::category(character) != QChar::Other_Control) return {};
  return QStringLiteral("\\x%1").arg(uint(character), 2, 16, QLatin1Char('0'));
}

QString ControlsAsCodes(const QString& text, bool lineFeeds)
{
  QString shown;
  for (const char32_t c : text.toUcs4()) {
    const QString code = lineFeeds && c == U'\n' ? QString() : ControlCharacterCode(c);
    shown += code.isEmpty() ? QString::fromUcs4(&c, 1) : code;
  }
  return shown;
}

std::string ControlsAsCodes(std::string_view uiText) { return QStringToUi(ControlsAsCodes(UiToQString(uiText), false)); }

std::string QuotedText(const QString& text)
{
  return QStringToUi(QLatin1Char('"') + ControlsAsCodes(text, false) + QLatin1Char('"'));
}

std::string QuotedCharacters(std::u16string_view characters)
{
  QString shown;
  // By code points: a letter outside the Basic Multilingual Plane is one character, not two halves.
  for (const char32_t c : QString::fromStdU16String(std::u16string(characters)).toUcs4()) {
    if (!shown.isEmpty()) shown += QStringLiteral(", ");
    const QString code = ControlCharacterCode(c);
    shown += code.isEmpty() ? QLatin1Char('"') + QString::fromUcs4(&c, 1) + QLatin1Char('"') : code;
  }
  return QStringToUi(shown);
}

} // namespace platform
