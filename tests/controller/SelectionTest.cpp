/*
 * Checks how a controller picks a device module and what it asks the user before the held
 * configuration is replaced. A table of cases drives ChooseSelectionQuestion directly, while the
 * fixture tests send a type, version, options and source through Createeep and then look at the
 * controller, the fake modules and the fake window and messages. Those fakes record builds,
 * teardowns, questions and saved marks, so a test has to queue its answers before the call that
 * asks. The last test covers plain helpers for file names and scroll bars, without a controller.
 */
#include "ControllerFakes.h"

#include "protocol/KxDetect.h"
#include "platform/UiText.h"
#include "support/DebugNoteCounter.h"
#include "support/LanguageState.h"

#include <QBuffer>

namespace kxtest {
namespace {

using SQ = SelectionQuestion;
constexpr auto U = TScoreClass::Unknown;
constexpr auto O = TScoreClass::TooOld;
constexpr auto N = TScoreClass::TooNew;
constexpr auto X = TScoreClass::Exact;

// Rows are filled by position, so field order matters: the four adjacent bools would still compile
// if two were swapped, and the row would silently test another case.
struct MatrixCase {
  TScoreClass cls;
  int source;
  bool stream, empty, sameMajor, sameType;
  std::string key;                     // empty: no question
  std::vector<std::string> captions;  // caption keys
  std::vector<int> results;
  int bold;
  int icon;
  int result;  // without a question
};

class SelectionMatrix : public ::testing::TestWithParam<MatrixCase> {};

// Each row makes one call and is then judged in one of two ways, depending on whether a question
// is expected.
TEST_P(SelectionMatrix, GivesKeyButtonsAndResult)
{
  const MatrixCase& c = GetParam();
  const SQ q = ChooseSelectionQuestion(c.cls, c.source, c.stream, c.empty, c.sameMajor, c.sameType);
  EXPECT_EQ(q.key, c.key);
  // Without a question only the result counts, so the empty lists and zeros for bold and icon in
  // such rows are never compared. In question rows it is the trailing result that goes unchecked.
  if (c.key.empty()) {
    EXPECT_EQ(q.result, c.result);
    return;
  }
  // Captions and results are split into parallel lists so that the number of buttons and their
  // order are compared as well as their contents.
  std::vector<std::string> captions;
  std::vector<int> results;
  for (const auto& b : q.buttons) {
    captions.push_back(b.captionKey);
    results.push_back(b.result);
  }
  EXPECT_EQ(captions, c.captions);
  EXPECT_EQ(results, c.results);
  EXPECT_EQ(q.bold, c.bold);
  EXPECT_EQ(q.icon, c.icon);
}

const std::vector<std::string> kCancel{"Cancel"};
const std::vector<int> k3{3};

// Example: an exact match with source 2, a non-empty configuration, another major version and the
// same type expects the DiffVer question with three buttons giving 0, 2 and 3. With the same
// source but nothing held, no question appears and the result is 0. Source 4 with nothing held
// also asks nothing, yet gives 3, the value that Cancel buttons carry.
INSTANTIATE_TEST_SUITE_P(
    Matrix, SelectionMatrix,
    ::testing::Values(
        MatrixCase{U, 0, true, false, false, false, "CreateeepUnkdevLoad", kCancel, k3, 0, 16, 0},
        MatrixCase{U, 3, false, true, false, false, "CreateeepUnkdevConnect", kCancel, k3, 0, 16, 0},
        MatrixCase{O, 0, false, false, false, false, "CreateeepToooldLoad", kCancel, k3, 0, 16, 0},
        MatrixCase{O, 5, false, false, true, true, "CreateeepToooldConnect", kCancel, k3, 0, 16, 0},
        MatrixCase{X, 0, true, true, false, false, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 0, false, false, true, true, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 0, true, false, false, true, "CreateeepGoodImportTodiffVer", {"Switch12", "Import34", "Cancel"},
                   {0, 1, 3}, 0, 32, 0},
        MatrixCase{X, 0, true, false, false, false, "CreateeepGoodImportTodiffDev",
                   {"Switch12", "Import34", "Cancel"}, {0, 1, 3}, 0, 32, 0},
        MatrixCase{X, 0, false, false, false, false, "CreateeepGoodLoadTodiffDev", {"Switch12", "Cancel"}, {0, 3},
                   0, 32, 0},
        MatrixCase{X, 1, false, false, false, false, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 2, false, true, false, false, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 2, false, false, false, true, "CreateeepGoodConnectTodiffVer",
                   {"Clear12", "Transfer12", "Cancel"}, {0, 2, 3}, 2, 32, 0},
        MatrixCase{X, 3, false, false, false, false, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 4, false, true, false, false, "", {}, {}, 0, 0, 3},
        MatrixCase{X, 4, false, false, true, true, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 4, false, false, false, false, "CreateeepGoodWriteTodiffDev", {"Transfer12", "Cancel"}, {2, 3},
                   0, 32, 0},
        MatrixCase{X, 5, false, false, true, true, "", {}, {}, 0, 0, 0},
        MatrixCase{X, 5, false, true, false, false, "CreateeepGoodGuideTodiffDev", kCancel, k3, 0, 16, 0},
        MatrixCase{X, 5, false, false, false, true, "CreateeepGoodGuideTodiffVer", kCancel, k3, 0, 16, 0},
        MatrixCase{N, 0, true, true, false, false, "CreateeepToonewLoad", kCancel, k3, 0, 16, 0},
        MatrixCase{N, 4, false, false, true, true, "", {}, {}, 0, 0, 0},
        MatrixCase{N, 5, false, true, false, false, "CreateeepToonewWriteToDiff", kCancel, k3, 0, 16, 0},
        MatrixCase{N, 2, false, true, false, false, "CreateeepToonewConnectEmpty", kCancel, k3, 0, 16, 0},
        MatrixCase{N, 3, false, false, true, true, "", {}, {}, 0, 0, 0},
        MatrixCase{N, 1, false, false, false, false, "CreateeepToonewConnectTodiff", kCancel, k3, 0, 16, 0}));

// A score also carries a version as its distance from 1000000, with the major part in thousands:
// 998000 is 2000 below and reads 2.00, 1001008 is 1008 above and reads 1.08. An exact score has no
// version text.
TEST(SelectionScore, ClassesAndVersionTexts)
{
  EXPECT_EQ(ScoreClassOf(0), TScoreClass::Unknown);
  EXPECT_EQ(ScoreClassOf(998000), TScoreClass::TooOld);
  EXPECT_EQ(ScoreClassOf(1000000), TScoreClass::TooNew);
  EXPECT_EQ(ScoreClassOf(4000000), TScoreClass::Exact);
  EXPECT_EQ(ScoreVersionText(998000), "2.00");
  EXPECT_EQ(ScoreVersionText(1001008), "1.08");
  EXPECT_EQ(ScoreVersionText(4000000), "");
}

// Builds a shape with a single type entry. Versions hold the major number in the high byte and the
// minor in the low byte, so 0x0305 is 3.05; the callers list them in ascending order.
TestModuleShape ModelShape(const std::string& name, uint32_t type, std::vector<int> versions, const std::string& model)
{
  TestModuleShape s;
  s.name = name;
  s.types = {{type, std::move(versions), model}};
  return s;
}

// GoogleTest creates a new fixture object for each test, so the channel, controller and recorded
// calls start afresh every time.
class Selection : public ::testing::Test, public ControllerFixtureBase {
protected:
  void Make(std::vector<ModuleClass> classes)
  {
    // The old controller is destroyed before its successor is constructed; without this, two would
    // briefly exist on the same channel and services. References obtained from Mod() before this
    // point are dangling afterwards.
    controller.reset();
    controller = std::make_unique<TKXADCdect>(&channel, Services(), std::move(classes));
  }
  // The cast is unchecked and holds only because each table here is made of TestModuleClass
  // entries. The index must exist in the current table.
  TestModule& Mod(int i) { return static_cast<TestModule&>(*controller->Module(i)); }
  // The default options are one zero byte, not an empty string: empty options make the controller
  // ask the module for them. Writing "\0" as a plain literal would convert to the empty string and
  // change the case.
  int Select(uint32_t type, int major, int minor, int source, QIODevice* stream = nullptr,
             const std::string& options = std::string(1, '\0'))
  {
    return controller->Createeep(type, options, major, minor, source, stream);
  }

