#pragma once
#include "controller/ControllerServices.h"
#include "controller/VPluggedMemoryMap.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"
#include "protocol/KxUniversal.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class VConfigByteArray;
class VConfigByteArray_EEPROMid_;
class VEepSetting;
class VSettingTop;
class VSettingVarByteArray;
class VZelCommunicationComponent;
class VZelXmlNode;

// The controller's connection state.
enum TMetaState : uint8_t {
  StateNormal,              // connected, engine idle
  StateWork,                // connected, engine busy
  StateDisconnecting_,      // the device connection is being closed
  StateDisconnectingModem,  // the modem call is being hung up
  StateConnecting_,         // the detection engine probes the line
  StateConnectingModem,     // a modem answered; the call is being dialled
  StateNo,                  // reserved
  StateDiscon,              // no device connection
  StateDeleting,            // closing; waiting for the disconnection
  StateDeleted,             // closing finished
};
const char* MetaStateName(TMetaState state);

// Raised while a file loads, a configuration is cleared or a module is selected; the analog
// dialogs keep their warnings back meanwhile.
extern int LoadingDepth;
// Holds LoadingDepth raised for its scope.
struct LoadingDepthRaise {
  LoadingDepthRaise() { ++LoadingDepth; }
  ~LoadingDepthRaise() { --LoadingDepth; }
  LoadingDepthRaise(const LoadingDepthRaise&) = delete;
  LoadingDepthRaise& operator=(const LoadingDepthRaise&) = delete;
};

// Sources of a module selection.
enum TCreateeepSource : uint8_t {
  CreateeepLoad = 0,
  CreateeepNew = 1,
  CreateeepConnect = 2,
  CreateeepRead = 3,
  CreateeepWrite = 4,
  CreateeepUnattendedWrite = 5,
};
// Results of a module selection.
enum TCreateeepResult : uint8_t { CreateeepGoOn = 0, CreateeepImport = 1, CreateeepTransfer = 2, CreateeepCancel = 3 };

// Score classes of a selection's best score.
enum class TScoreClass { Unknown, TooOld, TooNew, Exact };
TScoreClass ScoreClassOf(int score);
// The version a score names ("%d.%d"), empty for exact scores.
std::string ScoreVersionText(int score);

// The question a selection asks, from the question matrix. With no key the result is given at once.
struct SelectionQuestion {
  struct Button {
    std::string captionKey;  // after "Createeep_Action"
    int result;
  };
  std::string key;
  std::vector<Button> buttons;
  int bold = 0;  // index of the highlighted button
  int icon = 0;
  int result = CreateeepCancel;  // when there is no question
};
// empty: the image holds no identity; sameTypeMajor: equal type codes and major versions;
// sameType: equal type codes (the keys ending in "Ver" rather than "Dev").
SelectionQuestion ChooseSelectionQuestion(TScoreClass scoreClass, int source, bool withStream, bool empty,
                                          bool sameTypeMajor, bool sameType);

// Exit codes of an unattended run.
enum : int { ExitSuccess = 1, ExitFailure = 2, ExitInterrupted = 3 };

// The main controller: owns the device modules, the memory image, the settings root, the
// configuration document and the current protocol engine; runs the connection as its meta-state
// machine, swaps in the engine of the detected protocol, chooses the device module for an
// identity, runs reads and writes and loads and saves configuration files.
class VUniModule : public IUniModule {
public:
  VUniModule(VZelCommunicationComponent* comm, const ControllerServices& services, std::vector<ModuleClass> classes);
  ~VUniModule() override;
  VUniModule(const VUniModule&) = delete;
  VUniModule& operator=(const VUniModule&) = delete;

