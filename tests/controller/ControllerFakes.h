/*
 * Lets tests run a controller without real windows, options or modem, and gives it a device module
 * whose types and memory layout a test chooses. The fakes keep what the controller tells them in
 * public members and answer from values the test sets beforehand; a few hooks let a test act in
 * the middle of a call. ControllerFixtureBase owns one of each, hands out pointers to them and
 * installs the window in the shared model services. TestModuleClass turns a TestModuleShape into a
 * class the controller can create modules from, and the module builds its image and settings when
 * Match is called with build set.
 */
#pragma once
// Stand-ins for the windows and the modem around the controller, and a small device module.
#include "support/FakeCommChannel.h"
#include "controller/VUniModule.h"
#include "foundation/XmlUtils.h"
#include "model/VConfigByteArray.h"
#include "model/VEepSetting.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"
#include "model/XmlNodeElement.h"

#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace kxtest {

// Texts: a scripted text where one is given, else the key itself, so tests see which key was used.
class KeyLanguage : public ITextLookup {
public:
  // The section and the default text are ignored: a key that is not scripted comes back as itself,
  // even where the caller gave a default.
  std::string GetText(const std::string&, const std::string& key, const std::string&) override
  {
    auto it = texts.find(key);
    return it == texts.end() ? key : it->second;
  }
  // Looks up the plain key, so a test that scripts a text must use the key without a suffix.
  std::string GetSuffixedText(const std::string& s, const std::string& key, const std::string& def) override
  {
    return GetText(s, key, def);
  }
  std::map<std::string, std::string> texts;
};

// One object plays both window roles, so calls that come through the controller's services and
// through the model services end up in the same records.
class FakeWindow : public IControllerWindow, public IMainWindow {
public:
  // IControllerWindow
  VZelGeneralDistributor* RootDistributor() override { return root; }
  VZelLanguage* EngineLanguage() override { return nullptr; }
  std::string ApplicationName() override { return "KX Init"; }
  void SetConnectButton(const std::string& c) override { connectCaption = c; }
  void SetConnectionLabel(const std::string& t) override { connectionLabel = t; }
  void SetCancelEnabled(bool e) override { cancelEnabled = e; }
  void EnableReadWrite() override
  {
    if (onReadWriteEnabled) onReadWriteEnabled();
  }
  void SetStatusImage(int i) override { statusImages.push_back(i); }
  void ShowChannelState() override
  {
    if (onChannelShown) onChannelShown();
  }
  void SetSerialSignals() override { ++serialSignals; }
  void DropModemLine() override { ++droppedLines; }
  // Keeps the text and drops the kind of line, so tests can check wording and order but not the
  // kind.
  void TerminalLine(TerminalLineKind kind, const std::string& t) override { terminal.push_back(t); }
  void SetBrandVariant(int v, const std::string& hex, bool) override { brand.push_back(hex); }
  bool ConfirmDiscard() override { return discardOk; }
  // The pointers are not owned. A test module deletes its frame in Teardown, so older entries may
  // be compared but not followed.
  void AttachFrame(QObject* f) override { attached.push_back(f); }
  void FillNewConfigurationMenu(const std::vector<NewConfigurationItem>& items) override { menu = items; }
  void MonitoringEngine(TKXUniversal*) override {}
  void ChangeMonitoring(TKXUniversal*, bool, TKxUniversal_Monitoring*) override {}
  void FloatMonitoring() override {}
  void HideMonitoring() override {}
  void ShowMonitoring() override { ++monitoringShown; }
  void MonitoringIo(const KxMonitoringIo* io) override { monitoringIo = io; }
  // Leaves value untouched when the prefix is not scripted, so callers must go by the result.
  bool CommandLineValue(const std::string& prefix, std::string& value) override
  {
    auto it = commandLine.find(prefix);
    if (it == commandLine.end()) return false;
    value = it->second;
    return true;
  }
  bool Unattended() override { return unattended; }
  void SetExitCode(int code) override { exitCodes.push_back(code); }
  void CloseMainWindow() override { ++closes; }
  // The section is ignored and the name alone is looked up; a name that is not scripted gives the
  // caller's default.
  int ReadMachineOrUserInteger(const std::string&, const std::string& name, int def) override
  {
    auto it = enabledModules.find(name);
    return it == enabledModules.end() ? def : it->second;
  }
  std::string ReadString(const std::string&, const std::string& name, const std::string& def) override
  {
    auto it = strings.find(name);
    return it == strings.end() ? def : it->second;
  }
  // Writes into the map ReadString reads from, so a stored string can be read back. The section is
  // not part of the key: the same name in two sections is one entry.
  void WriteString(const std::string&, const std::string& name, const std::string& value) override
  {
    strings[name] = value;
  }
  std::string LocaleCountryCode() override { return "46"; }

