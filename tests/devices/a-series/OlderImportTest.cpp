/*
 * Feeds XML configurations of an older unit to the import of a new A4-D3-80 and checks which
 * settings, users and action lists come out, and which elements are reported as having no place.
 * The import first fills the controller's XML document; a separate load pass then carries that
 * document into the settings, so values can be checked only after the pass. One helper runs both
 * steps, the other stops after the import and returns the paths of the reported elements. The
 * tests vary one sample file, or pass a small text of their own.
 */
#include "A4Rig.h"

#include "devices/a-series/OlderImport.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VSettingVarByteArray.h"
#include "model/VSettingWord.h"

namespace kxtest {
namespace {

using A4 = VPluggedMemoryMapA4__D3__80;

// The irregular entries each serve a check: a phone without a number, one without a name, tags
// spelled Phone, PHONE and phone, a lower-case "true", and an input 12. Some tests edit a copy by
// searching for exact text, and std::string::replace and insert throw when the search finds
// nothing, so keep those pieces spelled as they are.
const char* const kOldFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap>
  <information><Device>A0-D3-02</Device><Version>1.0</Version></information>
  <configuration>
    <General>
      <SendStateToT0>False</SendStateToT0>
      <InitStrings>
        <PIN>4321</PIN>
        <StationName>OLD ST</StationName>
        <TextMainPowerOn>power on</TextMainPowerOn>
        <SendMainPowerOn>True</SendMainPowerOn>
        <TextDeviceOn>started</TextDeviceOn>
        <SendDeviceOn>False</SendDeviceOn>
      </InitStrings>
    </General>
    <Phones>
      <Phone name="A &quot;B&quot; &amp; C"><Phone>111</Phone><AcceptSMSFrom>True</AcceptSMSFrom><SendEventsTo>True</SendEventsTo></Phone>
      <PHONE name="no number"><AcceptSMSFrom>True</AcceptSMSFrom></PHONE>
      <phone><Phone>333</Phone><AcceptSMSFrom>true</AcceptSMSFrom><SendEventsTo>False</SendEventsTo></phone>
    </Phones>
    <DigitalInputs>
      <DigitalInput name="1">
        <Name>DOOR</Name>
        <TextOnTransitionLH>open</TextOnTransitionLH>
        <SendOnTransitionLH>True</SendOnTransitionLH>
      </DigitalInput>
      <DigitalInput name="12"><Name>NOWHERE</Name></DigitalInput>
    </DigitalInputs>
    <DigitalOutputs>
      <PulseLength>5</PulseLength>
      <DigitalOutput name="2"><Name>PUMP</Name></DigitalOutput>
    </DigitalOutputs>
  </configuration>
</EEPROMmap>
)";

class OlderImport : public ::testing::Test {
protected:
  // Starts from a new configuration, so nothing of an earlier import remains. The load pass and
  // the accept run even when ImportXml fails, which lets a test check that a failed import left
  // the settings alone. The result is ImportXml's own.
  bool Import(const std::string& text, uint32_t type = TypeA0D302, int major = 1)
  {
    rig.New(0xA4D380);
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    const bool ok = rig.Module().ImportXml(rig.controller->GetXml(), buffer, type, uint8_t(major), 0);
    rig.controller->SettingsRoot()->DoPass(spLoadFromXml);
    rig.controller->SettingsRoot()->RequestAccept();
    return ok;
  }
  // An import of a 1.00 file into a new A4-D3-80, with the paths of what it told (before the load pass).
  bool ImportTold(const std::string& text, std::vector<std::string>& paths)
  {
    rig.New(0xA4D380);
    QBuffer buffer;
    buffer.setData(text.data(), qsizetype(text.size()));
    buffer.open(QIODevice::ReadOnly);
    std::vector<TLoadProblem> problems;
    bool ok = false;
    {
      // The scope gathers problems only while it lives, so it encloses the import alone and has
      // ended before the list is read.
      LoadProblemScope scope(problems);
      ok = rig.Module().ImportXml(rig.controller->GetXml(), buffer, TypeA0D302, 1, 0);
    }
    for (const TLoadProblem& p : problems) paths.push_back(p.where);
    return ok;
  }
  // Gives the ids of the users in the subset this setting points to; the subsets themselves live
  // in the table, and the setting holds only an index.
  std::vector<int32_t> Members(VKX6UserList* subset)
  {
    return subset->Table().Subsets()[size_t(subset->SubsetIndex())].Members;
  }
  A4Rig rig;
};

// Follows the sample through the whole conversion. Of its three phones two have a number, so they
// become users 0 and 1, and only user 0 has both flags set to exactly "True".
TEST_F(OlderImport, PhonesBecomeUsersAndOnlyCommandSendersMayConfigure)
{
  ASSERT_TRUE(Import(kOldFile));
  A4& m = rig.Module();
  const auto& users = m.Settings.Users->Users();
  ASSERT_EQ(users.size(), 2u);
  EXPECT_EQ(users[0].Name, "A \"B\" & C");
  EXPECT_EQ(users[0].Phone, "111");
  EXPECT_EQ(users[0].Code, "7358");
  // The phone without a number takes no id; "true" in lower case is not True.
  EXPECT_EQ(users[1].Name, "T2");
  // The unnamed third phone is called T2, not T3: the number in the name follows the users kept,
  // not the entries in the file.
  EXPECT_EQ(users[1].Phone, "333");
  EXPECT_EQ(users[1].Code, "");
  EXPECT_EQ(Members(m.Settings.UsersCanConfig), std::vector<int32_t>{0});
  EXPECT_EQ(Members(m.Settings.UsersNotify), std::vector<int32_t>{0});
  EXPECT_EQ(m.Settings.PIN->GetBytes(), "4321");
  EXPECT_EQ(m.Settings.StationName->GetBytes(), "OLD ST");
  EXPECT_EQ(m.DigitalInput(0)->Name->GetBytes(), "DOOR");
  // The sample gives input 1 a text and a True send flag for LH only, hence one action there and
  // none for HL.
  EXPECT_EQ(m.DigitalInput(0)->ActionsLH->ActionCount(), 1);
  EXPECT_EQ(m.DigitalInput(0)->ActionsHL->ActionCount(), 0);
  EXPECT_EQ(m.DigitalOutput(1)->Texts[0]->GetBytes(), "PUMP");
  // PulseLength stands beside the outputs, not inside one, yet reaches output 2: the file's 5
  // becomes 800 in the setting.
  EXPECT_EQ(m.DigitalOutput(1)->Pulse->GetValue(), 50 * 16);
  EXPECT_EQ(m.ActionList(0xFF00)->ActionCount(), 1);
  // A list whose send flag was off is kept, disabled.
  EXPECT_EQ(m.ActionList(0xFF02)->Flags & VActionList::FlagEnabled, 0);

  // Names with quotes and ampersands must be escaped again on saving, both in the user list and in
  // the x-name copy inside an action. The second search also fixes line ends and indentation, so a
  // change of XML layout fails here.
  const std::string xml = rig.SaveXml();
  EXPECT_NE(xml.find("name=\"A &quot;B&quot; &amp; C\""), std::string::npos);
  EXPECT_NE(xml.find("<SMS>\r\n            <User id=\"0\" x-name=\"A &quot;B&quot; &amp; C\"/>\r\n            <Text>open</Text>"),
            std::string::npos);
}

TEST_F(OlderImport, TheStatusCopyFlagDecidesTheNotifiedUser)
{
  std::string file = kOldFile;
  // The 20 characters are the opening tag (15) and "False" (5); the closing tag stays.
  file.replace(file.find("<SendStateToT0>False"), 20, "<SendStateToT0>True");
  ASSERT_TRUE(Import(file));
  // User 0 still has SendEventsTo True in this file, so the empty subset comes from the changed
  // flag alone.
  EXPECT_TRUE(Members(rig.Module().Settings.UsersNotify).empty());
}

TEST_F(OlderImport, AFileLackingTheElementsLoadsWhatItHas)
{
  // With no General or Phones the import still succeeds, and an input without a name attribute
  // lands on the first input.
  ASSERT_TRUE(Import(R"(<?xml version="1.0" encoding="UTF-8"?>
<EEPROMmap><configuration><DigitalInputs><DigitalInput><Name>FIRST</Name></DigitalInput></DigitalInputs></configuration></EEPROMmap>)"));
  A4& m = rig.Module();
  EXPECT_TRUE(m.Settings.Users->Users().empty());
  EXPECT_EQ(m.DigitalInput(0)->Name->GetBytes(), "FIRST");
  EXPECT_EQ(m.Settings.PIN->GetBytes(), "");
}

TEST_F(OlderImport, AnUnreadableFileConvertsNothing)
{
  // The text breaks off with its elements open, so it is not well-formed XML.
  EXPECT_FALSE(Import("<EEPROMmap><configuration><General>"));
  EXPECT_EQ(rig.Module().Settings.StationName->GetBytes(), "");
}

TEST_F(OlderImport, OtherFilesAreOnlyMerged)
{
  // The same file named as another device keeps its phone list out.
  ASSERT_TRUE(Import(kOldFile, TypeA0D302, 2));
  // Only the major version differs from the first test, 2 instead of 1: no users are made, while
  // the input name still arrives.
  EXPECT_TRUE(rig.Module().Settings.Users->Users().empty());
  EXPECT_EQ(rig.Module().DigitalInput(0)->Name->GetBytes(), "DOOR");
}


// What the new device has no place for is told: outputs 5 to 8 of the old unit in a four-output A4,
// an input it lacks.
TEST_F(OlderImport, WhatTheNewDeviceLacksIsTold)
{
  std::string file = kOldFile;
  std::string outputs;
  for (int n = 1; n <= 8; ++n)
    outputs += "<DigitalOutput name=\"" + std::to_string(n) + "\"><Name>OUT" + std::to_string(n) + "</Name></DigitalOutput>";
  const std::string one = R"(<DigitalOutput name="2"><Name>PUMP</Name></DigitalOutput>)";
  file.replace(file.find(one), one.size(), outputs);
  std::vector<std::string> paths;
  ASSERT_TRUE(ImportTold(file, paths));
  // The comparison includes the order: the Phones entry comes last although Phones precedes the
  // inputs in the file. It is listed because its phone has no number and became no user, and its
  // path keeps the file's spelling PHONE.
  EXPECT_EQ(paths, (std::vector<std::string>{"configuration/DigitalInputs/DigitalInput[name=12]",
                                             "configuration/DigitalOutputs/DigitalOutput[name=5]",
                                             "configuration/DigitalOutputs/DigitalOutput[name=6]",
                                             "configuration/DigitalOutputs/DigitalOutput[name=7]",
                                             "configuration/DigitalOutputs/DigitalOutput[name=8]",
                                             "configuration/Phones/PHONE/AcceptSMSFrom"}));
  // ImportTold leaves this pass out, so it runs here before a setting is read. Output 4, index 3,
  // is the last one the A4-D3-80 has.
  rig.controller->SettingsRoot()->DoPass(spLoadFromXml);
  EXPECT_EQ(rig.Module().DigitalOutput(3)->Texts[0]->GetBytes(), "OUT4");
}

// What the conversion does not place, and the newer devices have no element for, is told, each once;
// what it places is not.
TEST_F(OlderImport, WhatItDoesNotPlaceIsTold)
{
  std::string file = kOldFile;
  const std::string general = "<General>";
  // Inserts right behind the opening tag, so both elements become children of General.
  file.insert(file.find(general) + general.size(),
              "<AuthenticationByPIN>True</AuthenticationByPIN><AllPhonesInternational>True</AllPhonesInternational>");
  std::vector<std::string> paths;
  ASSERT_TRUE(ImportTold(file, paths));
  for (const char* told : {"configuration/General/AuthenticationByPIN", "configuration/General/AllPhonesInternational",
                           "configuration/Phones/PHONE/AcceptSMSFrom"})
    EXPECT_EQ(std::count(paths.begin(), paths.end(), told), 1) << told;
  // These paths were converted into settings or users, so reporting them would be a false alarm.
  for (const char* placed : {"configuration/General/InitStrings/PIN", "configuration/General/SendStateToT0",
                             "configuration/Phones/Phone/Phone", "configuration/DigitalOutputs/PulseLength"})
    EXPECT_EQ(std::count(paths.begin(), paths.end(), placed), 0) << placed;
}

} // namespace
} // namespace kxtest
