/*
 * Turns a phone number into either its dialable form or one line of text refusing it.
 * CheckDialNumber does the judging; the code after it only picks the message, testing the faults
 * with their own wording first and leaving the list of undialable characters as the fallback.
 */
#include "controller/DialRefusal.h"

#include "controller/VUniModule.h"
#include "foundation/PhoneNumberArg.h"
#include "foundation/Utf8Text.h"
#include "foundation/ZelFormat.h"
#include "platform/QuotedCharacters.h"
#include "platform/UiText.h"

#include <QString>

// The number must already be in the interface's code page, which is why PhoneProblem converts its
// UTF-8 value first; it then ignores dial and uses only the text.
std::string DialRefusal(const std::string& given, bool commandLine, std::string& dial)
{
  // Judged as whole characters, not the bytes of the interface's text ("č", a letter its code page lacks).
  const QString number = platform::UiToQString(given);
  std::string refused;
  const PhoneFault fault = CheckDialNumber(number.toStdString(), dial, refused);
  if (fault == PhoneFault::None) return {};
  if (fault == PhoneFault::Empty) {
    return commandLine ? VUniModule::Text("PhoneEmpty", "Za /PHONE= chybí číslo: zadejte volané číslo jako /PHONE=číslo.")
                       : VUniModule::Text("DialEmpty", "Není zadáno volané číslo; nic nebylo vytočeno.");
  }
  // Refused before the dial, where it would read as a call the network did not connect.
  const std::string quoted = platform::QuotedText(number);
  if (fault == PhoneFault::NoDigit)
    return FormatArgs(VUniModule::Text("DialNoDigit", "Číslo %1 nemá žádnou číslici; nic nebylo vytočeno."), {quoted});
  if (fault == PhoneFault::ServiceCode) {
    return FormatArgs(VUniModule::Text("DialServiceCode", "%1 je kód služby sítě (začíná „*“ nebo „#“), ne číslo "
                                                          "k volání; nic nebylo vytočeno."),
                      {quoted});
  }
  // An empty key marks a fault without a reason text, which falls through to the character list;
  // the key is dereferenced, so it must not be null.
  if (const PhoneFaultReason why = PhoneFaultReasonOf(fault); *why.key) {
    return FormatArgs(VUniModule::Text("DialRefused", "Číslo %1 nelze vytočit: %2. Nic nebylo vytočeno."),
                      {quoted, VUniModule::Text(why.key, why.textUtf8)});
  }
  const std::string text =
      commandLine ? VUniModule::Text("PhoneUndialable",
                                     "Číslo %1 zadané za /PHONE= obsahuje znaky, které modem nevytočí: %2. Zadejte je bez nich.")
                  : VUniModule::Text("DialUndialable", "Číslo %1 obsahuje znaky, které modem nevytočí: %2. Nic nebylo vytočeno.");
  // Widened from UTF-8 first, so that "č" is named as one character, not two bytes.
  return FormatArgs(text, {TVarRec(quoted), TVarRec(platform::QuotedCharacters(Utf8ToWide(refused)))});
}
