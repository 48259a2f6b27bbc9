// The engine's texts come from the language files, also through the GSM component's section.
#include "foundation/ZelLanguage.h"
#include "modem/VZelDECTModem.h"
#include "modem/VZelDECTModemPerif_Active.h"
#include "modem/VZelDECTModemPerif_DataMode.h"
#include "modem/VZelModem.h"
#include "modem/VZelModemPerif_Calls.h"
#include "support/FakeClock.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One modem is asked for the same hint before and after a language is set, so the text must be
// looked up at each call and not kept from construction. The declaration order counts: the
// directory outlives the language, and the language outlives the modem that holds a pointer to it.
TEST(ModemTexts, HintsAndQuestionComeFromTheLanguage)
{
  kxtest::FakeClock clock;
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.Start();
  VZelDECTModem modem;
  EXPECT_EQ(modem.PresencePerif().GetHint(), "(Presence test)"); // no language: the default
  modem.Language = &language;
  modem.LanguageSection = "ZelDECTModem.Modem";
  language.SelectLanguageByName("Svenska");
  // The hex escape ends at "r", which is no hex digit; a letter from a to f there would be read as
  // part of the number.
  EXPECT_EQ(modem.PresencePerif().GetHint(), "(N\xE4rvarotest)"); // windows-1252
  EXPECT_EQ(modem.DataModePerif().GetHint(), "Datal\xE4ge");
  language.SelectLanguageByName("English");
  EXPECT_EQ(modem.GetLanguageText("DeviceReseted", u""), "The device has probably been disconnected. Start again from the beginning?");
}

// No section is set by hand here, unlike with the bare engine.
TEST(ModemTexts, GsmTextsComeFromTheComponentSection)
{
  kxtest::FakeClock clock;
  QTemporaryDir dir;
  VZelLanguage language;
  language.CfgDirectory = dir.path().toStdString();
  language.Start();
  VZelModem modem;
  modem.Language = &language;
  language.SelectLanguageByName("Svenska");
  EXPECT_EQ(modem.CallsPerif().GetHint(), "Samtal");
  EXPECT_EQ(modem.DataModePerif().GetHint(), "Datal\xE4ge"); // the engine's texts still reach it
  EXPECT_EQ(modem.GetLanguageText("CallFailed", u""), "samtalet misslyckades");
  language.SelectLanguageByName("English");
  EXPECT_EQ(modem.GetLanguageText("BadDialString", u""), "The phone number holds characters that cannot be dialled");
}

} // namespace
