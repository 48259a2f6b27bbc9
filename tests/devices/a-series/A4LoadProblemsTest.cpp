// What a file gets wrong keeps the module's default and is reported; what it gets right loads as before.
#include "A4Rig.h"

#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"
#include "support/TestPaths.h"

#include <QFile>

namespace kxtest {
namespace {

using A4 = VPluggedMemoryMapA4__D3__80;

// The header names the A4-D3-80 at version 2.0, so only the two arguments differ between tests.
// The first lands inside General, the second beside it, directly under configuration. Both are
// pasted in raw, so callers must escape characters such as the ampersand themselves.
std::string File(const std::string& general, const std::string& rest = {})
{
  return R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><Device>A4-D3-80</Device><Version>2.0</Version></information>
<configuration><General>)" +
         general + "</General>" + rest + "</configuration></EEPROMmap>";
}

// Keeps the paths in the order reported, duplicates included, so comparing the result with an
// expected list also checks that nothing extra was reported.
std::vector<std::string> Places(const std::vector<TLoadProblem>& problems)
{
  std::vector<std::string> places;
  for (const TLoadProblem& p : problems) places.push_back(p.where);
  return places;
}

// One spoiled element to place inside General, and the single path its report must carry.
struct BadValueCase {
  std::string general;
  std::string where;
};

class A4BadValue : public ::testing::TestWithParam<BadValueCase> {};

// A bad value does not fail the load: LoadXml still returns true and the trouble shows only in
// LoadProblems. The same seven defaults are checked for each row, so a bad value that spilled into
// a neighbouring setting would show as well.
TEST_P(A4BadValue, KeepsTheDefaultAndIsReported)
{
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(File(GetParam().general)));
  const A4& m = rig.Module();
  EXPECT_EQ(m.Settings.SmsAttempts->GetValue(), 0);
  EXPECT_EQ(m.Settings.CallAttempts->GetValue(), 0);
  // Bit 0x40 is set by default and cleared by False in UseStationName, so a word such as Yes must
  // leave it set rather than count as false.
  EXPECT_EQ(m.Settings.StationFlags->GetValue() & 0x40, 0x40);
  // The setting holds the speed as 65536 - 691200 / baud. The default of 19200 baud gives 65536 -
  // 36 = 65500.
  EXPECT_EQ(m.Settings.PortSpeed->GetValue(), 65500);
  EXPECT_EQ(m.Settings.PortFormat->GetValue(), 2);
  EXPECT_EQ(m.Settings.PortFlow->GetValue(), 0);
  EXPECT_EQ(m.Settings.ReservedInputs->GetValue(), 0);
  EXPECT_EQ(Places(rig.controller->LoadProblems()), std::vector<std::string>{GetParam().where});
}

// The rows sit at the edges of what reads. 256 is one past a byte, and a VDigInCfg of 1 is a
// number but no count on offer. The first ModemInits has an empty line between two commands; the
// second is one command of 256 characters, one more than its length byte can count. An empty
// element is a bad value too, not a way to ask for the default.
INSTANTIATE_TEST_SUITE_P(
    Table, A4BadValue,
    ::testing::Values(BadValueCase{"<SMSSendAttempts>abc</SMSSendAttempts>", "configuration/General/SMSSendAttempts"},
                      BadValueCase{"<SMSSendAttempts>-1</SMSSendAttempts>", "configuration/General/SMSSendAttempts"},
                      BadValueCase{"<SMSSendAttempts>70000</SMSSendAttempts>", "configuration/General/SMSSendAttempts"},
                      BadValueCase{"<SMSSendAttempts></SMSSendAttempts>", "configuration/General/SMSSendAttempts"},
                      BadValueCase{"<DTMFCallAttempts>256</DTMFCallAttempts>", "configuration/General/DTMFCallAttempts"},
                      BadValueCase{"<UseStationName>Yes</UseStationName>", "configuration/General/UseStationName"},
                      BadValueCase{"<UseStationName/>", "configuration/General/UseStationName"},
                      BadValueCase{"<KXAXPort><Speed>fast</Speed></KXAXPort>", "configuration/General/KXAXPort/Speed"},
                      BadValueCase{"<KXAXPort><Format>256</Format></KXAXPort>", "configuration/General/KXAXPort/Format"},
                      BadValueCase{"<KXAXPort><FlowControl>on</FlowControl></KXAXPort>",
                                   "configuration/General/KXAXPort/FlowControl"},
                      BadValueCase{"<VDigInCfg>1</VDigInCfg>", "configuration/General/VDigInCfg"},
                      BadValueCase{"<ModemInits>ATZ&#13;&#10;&#13;&#10;AT&amp;F</ModemInits>",
                                   "configuration/General/ModemInits"},
                      BadValueCase{"<ModemInits>AT" + std::string(254, 'Z') + "</ModemInits>",
                                   "configuration/General/ModemInits"}));