  // IMainWindow
  void SetSaved(bool s) override { saved.push_back(s); }
  void ShowDeviceIdentity(const std::string& name, const std::string& version) override
  {
    deviceName = name;
    deviceVersion = version;
  }
  void ShowMemorySizes(const std::string&, const std::string&, const std::string&, TColor) override {}
  void ShowLayoutResult(bool) override {}
  // A call fails the test but lets it run on, and the answer 1 keeps the caller going.
  // AppMessageBox, by contrast, is an expected call and is recorded.
  int MessageBox(const std::string& text, const std::string&, int) override
  {
    ADD_FAILURE() << "developer box: " << text;
    return 1;
  }
  int AppMessageBox(const std::string& text, int) override
  {
    appBoxes.push_back(text);
    return 1;
  }
  ITextLookup* Language() override { return &language; }

  VZelGeneralDistributor* root = nullptr;
  KeyLanguage language;
  std::string connectCaption, connectionLabel;
  bool cancelEnabled = false;
  std::vector<int> statusImages;
  int serialSignals = 0;
  int droppedLines = 0;
  std::vector<std::string> terminal, brand, appBoxes;
  // What ConfirmDiscard answers. True lets tests replace a configuration without further setup;
  // set it to false to refuse.
  bool discardOk = true;
  // Runs whenever the controller enables the Read and Write buttons (every meta-state step).
  std::function<void()> onReadWriteEnabled;
  // Runs whenever the controller has the channel's state shown (the main window tells the controller
  // there, at once, that the port opened or closed).
  std::function<void()> onChannelShown;
  std::vector<QObject*> attached;
  std::vector<NewConfigurationItem> menu;
  std::map<std::string, std::string> commandLine;
  bool unattended = false;
  std::vector<int> exitCodes;
  int closes = 0;
  int monitoringShown = 0;
  const KxMonitoringIo* monitoringIo = nullptr;
  std::map<std::string, int> enabledModules;
  std::map<std::string, std::string> strings;
  // The reports in the order they came, so the last entry is the current state.
  std::vector<bool> saved;
  std::string deviceName, deviceVersion;
};

// Records messages and questions and plays the user from a queue of answers. Each question takes
// one answer from the front: with answers {1} the first returns 1, and a second fails the test.
class FakeMessages : public IMessageWindow {
public:
  struct Message {
    std::string text;
    int icon;
  };
  struct Question {
    std::string text;
    int icon;
    std::vector<std::string> buttons;
    int bold;
  };
  void AddMessage(const std::string& text, const std::string&, int icon) override { messages.push_back({text, icon}); }
  int Ask(const std::string& text, const std::string&, int icon, const std::vector<std::string>& buttons,
          int bold) override
  {
    questions.push_back({text, icon, buttons, bold});
    // The hook is emptied before it runs, so a question asked from inside it does not start it
    // again, and it may set a new hook. It runs before the queue is read, so it may also supply
    // the answer to this question.
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    // Without a scripted answer the test fails, and -1, which is no button position, is returned.
    if (answers.empty()) {
      ADD_FAILURE() << "unexpected question: " << text;
      return -1;
    }
    const int a = answers.front();
    answers.pop_front();
    return a;
  }
  std::vector<std::string> Texts() const
  {
    std::vector<std::string> t;
    for (const Message& m : messages) t.push_back(m.text);
    return t;
  }
  std::vector<Message> messages;
  std::vector<Question> questions;
  // Positions in the question's button list, first answer first.
  std::deque<int> answers;
  // Runs once while the next question is open, as the program's nested loop would.
  std::function<void()> whileOpen;
};

