#include "model/DeviceTextNotes.h"

#include "foundation/ZelFormat.h"
#include "model/ModelServices.h"
#include "platform/CodePage.h"
#include "platform/UiText.h"

std::string FoldedLettersText(const std::string& typedUi)
{
  std::u16string folded;
  bool lost = false;
  platform::UiToDevice(typedUi, folded, lost);
  std::u16string shown;
  for (char16_t letter : folded) {
    std::u16string none;
    const std::string plain = WideToCodePageFolded(std::u16string(1, letter), kDeviceCodePage, none, lost);
    if (!shown.empty()) shown += u", ";
    shown += std::u16string(1, letter) + u" \u2192 " + CodePageToWide(plain, kDeviceCodePage);
  }
  return platform::WideToUi(shown);
}

void ReportFoldedDeviceText(const std::string& typedUi)
{
  std::u16string folded;
  bool lost = false;
  const std::string held = platform::UiToDevice(typedUi, folded, lost);
  if (!folded.empty() && !lost) ReportFoldedDeviceText(typedUi, held);
}

void ReportFoldedDeviceText(const std::string& typedUi, const std::string& held)
{
  modelsvc::AppBox(FormatArgs(modelsvc::SuffixedText("EEPROM", "DeviceTextFolded",
                                                     "Text „%1“ má písmena, která zařízení nepojme; drží místo nich "
                                                     "prostá: %2. Text teď zní „%3“."),
                              {typedUi, FoldedLettersText(typedUi), platform::DeviceToUi(held)}),
                   MB_ICONWARNING);
}
