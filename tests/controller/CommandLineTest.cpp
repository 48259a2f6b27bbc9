#include "controller/CommandLine.h"

#include <gtest/gtest.h>

TEST(CommandLine, SwitchesByKnownPrefixOnlyAndFilesOtherwise)
{
  const TCommandLine line({"/write2=/home/u/my cfg.xml", "/home/u/cfg.xml", "/Port=/dev/ttyUSB0", "/WRITE=a.xml",
                           "/WRITE=b.xml", "/unknown", "c.eep"});
  EXPECT_EQ(line.WriteFile(), "b.xml");
  EXPECT_EQ(line.Files(), (std::vector<std::string>{"/home/u/cfg.xml", "/unknown", "c.eep"}));
  std::string v;
  ASSERT_TRUE(line.Value("/PORT=", v));
  EXPECT_EQ(v, "/dev/ttyUSB0");
  ASSERT_TRUE(line.Value("/WRITE=", v));
  EXPECT_EQ(v, "a.xml");  // the first one
  EXPECT_FALSE(line.Has("/READ="));
  EXPECT_FALSE(line.Has("/PASSWORD="));
}

TEST(CommandLine, ReadAloneNamesNoFile)
{
  const TCommandLine line({"/READ="});
  EXPECT_TRUE(line.Has("/READ="));
  EXPECT_EQ(line.WriteFile(), "");
  EXPECT_TRUE(line.Files().empty());
}

struct SuffixCase {
  const char* name;
  TConfigFileKind kind;
};

class ConfigSuffix : public ::testing::TestWithParam<SuffixCase> {};

TEST_P(ConfigSuffix, ByExtensionWithoutCase) { EXPECT_EQ(ConfigFileKindOf(GetParam().name), GetParam().kind); }

INSTANTIATE_TEST_SUITE_P(Cases, ConfigSuffix,
                         ::testing::Values(SuffixCase{"a.xml", TConfigFileKind::Xml}, SuffixCase{"/x/A.XML", TConfigFileKind::Xml},
                                           SuffixCase{"b.Eep", TConfigFileKind::Eep}, SuffixCase{"c.txt", TConfigFileKind::Unknown},
                                           SuffixCase{"/dir.xml/noext", TConfigFileKind::Unknown},
                                           SuffixCase{"", TConfigFileKind::Unknown}));
