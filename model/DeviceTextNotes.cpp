/*
 * Warns the user when a typed text is held with plain letters in place of some characters. The
 * short form converts the text itself to learn what the device would hold and which letters
 * changed, then passes both to the long form, which shows the box with the pairs listed by
 * FoldedLettersText.
 */
#include "model/DeviceTextNotes.h"

#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"

std::string FoldedLettersText(std::u16string_view letters, bool plain)
{
  std::u16string shown;
  for (char16_t letter : letters) {
    std::u16string none;
    bool lost = false;
    // Converting one letter at a time pairs it with its own replacement, which may be longer than
    // one character.
    std::string held = WideToCodePageFolded(std::u16string(1, letter), kDeviceCodePage, none, lost);
    if (plain) held = PlainDeviceText(held);
    if (!shown.empty()) shown += u", ";
    shown += std::u16string(1, letter) + u" \u2192 " + CodePageToWide(held, kDeviceCodePage);
  }
  return platform::WideToUi(shown);
}

void ReportFoldedDeviceText(const std::string& typedUi)
{
  std::u16string folded;
  bool lost = false;
  const std::string held = platform::UiToDevice(typedUi, folded, lost);
  // A text that also lost characters gets no box from here.
  if (!folded.empty() && !lost) ReportFoldedDeviceText(typedUi, held, folded, false);
}

void ReportFoldedDeviceText(const std::string& typedUi, const std::string& held, std::u16string_view letters, bool plain)
{
  if (letters.empty()) return;
  modelsvc::AppBox(FormatArgs(modelsvc::SuffixedText("EEPROM", "DeviceTextFolded",
                                                     "Text „%1“ má znaky, které toto pole nepojme; drží místo nich "
                                                     "prostá písmena: %2. Text teď zní „%3“."),
                              {typedUi, FoldedLettersText(letters, plain), platform::DeviceToUi(held)}),
                   MB_ICONWARNING);
}