TEST(A4GoodValues, LoadAsTheFileSaysWithoutAReport)
{
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(File("<UseStationName>False</UseStationName><SMSSendAttempts>31</SMSSendAttempts>"
                               "<DTMFCallAttempts> 3 </DTMFCallAttempts><KXAXPort><Speed>9600</Speed><Format>4</Format>"
                               "<FlowControl>1</FlowControl></KXAXPort><VDigInCfg>2</VDigInCfg>"
                               "<ModemInits>ATZ&#13;&#10;AT" + std::string(253, 'Z') + "&#13;&#10;</ModemInits>")));
  const A4& m = rig.Module();
  EXPECT_EQ(m.Settings.StationFlags->GetValue() & 0x40, 0);
  EXPECT_EQ(m.Settings.SmsAttempts->GetValue(), 31);
  // Blanks around a number are passed over, so " 3 " reads as 3.
  EXPECT_EQ(m.Settings.CallAttempts->GetValue(), 3);
  EXPECT_EQ(m.Settings.PortFormat->GetValue(), 4);
  EXPECT_EQ(m.Settings.PortFlow->GetValue(), 1);
  EXPECT_EQ(m.Settings.ReservedInputs->GetValue(), 2);
  // The commands are held without their CR LF, each behind a length byte, with a zero byte closing
  // the list. "ATZ" gives 3 and the second command 2 + 253 = 255, the longest that fits; the CR LF
  // at the end of the text adds no empty entry. The literals are split because a hex escape would
  // otherwise swallow the A that follows it.
  EXPECT_EQ(m.Settings.ModemInits->GetBytes(), "\x03" "ATZ\xFF" "AT" + std::string(253, 'Z') + '\0');
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
}

// What the device's bytes may hold beyond the page's offer loads as its read takes it, so a file saved
// after a read writes the device back as it was.
TEST(A4GoodValues, BytesBeyondThePagesOfferLoadAsTheDeviceHoldsThem)
{
  // The limit on load is what the byte can hold: 32 call attempts and format 9 pass here, while
  // 256 is refused for both in the table above.
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(File("<SMSSendAttempts>255</SMSSendAttempts><DTMFCallAttempts>32</DTMFCallAttempts>"
                               "<KXAXPort><Format>9</Format></KXAXPort>")));
  const A4& m = rig.Module();
  EXPECT_EQ(m.Settings.SmsAttempts->GetValue(), 255);
  EXPECT_EQ(m.Settings.CallAttempts->GetValue(), 32);
  EXPECT_EQ(m.Settings.PortFormat->GetValue(), 9);
  EXPECT_TRUE(rig.controller->LoadProblems().empty());
}