class FakeProgress : public IProgressWindow {
public:
  void SetCaption(const std::string& c) override { caption = c; }
  void SetGauge(int position, int maximum) override
  {
    // A maximum of zero or less would give a gauge without a range. The step is recorded even when
    // this fails.
    EXPECT_GE(maximum, 1);
    gauge.push_back({position, maximum});
  }
  void ShowProgress() override { shown = true; }
  void HideProgress() override { shown = false; }
  std::string caption;
  std::vector<std::pair<int, int>> gauge;
  bool shown = false;
};

// Plays the stored connection options and the two dialogs that edit them. What a dialog returns is
// kept apart from phone and password, so after an edit PhoneNumber and Password still give the old
// values unless the test changes them.
class FakeOptions : public IConnectionOptions {
public:
  std::string PhoneNumber() override { return phone; }
  std::string Password() override { return password; }
  bool PasswordIsDefault() override { return passwordIsDefault; }
  bool EditPhoneNumber(std::string& n) override
  {
    ++phoneDialogs;
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    // The typed text is handed over even when dialogOk is false, so a caller that ignores the
    // result would take over a cancelled entry.
    n = typedPhone;
    return dialogOk;
  }
  bool EditPassword(std::string& p, const std::string& why) override
  {
    ++passwordDialogs;
    reason = why;
    // The hook is shared with the phone dialog and runs in whichever of the two opens next.
    if (whileOpen) std::exchange(whileOpen, nullptr)();
    p = typedPassword;
    return dialogOk;
  }
  std::string phone, password, typedPhone, typedPassword;
  std::string reason;  // of the last password dialog
  bool dialogOk = true;
  bool passwordIsDefault = false;
  int phoneDialogs = 0, passwordDialogs = 0;
  // Runs once while the next dialog is open.
  std::function<void()> whileOpen;
};

// A modem that does nothing by itself: requests are noted, and the test moves the calls on by
// changing their flags.
class FakeModem : public IModemLink {
public:
  bool Bypass() override { return bypass; }
  void SetBypass(bool on) override { bypass = on; }
  Activity GetActivity() override { return activity; }
  void SetActivity(Activity a) override { activity = a; }
  void Restart() override { ++restarts; }
  bool IsReadyToGo() override { return ready; }
  void SetPreCallTimeout(int ms) override { preCall = ms; }
  int CallCount() override { return int(calls.size()); }
  // The index is not checked here or in the other call functions; it must lie between 0 and
  // CallCount() - 1.
  bool CallActive(int i) override { return calls[size_t(i)].active; }
  bool CallIncoming(int i) override { return calls[size_t(i)].incoming; }
  bool CallWaitsToDial(int i) override { return calls[size_t(i)].waits; }
  // Notes the request and leaves the call active, so a test can look at the time between asking
  // for a hangup and the line going down.
  void RequestCallHangup(int i) override { calls[size_t(i)].hangup = true; }
  // Adds a call that is neither active nor asked to hang up; the test sets active to let it
  // connect.
  void DialData(const std::string& number) override { calls.push_back({number, false, false}); }
  std::string NotReadyReason() override { return notReadyReason; }

  struct Call {
    std::string number;
    bool active;
    bool hangup;
    bool incoming = false; // rang in from elsewhere
    bool waits = false;    // the run's own, not dialled yet
  };
  bool bypass = true;
  Activity activity = Activity::Passive;
  int restarts = 0;
  bool ready = true;
  std::string notReadyReason = "ModemNotReady";
  int preCall = 0;
  std::vector<Call> calls;
};

// Type codes the test modules are given.
constexpr uint32_t kA4 = 0xA4D380;
constexpr uint32_t kB5 = 0xB512F0;

// What a test module handles: types with their version words, and how it lays out its memory.
struct TestModuleShape {
  std::string name = "Test";
  struct Type {
    uint32_t code;
    // The major number is in the high byte and the minor in the low one: 0x0305 is 3.5. Match
    // takes the first and last entries as the oldest and newest, so the order matters and the list
    // must be sorted.
    std::vector<int> versions;  // version words, oldest first
    std::string model;
  };
  std::vector<Type> types;
  // Layout: a header of headerLength bytes (older layout: two fixed bytes and the used length, high
  // byte first, in its last two), byteCount byte settings, the station name (zero-ended), and
  // reserved bytes.
  int headerLength = 4;
  // Byte i starts with the value i + 1, so with 10 bytes the defaults run from 1 to 10.
  int byteCount = 10;
  int reserved = 0;
  int memorySize = 8192;
  std::string options;  // what ChooseOptions gives; empty: the base's "no options"
};