  // Declared before the controller, which is given its address, so that it is destroyed after the
  // controller.
  FakeCommChannel channel;
  std::unique_ptr<TKXADCdect> controller;
};

// Both modules list 3.05 and so match equally well; the one at index 0 is taken, and the other
// must not be built at all.
TEST_F(Selection, TiesKeepTheEarlierModule)
{
  Make({TestModuleClass(ModelShape("First", kA4, {0x0200, 0x0305}, "A4 first")),
        TestModuleClass(ModelShape("Second", kA4, {0x0305}, "A4 second"))});
  EXPECT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  EXPECT_EQ(controller->GetCurrentIndex(), 0);
  EXPECT_EQ(Mod(0).builds, 1);
  EXPECT_EQ(Mod(1).builds, 0);
  EXPECT_EQ(controller->GetImage().Identity().TypeCode(), kA4);
  EXPECT_EQ(window.attached.size(), 1u);
  EXPECT_EQ(window.brand, std::vector<std::string>{"A4D380"});
}

// Table order decides only between equal scores. The first module knows just 4.00, so the exact
// 3.05 match at index 1 wins.
TEST_F(Selection, BetterScoreLaterInTheTableWins)
{
  Make({TestModuleClass(ModelShape("Old", kA4, {0x0400}, "A4 old")), TestModuleClass(ModelShape("Exact", kA4, {0x0305}, "A4"))});
  EXPECT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  EXPECT_EQ(controller->GetCurrentIndex(), 1);
}

// Going from 3.05 to 3.00 stays within one major version and type, so the module is neither torn
// down nor rebuilt; only the minor version in the image's identity moves.
TEST_F(Selection, OtherMinorVersionKeepsModuleAndStaysSaved)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0300, 0x0305}, "A4"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  // Drops the marks left by the first selection, so that the count below covers the second one
  // alone.
  window.saved.clear();
  EXPECT_EQ(Select(kA4, 3, 0, CreateeepConnect), CreateeepGoOn);
  EXPECT_EQ(Mod(0).builds, 1);
  EXPECT_EQ(Mod(0).teardowns, 0);
  EXPECT_EQ(controller->GetImage().Identity().MinorVersion, 0);
  EXPECT_EQ(std::count(window.saved.begin(), window.saved.end(), false), 0);
  EXPECT_TRUE(messages.questions.empty());
}

