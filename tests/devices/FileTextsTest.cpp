// A configuration file's texts reach the device as the device takes them, or are load problems
// naming their element: on every module that has the element, through the program's own loader.
#include "ProgramModules.h"
#include "devices/a-series/DeviceRig.h"

#include <gtest/gtest.h>

#include <optional>
#include <regex>

namespace {

struct Module {
  const char* name;
  uint32_t type;
  int major, minor;
};

// Every module whose file holds an SMS centre.
const Module kWithSmsCentre[] = {
    {"A4-D3-80", 0xA4D380, 2, 0}, {"A8-D3-81", 0xA8D381, 2, 0}, {"A0-D3-02", 0xA0D302, 3, 0},
    {"B5-12-F0", 0xB512F0, 3, 0}, {"19-D3-82", 0x19D382, 3, 0}, {"23-D3-82", 0x23D382, 2, 0},
    {"30-D3-82", 0x30D382, 1, 0}, {"08-D3-02", 0x08D302, 7, 0}, {"03-D3-02", 0x03D302, 1, 5},
    {"01-DA-02", 0x01DA02, 2, 0}, {"A2-D3-80", 0xA2D380, 1, 40},
};

// The file of a new configuration with the text of every element named `element` replaced.
std::string WithText(const std::string& xml, const std::string& element, const std::string& text)
{
  const std::regex any("<" + element + "(/>|>[^<]*</" + element + ">)");
  EXPECT_TRUE(std::regex_search(xml, any)) << element;
  // Spliced as given: a replacement format would walk a long text sign by sign.
  std::string out;
  auto from = xml.cbegin();
  for (std::sregex_iterator m(xml.cbegin(), xml.cend(), any), end; m != end; ++m) {
    out.append(from, (*m)[0].first).append("<" + element + ">").append(text).append("</" + element + ">");
    from = (*m)[0].second;
  }
  return out.append(from, xml.cend());
}

// The element's text as the program saves it again: the value it holds.
std::string SavedText(const std::string& xml, const std::string& element)
{
  std::smatch m;
  if (!std::regex_search(xml, m, std::regex("<" + element + ">([^<]*)</" + element + ">"))) return {};
  return m[1];
}

struct Loaded {
  std::optional<std::string> saved;  // none: refused as a load problem at the element
  std::vector<TLoadProblem> problems;
};

std::string NewFile(const Module& module)
{
  kxtest::DeviceRig fresh(kxtest::ProgramModules());
  EXPECT_EQ(fresh.New(module.type, module.major, module.minor), 0) << module.name;
  return fresh.SaveXml();
}

Loaded LoadWith(const Module& module, const std::string& element, const std::string& text,
                const std::string& newFile = {})
{
  const std::string file = WithText(newFile.empty() ? NewFile(module) : newFile, element, text);
  kxtest::DeviceRig rig(kxtest::ProgramModules());
  EXPECT_TRUE(rig.LoadXml(file)) << module.name;
  Loaded loaded;
  loaded.problems = rig.controller->LoadProblems();
  bool named = false;
  for (const TLoadProblem& p : loaded.problems)
    named = named || p.where.ends_with("/" + element);
  if (!named) loaded.saved = SavedText(rig.SaveXml(), element);
  return loaded;
}

} // namespace

TEST(FileTexts, AnSmsCentreFollowsThePhoneRuleOnEveryModule)
{
  const struct {
    const char* text;
    std::optional<std::string> saved;
  } cases[] = {
      {"+420 602 909 909", "+420602909909"},
      {"00420602909909", "+420602909909"},
      {"+420-602-909-909", "+420602909909"},
      {"+12345678901234567890", "+12345678901234567890"},
      {"+123456789012345678901", std::nullopt},
      {"+420 602 12a 345", std::nullopt},
  };
  for (const Module& module : kWithSmsCentre) {
    const std::string file = NewFile(module);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(module.name) + " \"" + c.text + "\"");
      const Loaded loaded = LoadWith(module, "SCA", c.text, file);
      EXPECT_EQ(loaded.saved, c.saved);
    }
  }
}

TEST(FileTexts, AValidityPeriodBetweenTheStepsIsALoadProblem)
{
  const Module kTerm30{"30-D3-82", 0x30D382, 1, 0};
  const std::string file = NewFile(kTerm30);
  EXPECT_EQ(LoadWith(kTerm30, "ValidityPeriod", "6w", file).saved, "6t");
  EXPECT_EQ(LoadWith(kTerm30, "ValidityPeriod", "40D", file).saved, std::nullopt);
  EXPECT_EQ(LoadWith(kTerm30, "ValidityPeriod", "13h10m", file).saved, std::nullopt);
}

// A text longer than any device's memory is refused where it stands, naming its element, rather
// than by the layout later without a word of which text it was.
TEST(FileTexts, AHugeTextOfAnOlderLayoutNamesItsElement)
{
  const Module kTerm30{"30-D3-82", 0x30D382, 1, 0};
  const Loaded loaded = LoadWith(kTerm30, "MsgOnPowerUp", std::string(10 * 1024 * 1024, 'x'));
  ASSERT_EQ(loaded.problems.size(), 1u);
  EXPECT_EQ(loaded.problems[0].kind, TLoadProblem::lpTooLong);
  EXPECT_TRUE(loaded.problems[0].where.ends_with("/MsgOnPowerUp")) << loaded.problems[0].where;
}