// A module driven by its Shape. It can be built and torn down repeatedly; the counters and
// appliedOptions carry on across builds, while Station, Bytes and the frame belong to the current
// build.
class TestModule : public VPluggedMemoryMap {
public:
  TestModule(VUniModule& owner, int enabled, int brand, TestModuleShape shape)
      : VPluggedMemoryMap(owner, enabled, brand), Shape(std::move(shape))
  {
  }

  // Lists the types by index from 0; the first index past the end gives kNoMoreTypes, which ends
  // the listing.
  uint32_t DeviceType(int index) override
  {
    return index >= 0 && index < int(Shape.types.size()) ? Shape.types[size_t(index)].code : kNoMoreTypes;
  }
  // Compares the type as it is, unlike ModelName and Match, so a code with an options byte on top,
  // such as 0x05A4D380, finds no versions.
  int DeviceVersion(uint32_t type, int index) override
  {
    const TestModuleShape::Type* t = Find(type);
    return t && index >= 0 && index < int(t->versions.size()) ? t->versions[size_t(index)] : kNoMoreVersions;
  }
  std::string ModelName(uint32_t type, const std::string&, uint16_t, bool& known) override
  {
    // The mask takes off the options byte that can sit above the 24-bit type code.
    const TestModuleShape::Type* t = Find(type & 0xFFFFFF);
    known = t != nullptr;
    return t ? t->model : std::string();
  }
  std::string ChooseOptions() override
  {
    ++optionsAsked;
    return Shape.options.empty() ? VPluggedMemoryMap::ChooseOptions() : Shape.options;
  }
  // Scores how well the module fits a type and version, and builds it as well when build is set.
  // An unknown type, or one without versions, gives 0 and is not built even if that was asked for.
  int Match(uint32_t type, const std::string& options, uint8_t major, uint8_t minor, bool build) override
  {
    const TestModuleShape::Type* t = Find(type & 0xFFFFFF);
    if (!t || t->versions.empty()) return 0;
    const int v = major << 8 | minor;
    // Turns a version word into a number that grows with the version: 0x0305 gives 3 * 1000 + 5 =
    // 3005.
    auto code = [](int w) { return (w >> 8) * 1000 + (w & 0xFF); };
    int score = kScoreExact;
    // With versions 2.0 and 3.5, a request for 3.6 scores kScoreKnownType + 3005 and one for 1.8
    // scores kScoreKnownType - 2000. A version between the two, such as 2.7, keeps the exact score
    // although it is not listed.
    if (v > t->versions.back()) score = kScoreKnownType + code(t->versions.back());
    else if (v < t->versions.front()) score = kScoreKnownType - code(t->versions.front());
    // Without build the call is a plain query: it leaves image, settings and counters alone, so
    // modules can be compared before one is chosen.
    if (build) {
      ++builds;
      buildCounterSeen = Owner.GetBuildCounter();
      Build();
      VPluggedMemoryMap::Match(type, options, major, minor, build);
    }
    return score;
  }
  void ApplyOptions(const std::string& options) override { appliedOptions.push_back(options); }
  void AfterBuild() override { ++afterBuilds; }
  // Station and Bytes point at settings this class does not own, so they are cleared before the
  // base's Teardown. StationXml goes after it, because the station setting was given a node out of
  // it.
  void Teardown() override
  {
    ++teardowns;
    Station = nullptr;
    Bytes.clear();
    VPluggedMemoryMap::Teardown();
    StationXml.reset();
    frame_.reset();
  }
  QObject* Frame() override { return frame_.get(); }