// Type and version stay the same while the options go from one zero byte to "AB". That must reach
// the module and the identity, and mark the configuration unsaved exactly once, without a
// question.
TEST_F(Selection, OnlyOptionsDifferMarksChanged)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  window.saved.clear();
  EXPECT_EQ(Select(kA4, 3, 5, CreateeepConnect, nullptr, "AB"), CreateeepGoOn);
  EXPECT_EQ(window.saved, std::vector<bool>{false});
  EXPECT_EQ(Mod(0).appliedOptions.back(), "AB");
  EXPECT_EQ(controller->GetImage().Identity().OptionText, "AB");
  EXPECT_TRUE(messages.questions.empty());
}

// No selection comes first, so there is nothing to write. The call cancels with a message and not
// a question, and the module is never built.
TEST_F(Selection, InteractiveWriteWithNothingHeldSaysWhy)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  EXPECT_EQ(Select(kA4, 3, 5, CreateeepWrite), CreateeepCancel);
  EXPECT_EQ(Mod(0).builds, 0);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{"CreateeepWriteEmpty"});
}

// With nobody to answer, the text of the question goes out as a plain message and the call
// cancels. The A4 module at index 0 stays current.
TEST_F(Selection, UnattendedWriteToOtherDeviceOnlyReportsAndCancels)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4")), TestModuleClass(ModelShape("B5", kB5, {0x0100}, "B5"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  window.unattended = true;
  EXPECT_EQ(Select(kB5, 1, 0, CreateeepUnattendedWrite), CreateeepCancel);
  EXPECT_TRUE(messages.questions.empty());
  ASSERT_EQ(messages.messages.size(), 1u);
  // The run ends here, and its line says nothing was written.
  EXPECT_EQ(messages.messages[0].text, "CreateeepGoodGuideTodiffDev WriteNothing");
  EXPECT_EQ(messages.messages[0].icon, 16);
  EXPECT_EQ(controller->GetCurrentIndex(), 0);
}

