// Whose file the configuration on the pages is, after each thing that can put one there: a file
// loaded as the user's (the last of a session, one opened later), another device's imported into a
// loaded or a new configuration, an example, File > New, a connect, a read, Save As.
#include "controller/ConfigFileOwner.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = TConfigFileOwner::LoadKind;

struct OwnerCase {
  const char* name;
  std::function<void(TConfigFileOwner&)> after; // what the user did after opening the pump's file
  QString own;                                  // the file the question names and "Yes" writes
  QString folder, proposed;                     // where the dialogs start, the name a save proposes
  QString last;                                 // what the next start opens
};

const QString kPump = QString::fromUtf8("/home/jan/Čech Åsa Ťava/pumpa č 💧.xml");
const QString kPumpFolder = QString::fromUtf8("/home/jan/Čech Åsa Ťava");
const QString kPumpName = QString::fromUtf8("pumpa č 💧.xml");

class ConfigFileOwnerTable : public ::testing::TestWithParam<OwnerCase> {};

TEST_P(ConfigFileOwnerTable, KnowsWhoseFileTheConfigurationIs)
{
  const OwnerCase& c = GetParam();
  TConfigFileOwner owner;
  owner.Remember("/home/jan/Documents/last.xml");
  EXPECT_FALSE(owner.HasOwnFile());
  owner.Loaded(kPump, Kind::OwnFile);
  ASSERT_EQ(owner.OwnFile(), kPump);
  c.after(owner);
  EXPECT_EQ(owner.OwnFile(), c.own);
  EXPECT_EQ(owner.HasOwnFile(), !c.own.isEmpty());
  EXPECT_EQ(owner.Folder(), c.folder);
  EXPECT_EQ(owner.ProposedName(), c.proposed);
  EXPECT_EQ(owner.LastFile(), c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Events, ConfigFileOwnerTable,
    ::testing::Values(
        OwnerCase{"Nothing", [](TConfigFileOwner&) {}, kPump, kPumpFolder, kPumpName, kPump},
        // A new configuration proposes the last file's place, but "Yes" asks where.
        OwnerCase{"New", [](TConfigFileOwner& o) { o.MadeNew(); }, "", kPumpFolder, kPumpName, kPump},
        OwnerCase{"Connect", [](TConfigFileOwner& o) { o.MadeNew(); }, "", kPumpFolder, kPumpName, kPump},
        // What a device holds is no file's: Save As proposes the folder, not the earlier file's name.
        OwnerCase{"Read", [](TConfigFileOwner& o) { o.Read(); }, "", kPumpFolder, "", kPump},
        OwnerCase{"LoadOwnFile", [](TConfigFileOwner& o) { o.Loaded("/srv/sites/well.eep", Kind::OwnFile); },
                  "/srv/sites/well.eep", "/srv/sites", "well.eep", "/srv/sites/well.eep"},
        OwnerCase{"ImportIntoLoaded", [](TConfigFileOwner& o) { o.Loaded("/srv/a4x.xml", Kind::Imported); }, kPump,
                  kPumpFolder, kPumpName, kPump},
        OwnerCase{"ImportIntoNew",
                  [](TConfigFileOwner& o) {
                    o.MadeNew();
                    o.Loaded("/srv/a4x.xml", Kind::Imported);
                  },
                  "", kPumpFolder, "", kPump},
        OwnerCase{"ImportIntoRead",
                  [](TConfigFileOwner& o) {
                    o.Read();
                    o.Loaded("/srv/a4x.xml", Kind::Imported);
                  },
                  "", kPumpFolder, "", kPump},
        // The example is no file of the user's, and no file of the user's is its.
        OwnerCase{"Example", [](TConfigFileOwner& o) { o.Loaded("/opt/kx/KX Init.xml", Kind::Example); }, "",
                  kPumpFolder, "", kPump},
        OwnerCase{"SaveAs", [](TConfigFileOwner& o) { o.Saved("/srv/sites/copy.xml"); }, "/srv/sites/copy.xml",
                  "/srv/sites", "copy.xml", "/srv/sites/copy.xml"},
        OwnerCase{"ExampleThenSaveAs",
                  [](TConfigFileOwner& o) {
                    o.Loaded("/opt/kx/KX Init.xml", Kind::Example);
                    o.Saved("/srv/sites/from example.xml");
                  },
                  "/srv/sites/from example.xml", "/srv/sites", "from example.xml", "/srv/sites/from example.xml"},
        OwnerCase{"NewThenLoadOwnFile",
                  [](TConfigFileOwner& o) {
                    o.MadeNew();
                    o.Loaded(kPump, Kind::OwnFile);
                  },
                  kPump, kPumpFolder, kPumpName, kPump}),
    [](const ::testing::TestParamInfo<OwnerCase>& info) { return std::string(info.param.name); });

// At start nothing is the configuration's: the last file is where the dialogs start and what opens.
TEST(ConfigFileOwner, TheLastFileOfTheSettingsIsProposedNotOwned)
{
  TConfigFileOwner owner;
  owner.Remember(kPump);
  EXPECT_FALSE(owner.HasOwnFile());
  EXPECT_EQ(owner.Folder(), kPumpFolder);
  EXPECT_EQ(owner.ProposedName(), kPumpName);
  EXPECT_EQ(owner.LastFile(), kPump);
}

} // namespace
