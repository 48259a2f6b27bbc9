// The international prefix kept in the settings, through an unattended write of a file whose local
// number the configuration makes international: a prefix of the rule builds the number the device
// gets; any other ends the run with 2 and one line naming the prefix and the setting, before anything
// reaches the device.
#include "TableFrames.h"

#include "foundation/XmlUtils.h"
#include "support/UnattendedWrite.h"

#include <QDir>

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kxtest {
namespace {

struct PrefixUnit {
  const char* name;
  const char* type;
  DeviceTypeRow row;
};

struct StoredPrefix {
  const char* name;
  const char* prefix;  // as the settings keep it
  const char* built;   // the number the device gets; nullptr: the run is refused
  const char* named = nullptr;  // what the refusal names, where not the prefix
};

const PrefixUnit kUnits[] = {{"KX2", "01-DA-02", {0x01DA02, 0x0200}}, {"KxtermQil", "32-D3-82", {0x32D382, 0x0200}}};
const StoredPrefix kPrefixes[] = {
    {"Plus420", "+420", "+420777111222"}, {"Digits420", "420", "+420777111222"}, {"Zeros420", "00420", "+420777111222"},
    {"Plus46", "+46", "+46777111222"},    {"FourDigits", "+1234", nullptr},      {"NineDigits", "+123456789", nullptr},
    // North America's trunk prefix is 1: a number under a 0 is none of its, and is named, never sent.
    {"Plus1", "+1", nullptr, "The number “0777111222” stayed national"},
    {"LeadingZero", "0420", nullptr},     {"Letter", "+4a2", nullptr},           {"Empty", "", nullptr}};

// The first element of the name that holds no other (a phone row of the older units is a "Phone" too).
VZelXmlNode* FindNamed(VZelXmlNode& node, const std::string& upperName)
{
  if (node.GetUpperName() == upperName && node.GetChildCount() == 0) return &node;
  for (int i = 0; i < node.GetChildCount(); ++i)
    if (VZelXmlNode* found = FindNamed(*node.GetChild(i), upperName)) return found;
  return nullptr;
}

// A new configuration of the unit whose first phone holds the local number, every number to be
// international.
std::string LocalNumberDocument(const PrefixUnit& unit)
{
  RowRig rig(unit.row);
  EXPECT_EQ(rig.New(unit.row), CreateeepGoOn);
  rig.controller->UpdateXml();
  VZelXmlNode& root = rig.controller->GetXml();
  VZelXmlNode* phone = FindNamed(root, "PHONE");
  VZelXmlNode* always = FindNamed(root, "ALLPHONESINTERNATIONAL");
  EXPECT_TRUE(phone && always);
  if (!phone || !always) return {};
  phone->SetText("0777 111 222");
  always->SetText("1");
  return root.SaveToString();
}

// The first phone a memory image holds, as the program shows it.
std::string FirstPhone(const PrefixUnit& unit, const QByteArray& memory)
{
  RowRig rig(unit.row);
  EXPECT_EQ(rig.New(unit.row), CreateeepGoOn);
  EXPECT_GT(rig.Interpret(std::vector<uint8_t>(memory.begin(), memory.end())), 0);
  rig.controller->UpdateXml();
  VZelXmlNode* phone = FindNamed(rig.controller->GetXml(), "PHONE");
  return phone ? phone->GetText() : "?";
}

QByteArray ReadAll(const QString& path)
{
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class UnattendedPrefix : public ::testing::TestWithParam<std::tuple<PrefixUnit, StoredPrefix>> {};

TEST_P(UnattendedPrefix, BuildsTheNumberOrEndsWithTwoNamingThePrefixBeforeWriting)
{
  const auto& [unit, stored] = GetParam();
  QTemporaryDir home;
  ASSERT_TRUE(kxtest::WriteProgramSettings(
      home, QByteArray("[Options]\nGeneral\\Language=English\nFirstTime=0\nProject\\InternationalPrefix=") +
                stored.prefix + "\n"));
  const std::string document = LocalNumberDocument(unit);
  ASSERT_FALSE(document.empty());
  const QString file = home.filePath("local.xml"), before = home.filePath("before.bin"), after = home.filePath("after.bin");
  {
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(document.data(), qint64(document.size()));
  }
  {
    DevsimPty untouched({"--type", unit.type, "--save", before});
    ASSERT_FALSE(untouched.path.empty());
  }
  DevsimPty sim({"--type", unit.type, "--save", after});
  ASSERT_FALSE(sim.path.empty());
  QByteArray errors;
  const int exitCode = RunProgram(home, {"/PORT=" + QString::fromStdString(sim.path), "/WRITE=" + file}, 120000, &errors);
  sim.Stop();
  const std::string said = errors.toStdString();
  const QByteArray memory = ReadAll(after);
  ASSERT_FALSE(memory.isEmpty());
  if (stored.built) {
    EXPECT_EQ(exitCode, ExitSuccess) << said;
    EXPECT_EQ(FirstPhone(unit, memory), stored.built);
    return;
  }
  EXPECT_EQ(exitCode, ExitFailure) << said;
  EXPECT_EQ(memory, ReadAll(before)) << "written";
  const std::string line = stored.named ? stored.named : std::string("International prefix: “") + stored.prefix + "”";
  EXPECT_NE(said.find(line), std::string::npos) << said;
  EXPECT_NE(said.find("“Always international number format”"), std::string::npos) << said;
  EXPECT_NE(said.find("Nothing was written"), std::string::npos) << said;
}

INSTANTIATE_TEST_SUITE_P(Prefixes, UnattendedPrefix, ::testing::Combine(::testing::ValuesIn(kUnits), ::testing::ValuesIn(kPrefixes)),
                         [](const auto& info) {
                           return std::string(std::get<0>(info.param).name) + "_" + std::get<1>(info.param).name;
                         });

} // namespace
} // namespace kxtest