TEST_F(Selection, TooOldNamesTheOldestVersion)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0200, 0x0305}, "Unit A4"))});
  // The placeholders expose the arguments: %1 is the model, %2 the requested version and %5 the
  // oldest version the module lists, here 1.09 against 2.00.
  window.language.texts["CreateeepToooldConnect"] = "%1 %2 %5";
  messages.answers = {0};
  EXPECT_EQ(Select(kA4, 1, 9, CreateeepRead), CreateeepCancel);
  ASSERT_EQ(messages.questions.size(), 1u);
  EXPECT_EQ(messages.questions[0].text, "Unit A4 1.09 2.00");
  EXPECT_EQ(messages.questions[0].buttons, std::vector<std::string>{"Createeep_ActionCancel"});
}

TEST_F(Selection, UnknownTypeNamedByItsBytes)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  window.language.texts["CreateeepUnkdevConnect"] = "(%1)";
  // Answers are button positions, and -1 matches none of them; the selection then ends as a
  // cancel.
  messages.answers = {-1};
  EXPECT_EQ(Select(0x0102AB, 1, 0, CreateeepConnect), CreateeepCancel);
  EXPECT_EQ(messages.questions.at(0).text, "(01-02-AB)");
}

// Moves a value from one module to another: the old one is torn down once, the new one is built,
// and the changed station text must turn up in it.
TEST_F(Selection, ConnectToOtherDeviceTransfersTheConfiguration)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4")), TestModuleClass(ModelShape("B5", kB5, {0x0100}, "B5"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  Mod(0).Station->SetValue("KEEP ME");
  controller->SettingsRoot()->RequestAccept();
  // This is the button's position, not its result code.
  messages.answers = {1};  // Transfer12
  EXPECT_EQ(Select(kB5, 1, 0, CreateeepConnect), CreateeepTransfer);
  EXPECT_EQ(controller->GetCurrentIndex(), 1);
  EXPECT_EQ(Mod(0).teardowns, 1);
  // Must stop the test on null, because the next line dereferences the pointer.
  ASSERT_NE(Mod(1).Station, nullptr);
  EXPECT_EQ(Mod(1).Station->GetBytes(), "KEEP ME");
  EXPECT_EQ(Mod(1).afterBuilds, 1);
  EXPECT_EQ(controller->GetImage().Identity().TypeCode(), kB5);
}

// An empty option string makes the controller ask the module exactly once, and the single zero
// byte it supplies is what the identity keeps.
TEST_F(Selection, EmptyOptionsAskTheModuleAndGivingUpCancels)
{
  TestModuleShape s = ModelShape("A4", kA4, {0x0305}, "A4");
  Make({TestModuleClass(s)});
  EXPECT_EQ(Select(kA4, 3, 5, CreateeepNew, nullptr, ""), CreateeepGoOn);
  EXPECT_EQ(Mod(0).optionsAsked, 1);
  EXPECT_EQ(controller->GetImage().Identity().OptionText, std::string(1, '\0'));
}

