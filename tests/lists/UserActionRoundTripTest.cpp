/*
 * Takes a whole configuration of users, subsets and event actions from XML to a memory image and
 * back. The first tree loads the document, saves it as the reference text and lays out the image.
 * A second tree of the same shape reads only those bytes and must save identical XML. Both trees
 * come from Configuration, because the image can be read back only by the layout that wrote it.
 */
#include "model/ModelServices.h"
#include "ListsFixture.h"

#include "foundation/XmlUtils.h"
#include "lists/VAction.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/VESGroups.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The data is chosen for the checks below: user 1 may configure but has an empty code, UsersNotify
// and the SMS of Event1 both list users 2 and 0 in that order, and Event2 is disabled with no
// actions.
const char* const kConfiguration = R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<EEPROMmap>
  <UserList>
    <User id="0" name="Alena" phone="+420123456789" prefix="A:" code="1234" prozvoneni="$FF">
      <rights group="0">FF,03,00,01,02,FF,FF,FF,FF,FF,FF</rights>
    </User>
    <User id="1" name="" phone="602111222" prefix="" code="" prozvoneni="$03"/>
    <User id="2" name="Šárka" phone="" prefix="B:" code="98765" prozvoneni="$FF">
      <rights group="2">00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,00,01</rights>
    </User>
  </UserList>
  <UsersNotify><User id="2"/><User id="0"/></UsersNotify>
  <UsersCanConfig><User id="0"/><User id="1"/></UsersCanConfig>
  <Event1 Enabled="1">
    <SMS><User id="2"/><User id="0"/><Text>Alarm [din1 name]</Text></SMS>
    <DTMF><User id="1"/><Tones>12*#</Tones></DTMF>
  </Event1>
  <Event2 Enabled="0"/>
  <Event3 Enabled="1">
    <DOMINO><User id="0"/><User id="1"/><User id="2"/><Tones>9,9</Tones></DOMINO>
  </Event3>
</EEPROMmap>
)";

// What a B5 device module builds (rights and call-pulse bytes in the image): the table, two named subsets and three event lists, laid out as
// header byte, address table, event table, the table in its checksummed wrapper, the bodies.
struct Configuration {
  explicit Configuration(VConfigByteArray& image, VSettingTop& root, VZelXmlNode& doc)
      : table(root.Add(std::make_unique<VMostGlobalUserList>(4, nullptr))),
        notify(root.Add(std::make_unique<VKX6UserList>(nullptr, table, "HintUsersNotify", "Zasílat kopie STATUS"))),
        config(root.Add(std::make_unique<VKX6UserList>(nullptr, table, "HintUsersCanConfigure", "Mohou konfigurovat")))
  {
    // Set on this subset alone, so the missing code of user 1 is reported once, although that user
    // also appears in event actions.
    config.WarnEmptyCodes = true;
    table.SetXmlNode(doc.FindChild("UserList"));
    notify.SetXmlNode(doc.FindChild("UsersNotify"));
    config.SetXmlNode(doc.FindChild("UsersCanConfig"));
    for (int e = 1; e <= 3; ++e) {
      // The loop number picks both the code, 0x41 to 0x43, and the element, Event1 to Event3, so
      // the two must stay in step.
      lists.push_back(&root.Add(std::make_unique<VActionList>(nullptr, uint16_t(0x40 + e), table, "Event", e, "Událost %1")));
      lists.back()->SetXmlNode(doc.FindChild("Event" + std::to_string(e)));
    }
    // The order of these calls is the order of the bytes in the image. Moving one changes the
    // layout for writing and reading alike.
    VEepSettingGroup& r = image.Root();
    r.addSubSetting(&header);
    r.addSubSetting(notify.GetEep()->GetAddrWord());
    r.addSubSetting(notify.GetEep());
    r.addSubSetting(config.GetEep()->GetAddrWord());
    r.addSubSetting(config.GetEep());
    for (VActionList* l : lists) r.addSubSetting(l->GetRef());
    wrapper.addSubSetting(table.GetEep());
    r.addSubSetting(&wrapper);
    for (VActionList* l : lists) r.addSubSetting(l->GetBody());
  }

  // Members are initialised in declaration order, so the table has to stay ahead of the two
  // subsets, whose constructors take a reference to it.
  VMostGlobalUserList& table;
  VKX6UserList& notify;
  VKX6UserList& config;
  std::vector<VActionList*> lists;
  // The image tree is given the addresses of this byte and of the wrapper, so the Configuration
  // must stay alive while its image is laid out or interpreted.
  VESFixedByte header{0x5A};
  VESGDakCRC wrapper{"users"};
};

class UserActionRoundTripTest : public kxtest::ImageFixture {};

TEST_F(UserActionRoundTripTest, ImageReadBackSavesTheSameXml)
{
  auto doc = VZelXmlNode::CreateDocument("EEPROMmap");
  std::string error;
  int64_t errorPos = 0;
  ASSERT_TRUE(doc->LoadFromString(kConfiguration, VZelXmlLoadMode::Rebuild, 0, error, errorPos)) << error;
  Configuration a(image, root, *doc);
  root.DoPass(spLoadFromXml);
  root.RequestAccept();
  EXPECT_EQ(a.lists[0]->ActionCount(), 2);
  // The reference is the text saved after loading, not kConfiguration itself: saving adds
  // attributes such as x-name that the source text does not have.
  root.DoPass(spSaveToXml);
  const std::string saved = doc->SaveToString();
  const kxtest::Bytes bytes = LayOut();
  // Only the warning about user 1, who may configure without a code: every address settled in the
  // measuring passes.
  ASSERT_EQ(svc.window.boxes.size(), 1u) << ::testing::PrintToString(BoxTexts());
  EXPECT_NE(svc.window.boxes[0].text.find(modelsvc::UiDefaultLossy("prázdné heslo")), std::string::npos);

  // A fresh tree reads the image and saves the same XML.
  auto doc2 = VZelXmlNode::CreateDocument("EEPROMmap");
  // The second document only supplies elements to bind and save into. No spLoadFromXml pass runs
  // on root2, so its lists get their contents from the image.
  ASSERT_TRUE(doc2->LoadFromString(kConfiguration, VZelXmlLoadMode::Rebuild, 0, error, errorPos));
  VSettingTop root2;
  VConfigByteArray image2;
  image2.SetMemorySize(2048);
  svc.controller.root = &root2;
  Configuration b(image2, root2, *doc2);
  Show(image2, bytes);
  // Reading must end exactly at the last byte written; a different count means that the two
  // layouts disagree.
  ASSERT_EQ(image2.Interpret(), int(bytes.size()));
  EXPECT_TRUE(b.table.IsAccepted());
  root2.DoPass(spSaveToXml);
  EXPECT_EQ(doc2->SaveToString(), saved);
  EXPECT_NE(saved.find("x-name=\"Šárka\""), std::string::npos);

  // Equal member lists share a record: the SMS and the STATUS copies list users 2 and 0.
  const auto& subsets = b.table.Subsets();
  // The cast relies on action 0 of Event1 being the SMS, an action that has users. Image addresses
  // are compared rather than subset indices, since two subsets may differ in index and still share
  // one record.
  const auto sms = static_cast<VActionWithUsers*>(b.lists[0]->Actions()[0]);
  EXPECT_EQ(subsets[size_t(sms->SubsetIndex())].ImageAddress, subsets[size_t(b.notify.SubsetIndex())].ImageAddress);
  // root2 is local to this test, so the controller is pointed back at the fixture's root before
  // root2 is destroyed.
  svc.controller.root = &root;
}

} // namespace