  // What the memory model asks of the controller.
  std::string DeviceName(uint32_t typeCode, const std::string& options, uint16_t version) override;
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_& header) override;
  int Createeep(uint32_t typeCode, const std::string& options, int major, int minor, int source,
                QIODevice* stream) override;
  VPluggedMemoryMap* CurrentModule() override;
  VSettingTop* SettingsRoot() override { return Settings.get(); }
  VSettingVarByteArray* InternationalPrefix() override { return InternationalPrefix_.get(); }

  // Connection.
  void Start();
  void StepState();
  void Tick();
  void Read();
  void Write();
  void CancelTransfer();
  void PortClosed();
  bool ConnectionPending() const;
  bool Shutdown();
  void ConnectButton();
  bool SendTerminalText(const std::string& data);
  void SetEngine(TKXUniversal* engine);
  void FreeModules();

  // Module selection and configurations.
  void NewConfigurationClick(uint32_t typeCode, uint32_t versionTag);
  bool NewIfSingleModule();
  void ClearConfiguration();
  std::vector<NewConfigurationItem> BuildNewConfigurationMenu();

  // Configuration files.
  bool LoadXml(QIODevice& stream);
  void UpdateXml();
  bool SaveXml(const std::string& fileName);
  bool LoadEep(QIODevice& file);
  bool SaveEep(QIODevice& file);

  // Handlers of the engine's events.
  void DeviceChanged(uint32_t device, const std::string& devOptions, uint16_t version);
  void DeviceTypeKnown(TKXUniversal* sender, int eepromSize);
  uint8_t GetMirrorByte(int adr);
  void SetMirrorByte(int adr, uint8_t val, uint8_t cmd);
  uint8_t GetShowingByte(int adr);
  uint8_t GetActionMask(int adr);
  void ProgressChanged();
  void ReadFinished(TScriptState newst);
  void WriteFinished(TScriptState newst);
  void EngineError(int& severity, const std::string& msgKey, const KxErrorParams& params);
  void EngineDebug(int sev, const std::string& str);
  void GetPassword(std::string& password, Tristate& prevWasGood);
  // A message of the controller itself, by the rule of the engine's errors.
  void ShowMessage(const std::string& key, int severity, const KxErrorParams& params = {});

  // State, for the windows and tests.
  TMetaState GetMetaState() const { return MetaState; }
  void SetMetaState(TMetaState state) { MetaState = state; }
  TKXUniversal* GetEngine() const { return Engine; }
  VConfigByteArray& GetImage() { return *Image; }
  VZelXmlNode& GetXml() { return *Xml; }
  int ModuleCount() const { return int(Modules.size()); }
  VPluggedMemoryMap* Module(int index) const;
  int GetCurrentIndex() const { return CurrentIndex; }
  bool IsSecondPassPending() const { return SecondPassPending; }
  uint32_t GetReportedType() const { return ReportedType; }
  // Above 0 while a configuration is loaded, cleared or a device module built: settings then change
  // by the program, not by the user.
  int GetBuildCounter() const { return BuildCounter; }

  // The text of a key of section "Texts", the UTF-8 default converted to the user-interface code page.
  static std::string Text(const std::string& key, const char* defaultUtf8);

private:
  friend class VPluggedMemoryMap;
  bool IsDetector(const TKXUniversal* engine) const;
  bool Busy() const;
  bool DirectLine() const;
  void StopModem();
  void HangUpCalls();
  void Log(const std::string& line);
  void DialPrompt();
  void UpdateStatusIcon();
  void ShowConnectionTexts();
  void WireEngine(TKXUniversal* engine);
  void UnwireEngine(TKXUniversal* engine);
  void ChangeMonitoring(bool structure);
  // The image size rule: the reported size, 2048 without an engine, else the image's own.
  void ApplyMemorySize(bool withEngine, int eepromSize);
  // Selection steps.
  int AskSelection(int score, int source, bool withStream, bool empty, bool sameTypeMajor, bool sameType,
                   const std::vector<TVarRec>& args);
  void AdoptIdentity(uint32_t typeCode, const std::string& options, int major, int minor, int best, int score);
  void BuildCurrent(uint32_t typeCode, const std::string& options, int major, int minor);
  void AttachFrame();
  bool ImportInto(QIODevice& stream, uint32_t typeCode, int major, int minor);
  void ResultMessage(int exitCode, const std::string& key, int severity);
  void EndUnattended(int exitCode);

  VZelCommunicationComponent* Comm;
  ControllerServices Services;
  int DialPromptDepth = 0;
  int StepDepth = 0;
  std::vector<std::unique_ptr<VEepSetting>> EepSettings;
  TMetaState MetaState = StateDiscon;
  std::unique_ptr<VSettingTop> Settings;
  std::unique_ptr<VConfigByteArray> Image;
  std::unique_ptr<VSettingVarByteArray> InternationalPrefix_;
  bool SecondPassPending = false;
  int BuildCounter = 0;
  struct BuildScope {
    int& counter;
    explicit BuildScope(int& c) : counter(c) { ++counter; }
    ~BuildScope() { --counter; }
  };
  // The older layout's second write (the header with its final values) is running.
  bool SecondWrite = false;
  std::unique_ptr<VZelXmlNode> Xml;
  TKXUniversal* Engine = nullptr;
  uint32_t ReportedType = 0xFFFFFF;
  uint8_t ReportedMinor = 0;
  uint8_t ReportedMajor = 0;
  std::vector<std::unique_ptr<VPluggedMemoryMap>> Modules;
  int CurrentIndex = -1;
  int LastStatusImage = -1;
  const TKXUniversal* DisconnectedAtLastTick = nullptr;  // compared only, never dereferenced
  // A connection was asked for; an unattended run it ends without a result has failed.
  bool ConnectionAttempted = false;
  // An unattended run has had its exit code set.
  bool ExitGiven = false;
};

// The controller class of the configuration tool: adds the fix-up of identities read from files.
class TKXADCdect : public VUniModule {
public:
  using VUniModule::VUniModule;
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_& header) override;
};