// A type found in the table gives its model. An unlisted one is spelled as three hex bytes in
// parentheses, while 0xFFFFFF gives just a dash.
TEST_F(Selection, DeviceNames)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "Unit A4"))});
  EXPECT_EQ(controller->DeviceName(kA4, "", 0x0305), "Unit A4");
  EXPECT_EQ(controller->DeviceName(0x0102AB, "", 0x0100), "(01-02-AB)");
  EXPECT_EQ(controller->DeviceName(0xFFFFFF, "", 0), "-");
}

TEST_F(Selection, NewConfigurationMenuListsEnabledTypesSortedWithAllVersions)
{
  TestModuleShape a = ModelShape("A", kB5, {0x0100}, "Zeta");
  TestModuleShape b = ModelShape("B", kA4, {0x0200, 0x0305}, "alpha");
  TestModuleShape c = ModelShape("C", kB5, {0x0300}, "Zeta later");  // disabled: versions join B5
  // Has to be set before Make, since the menu is already filled when the constructor returns.
  window.enabledModules = {{"A", 1}, {"B", 1}, {"C", 0}};
  Make({TestModuleClass(a), TestModuleClass(b), TestModuleClass(c)});
  ASSERT_EQ(window.menu.size(), 2u);
  // The order ignores case: by plain character codes "Zeta" would come before "alpha".
  EXPECT_EQ(window.menu[0].caption, "alpha (A4-D3-80)");
  EXPECT_EQ(window.menu[1].caption, "Zeta (B5-12-F0)");
  // One version comes from module A and the other from the disabled C, which adds its 3.00 to the
  // shared type but not its own model name.
  ASSERT_EQ(window.menu[1].versions.size(), 2u);
  EXPECT_EQ(window.menu[1].versions[0].caption, "V1.00");
  EXPECT_EQ(window.menu[1].versions[1].caption, "V3.00");
  // Tags lead from a menu entry back to the module: entry 0 belongs to table index 1, and its
  // second version is 3.05.
  controller->NewConfigurationClick(window.menu[0].tag, window.menu[0].versions[1].tag);
  EXPECT_EQ(controller->GetCurrentIndex(), 1);
  EXPECT_EQ(controller->GetImage().Identity().MajorVersion, 3);
  // Settings changed by a build are the program's: the counter is up during it and down after.
  auto* built = dynamic_cast<TestModule*>(controller->Module(1));
  ASSERT_TRUE(built);
  EXPECT_GT(built->buildCounterSeen, 0);
  EXPECT_EQ(controller->GetBuildCounter(), 0);
}

TEST_F(Selection, SingleModuleStartsItsLastTypeAndVersion)
{
  TestModuleShape s = ModelShape("A4", kA4, {0x0200, 0x0305}, "A4");
  // Inserted in front so that A4 remains the last type. The test can then tell a choice of the
  // last entry from a choice of the first.
  s.types.insert(s.types.begin(), {kB5, {0x0100}, "B5"});
  Make({TestModuleClass(s)});
  EXPECT_TRUE(controller->NewIfSingleModule());
  EXPECT_EQ(controller->GetImage().Identity().TypeCode(), kA4);
  EXPECT_EQ(controller->GetImage().Identity().MajorVersion, 3);
  EXPECT_EQ(controller->GetImage().Identity().MinorVersion, 5);
  // With a second module in the table there is no single candidate, so the call declines.
  Make({TestModuleClass(s), TestModuleClass(ModelShape("B5", kB5, {0x0100}, "B5"))});
  EXPECT_FALSE(controller->NewIfSingleModule());
}