TEST(A4GoodValues, TheSampleAndASavedFileLoadWithoutAReport)
{
  A4Rig rig;
  QFile sample(kxtest::SampleA4D380());
  ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
  ASSERT_TRUE(rig.LoadXml(sample.readAll().toStdString()));
  EXPECT_EQ(Places(rig.controller->LoadProblems()), std::vector<std::string>{});
  // A second rig starts from defaults, so its empty report speaks for the saved file alone: saving
  // must write only elements that loading knows and values that loading accepts.
  A4Rig back;
  ASSERT_TRUE(back.LoadXml(rig.SaveXml()));
  EXPECT_EQ(Places(back.controller->LoadProblems()), std::vector<std::string>{});
}

TEST(A4UnusedElements, KeyedElementsThatMatchNothingAreReportedNotUsed)
{
  A4Rig rig;
  // User 0 exists in the UserList, so only the id that is no number goes unused. Names of inputs
  // count from 1 while the module's index counts from 0, so name 1 is DigitalInput(0). The
  // expected list is not in file order: UserLists comes before the digital inputs in the file but
  // is reported last.
  ASSERT_TRUE(rig.LoadXml(File("", R"(<UserList><User id="0" name="Ann" phone="1" prefix="" code="5555"/></UserList>
<UserLists><UsersNotify><User id="0"/><User id="x"/></UsersNotify></UserLists>
<DigitalInputs><DigitalInput name="1"><Name>DOOR</Name></DigitalInput><DigitalInput name="one"><Name>GATE</Name></DigitalInput></DigitalInputs>
<DigitalOutputs><DigitalOutput name="x1"><Name>PUMP</Name></DigitalOutput></DigitalOutputs>)")));
  EXPECT_EQ(rig.Module().DigitalInput(0)->Name->GetBytes(), "DOOR");
  EXPECT_EQ(Places(rig.controller->LoadProblems()),
            (std::vector<std::string>{"configuration/DigitalInputs/DigitalInput[name=one]",
                                      "configuration/DigitalOutputs/DigitalOutput[name=x1]",
                                      "configuration/UserLists/UsersNotify/User[id=x]"}));
}

TEST(A4UnusedElements, ElementsThatMatchNoSettingAreReportedAndKeepNothing)
{
  A4Rig rig;
  // The three misspellings stand at three depths: in General, in KXAXPort and directly under
  // configuration. The unknown Generall is reported once as a whole, and the correctly spelled
  // SMSSendAttempts inside it neither loads nor gets a line of its own.
  ASSERT_TRUE(rig.LoadXml(File("<SMSSendAtempts>3</SMSSendAtempts><KXAXPort><Sped>9600</Sped></KXAXPort>",
                               "<Generall><SMSSendAttempts>3</SMSSendAttempts></Generall>")));
  EXPECT_EQ(rig.Module().Settings.SmsAttempts->GetValue(), 0);
  EXPECT_EQ(rig.Module().Settings.PortSpeed->GetValue(), 65500);
  EXPECT_EQ(Places(rig.controller->LoadProblems()),
            (std::vector<std::string>{"configuration/General/SMSSendAtempts", "configuration/General/KXAXPort/Sped",
                                      "configuration/Generall"}));
}

TEST(A4UnusedElements, TheHeaderMayHoldWhatItLikes)
{
  A4Rig rig;
  // Unknown elements are reported below configuration only, so WrittenOn, Comment and the like
  // pass in the information part. An empty configuration is no problem either.
  ASSERT_TRUE(rig.LoadXml(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><information><WrittenOn>1.2.2026 10:00:00</WrittenOn><SettingsSize>300</SettingsSize>
<EepromSize>4096</EepromSize><Device>A4-D3-80</Device><DeviceName>KXA7</DeviceName><Version>2.0</Version>
<Comment>from the office</Comment></information><configuration/></EEPROMmap>)"));
  EXPECT_EQ(Places(rig.controller->LoadProblems()), std::vector<std::string>{});
}

// A text with a reference to no character is not taken, not even in part: the value held stays, as
// the one line naming it says, and as a typed text with such a character does.
TEST(A4Texts, ACharacterReferenceToNoCharacterKeepsTheValueHeld)
{
  // XML allows no NUL character, and D800 is a surrogate, which is no character on its own.
  // Searching for both halves of the text catches a load that stops at the reference as well as
  // one that skips it.
  for (const std::string name : {"AB&#0;CD", "AB&#xD800;CD"}) {
    A4Rig rig;
    ASSERT_TRUE(rig.LoadXml(File("<StationName>" + name + "</StationName>")));
    const std::string value = rig.Module().Settings.StationName->GetBytes();
    EXPECT_EQ(value.find("AB"), std::string::npos) << name;
    EXPECT_EQ(value.find("CD"), std::string::npos) << name;
    EXPECT_EQ(Places(rig.controller->LoadProblems()), std::vector<std::string>{"configuration/General/StationName"});
  }
}

TEST(A4Texts, AnAnalogInputsTextsTheDeviceCannotHoldAreChangedAndReportedAtTheirElements)
{
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(File("", R"(<AnalogInputs><AnalogInput name="1"><Name>Čerpadlo</Name>
<ValueFormat><Prefix>t=</Prefix><Postfix>°C</Postfix></ValueFormat></AnalogInput></AnalogInputs>)")));
  const VOneAnaInput7& in = *rig.Module().AnalogInput(0);
  // A letter with a plain counterpart is replaced by it, Č by C; the degree sign has none here and
  // becomes an underscore. The prefix fits as written and so has no line in the report.
  EXPECT_EQ(in.NameSetting.GetBytes(), "Cerpadlo");
  EXPECT_EQ(in.PrefixSetting.GetBytes(), "t=");
  EXPECT_EQ(in.PostfixSetting.GetBytes(), "_C");
  EXPECT_EQ(Places(rig.controller->LoadProblems()),
            (std::vector<std::string>{"configuration/AnalogInputs/AnalogInput[name=1]/Name",
                                      "configuration/AnalogInputs/AnalogInput[name=1]/ValueFormat/Postfix"}));
}

TEST(A4Texts, AHugeStationNameIsCutToItsFieldAndReported)
{
  // The speed for a 16 MB text is measured in bench/; here the result.
  A4Rig rig;
  ASSERT_TRUE(rig.LoadXml(File("<StationName>" + std::string(2'000'000, 'A') + "</StationName>")));
  EXPECT_EQ(rig.Module().Settings.StationName->GetBytes(), std::string(VSVBA_PelString::MaxLength, 'A'));
  ASSERT_EQ(rig.controller->LoadProblems().size(), 1u);
  EXPECT_EQ(rig.controller->LoadProblems()[0].kind, TLoadProblem::lpCut);
  // The report quotes only a short piece of the text, so two million characters do not end up in a
  // message.
  EXPECT_LT(rig.controller->LoadProblems()[0].text.size(), 100u);

  // Decoded only as far as the field reaches: what does not read there is still found (the text is
  // not taken, and told so alone), and a reference the decoding cut through is past the field.
  A4Rig spoiled;
  std::string name = "&#xD800;" + std::string(300'000, 'B');
  // The reference is 8 characters long and starts at offset 3103, so it straddles offset 3108 with
  // five characters before it and three from it on. The cut half must not count as a second
  // unreadable reference.
  name.insert(3108 - 5, "&#x20AC;");
  ASSERT_TRUE(spoiled.LoadXml(File("<StationName>" + name + "</StationName>")));
  EXPECT_EQ(spoiled.Module().Settings.StationName->GetBytes().find("BBB"), std::string::npos);
  std::vector<TLoadProblem::TKind> kinds;
  for (const TLoadProblem& p : spoiled.controller->LoadProblems()) kinds.push_back(p.kind);
  // Exactly one problem, and of the value kind: since the bad reference at the start rejects the
  // whole text, no cut is reported beside it.
  EXPECT_EQ(kinds, (std::vector<TLoadProblem::TKind>{TLoadProblem::lpValue}));
}

} // namespace
} // namespace kxtest