  TestModuleShape Shape;
  // Points into the controller's settings root, which owns the setting; null before the first
  // build and after a teardown.
  VSVBA_DakString* Station = nullptr;
  std::vector<VSettingByte*> Bytes;
  int builds = 0, teardowns = 0, afterBuilds = 0, optionsAsked = 0;
  int buildCounterSeen = -1;  // the controller's build counter during the last build
  std::vector<std::string> appliedOptions;

private:
  // Matches the whole 32-bit value, so callers that may hold an options byte mask it off first.
  // The result points into Shape and must not be kept beyond it.
  const TestModuleShape::Type* Find(uint32_t type) const
  {
    for (const auto& t : Shape.types)
      if (t.code == type) return &t;
    return nullptr;
  }
  // Adds the parts to the image root in memory order: header, byte settings, station name,
  // reserved bytes. Moving one of these blocks shifts the offsets of what follows, and with it the
  // raw images that tests save and patch.
  void Build()
  {
    VConfigByteArray& image = Owner.GetImage();
    VEepSettingGroup& root = image.Root();
    image.HeaderLength = Shape.headerLength;
    image.NewLayout = false;
    image.DefaultMemorySize = Shape.memorySize;
    auto add = [&](std::unique_ptr<VEepSetting> n) {
      // The raw pointer has to be handed to the root first, since n is empty once it has been
      // moved into AddEepSetting.
      root.addSubSetting(n.get());
      AddEepSetting(std::move(n));
    };
    // A header shorter than 4 has no room for two fixed bytes and the two-byte length, so no
    // header settings are added then.
    if (Shape.headerLength >= 4) {
      // The last two header bytes are left for the used length. A header of 4 gives the fixed
      // bytes 0xA5 and 0xA6; a longer one counts on from there.
      for (int i = 0; i < Shape.headerLength - 2; ++i) add(std::make_unique<VESFixedByte>(uint8_t(0xA5 + i)));
      add(std::make_unique<VESUsedLength2>());
    }
    VSettingTop& top = *Owner.SettingsRoot();
    for (int i = 0; i < Shape.byteCount; ++i) {
      auto& b = top.Add(std::make_unique<VSettingByte>());
      b.LoadValue(uint8_t(i + 1));
      root.addSubSetting(b.GetEep());
      Bytes.push_back(&b);
    }
    VZelXmlNode& xml = Owner.GetXml();
    VZelXmlNode* config = xml.FindChild("configuration");
    // A document that was loaded already has this node, and it is used again so that there is no
    // second one beside it.
    if (!config) config = xml.AddChild("configuration");
    config->Clear(false);
    config->AddChild("StationName");
    // Made after StationName has been added, so that the FindChild below has an element to find.
    StationXml = std::make_unique<XmlNodeElement>(*config);
    Station = &top.Add(std::make_unique<VSVBA_DakString>());
    Station->SetXmlNode(StationXml->FindChild("StationName"));
    // The default station name, which tests expect to see again after a new or cleared
    // configuration.
    Station->SetValue("STATION");
    root.addSubSetting(Station->GetEep());
    StationName = Station;
    if (Shape.reserved > 0) add(std::make_unique<VESReserved>(Shape.reserved));
    top.RequestAccept();
    // Each build makes a new frame, so Frame() gives null before the first build and after a
    // teardown.
    frame_ = std::make_unique<QObject>();
  }

  std::unique_ptr<XmlNodeElement> StationXml;
  std::unique_ptr<QObject> frame_;
};

// The lambda keeps its own copy of the shape and passes a copy to each module it makes, so the
// caller's shape may go out of scope and modules do not share one.
inline ModuleClass TestModuleClass(TestModuleShape shape)
{
  const std::string name = "VPluggedMemoryMap" + shape.name;
  return {name, [shape](VUniModule& owner, int enabled, int brand) {
            return std::make_unique<TestModule>(owner, enabled, brand, shape);
          }};
}

// The fakes wired to one controller.
struct ControllerFixtureBase {
  FakeWindow window;
  FakeMessages messages;
  FakeProgress progress;
  FakeOptions options;
  FakeModem modem;
  // The pointers lead to members of this fixture, so a controller made with them must be destroyed
  // before the fixture base is.
  ControllerServices Services() { return {&window, &messages, &progress, &options, &modem}; }
  ModelServices previousModel;
  ControllerFixtureBase()
  {
    ModelServices m;
    m.mainWindow = &window;
    previousModel = SetModelServices(m);
  }
  ~ControllerFixtureBase()
  {
    // Fixtures nest: one ended before a later one would hand the later one's controller the
    // services of a fixture before it.
    EXPECT_EQ(GetModelServices().mainWindow, &window) << "controller fixtures end in the reverse order of their start";
    SetModelServices(previousModel);
  }
};

} // namespace kxtest