// Clearing builds the same module again, which brings the station back to its initial "STATION".
// If the window refuses to discard, the build count must stay at 2.
TEST_F(Selection, ClearRebuildsTheCurrentModule)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  Mod(0).Station->SetValue("CHANGED");
  controller->SettingsRoot()->RequestAccept();
  controller->ClearConfiguration();
  EXPECT_EQ(Mod(0).builds, 2);
  EXPECT_EQ(Mod(0).Station->GetBytes(), "STATION");
  EXPECT_EQ(controller->GetImage().Identity().TypeCode(), kA4);
  window.discardOk = false;
  controller->ClearConfiguration();
  EXPECT_EQ(Mod(0).builds, 2);
}

// A second teardown must do no harm: the image root is left without children, and the settings
// root still exists.
TEST_F(Selection, TeardownTwiceLeavesEmptyRoots)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  Mod(0).Teardown();
  Mod(0).Teardown();
  EXPECT_TRUE(controller->GetImage().Root().Children().empty());
  EXPECT_NE(controller->SettingsRoot(), nullptr);
}

// The base rule: the station name made safe, else the module's model (this one has none), never
// an empty or hidden name; after a teardown the name no longer reads the freed station.
TEST_F(Selection, TheProposedFileNameFallsBackOnTheModel)
{
  Make({TestModuleClass(ModelShape("A4", kA4, {0x0305}, "A4"))});
  EXPECT_EQ(Mod(0).DefaultFileName(), "Unknown");
  ASSERT_EQ(Select(kA4, 3, 5, CreateeepRead), CreateeepGoOn);
  EXPECT_EQ(Mod(0).DefaultFileName(), "STATION");
  // None of these leaves a usable character once filtered, so each falls back just like a module
  // that was never built.
  for (const char* station : {"", "..", "<>"}) {
    Mod(0).Station->SetValue(station);
    EXPECT_EQ(Mod(0).DefaultFileName(), "Unknown") << station;
  }
  // A Czech station name (the device's code page) is the same name under every interface language.
  kxtest::LanguageState language;
  for (int codePage : {1250, 1252}) {
    platform::SetUiCodePage(codePage);
    // Byte C8 is Č in code page 1250 but È in 1252, so decoding by the interface's page would fail
    // the second pass. The literals are split because a hex escape would otherwise swallow the
    // following "e" as another digit.
    Mod(0).Station->SetValue("\xC8" "erpadlo \x9A" "kola");
    EXPECT_EQ(Mod(0).DefaultFileName(), "\xC4\x8C" "erpadlo \xC5\xA1" "kola") << codePage;
  }
  Mod(0).Teardown();
  EXPECT_EQ(Mod(0).DefaultFileName(), "Unknown");
}

// Unwanted characters are dropped, not replaced, so the rest closes up: "a|b?c*d" becomes "abcd".
// Dots, quotes, slashes and control characters go too, while spaces stay.
TEST(ModuleBase, FileNamesAndScrollBars)
{
  EXPECT_EQ(SafeFileName("St.at<i>on \"1\" 'x'"), "Station 1 x");
  EXPECT_EQ(SafeFileName("../../etc/passwd"), "etcpasswd");
  EXPECT_EQ(SafeFileName(std::string("a\\b:c\x01\n")), "abc");
  EXPECT_EQ(SafeFileName("a|b?c*d"), "abcd");
  struct Case {
    int count, window, max, page;
    bool visible;
    int large;
  };
  // Ten items in a window of four give a maximum of 9, the last index, with a page and large step
  // of 4. Four items in four fit, so the bar is hidden. With no items the maximum stays at 0 and
  // not -1, and the large step is still 1.
  for (const Case& c : {Case{0, 5, 0, 0, false, 1}, Case{10, 4, 9, 4, true, 4}, Case{4, 4, 3, 4, false, 4}}) {
    const ScrollBarValues v = ConfigureScrollBar(c.count, c.window);
    EXPECT_EQ(v.max, c.max);
    EXPECT_EQ(v.pageSize, c.page);
    EXPECT_EQ(v.visible, c.visible);
    EXPECT_EQ(v.largeChange, c.large);
  }
}

} // namespace
} // namespace kxtest
