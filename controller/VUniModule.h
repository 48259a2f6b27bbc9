#pragma once
#include "controller/ControllerServices.h"
#include "controller/VPluggedMemoryMap.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"
#include "protocol/KxUniversal.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QIODevice;
class QString;
class VEepSetting;
class VSettingTop;
class VSettingVarByteArray;
class VZelCommunicationComponent;
class VZelXmlNode;
class VZelModemPerifRecord_Call;
class TKX7v4;
namespace platform {
enum class SaveFault;
}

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
// A configuration file that reads as XML but names no device type or version the program reads.
inline constexpr const char* kLoadNoDevice = "no device type";
inline constexpr const char* kLoadNoVersion = "no device version";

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
  // Writes the controller's own settings (the international prefix) through the window, as a part of
  // the window's one save at close; the controller's end writes nothing.
  void SaveSettings();

  // Connection.
  void Start();
  void StepState();
  // The numbered steps of StepState, in order.
  void StepConnectEnded();
  void StepDisconnecting();
  void StepModemHangUp();
  // How long a call may take to hang up: past it (a modem that refuses "ATH"), the line is dropped,
  // DTR off and the port closed, and the run ends. At least the short bound, however little of an
  // unattended run's own bound is left.
  static constexpr uint32_t kModemHangUpBound = 15000, kModemHangUpShortBound = 3000;
  // A settings value may set another (seconds), for a modem known to hang up slower or faster.
  void SetModemHangUpBound(uint32_t ms) { ModemHangUpBound = ms; }
  void StepConnectingLine();
  bool StepDialling();
  void StepWorkState();
  void StepChannelAndResult();
  void ShowStepState();
  void Tick();
  void Read();
  void Write();
  void CancelTransfer();
  // How long after its start an unattended run waits for its call to go out: a SIM without its PIN,
  // a modem without network or one whose answers cannot be used never gets there.
  static constexpr uint32_t kModemReadyBound = 75000;
  // A settings value may set another (seconds), for a modem known to be slower or faster.
  void SetModemReadyBound(uint32_t ms) { ModemReadyBound = ms; }
  // The modem left data mode: an engine running over the call loses its line at once.
  void ModemDataModeEnded();
  // The modem reported the end of a call, with the text of its cause (empty: none).
  void CallEnded(const std::string& cause);
  // A dial that did not connect, with its reason.
  void CallNotConnected(const std::string& reason);
  // Bytes came from the modem's port while it was being woken; and the modem was given up as absent.
  void ModemSpoke(std::string_view bytes);
  // Bytes the program sent to the modem's port, whose echo is not the modem's noise.
  void ModemSent(std::string_view bytes);
  void ModemAbsent();
  // The modem's reports as the window hands them on: the modem found or lost; a call up, ended
  // (the text of the window's box, empty for none) or freed.
  void ModemPresenceChanged(Tristate present);
  void ModemCallActive();
  std::string ModemCallFinished(const VZelModemPerifRecord_Call* call, const std::string& phone);
  void ModemCallFreed(const VZelModemPerifRecord_Call* call);
  // How long a search of a port may last (ms, `General\PortSearchBound`); 0: its passes bound it.
  uint32_t PortSearchBoundMs() const { return PortSearchBound; }
  // The channel reports the port open, or closed or failed.
  void PortOpened()
  {
    PortWasOpen = true;
    OpenFailureTold = false;
  }
  void PortClosed();
  bool ConnectionPending() const;
  bool Shutdown();
  void ConnectButton();
  bool SendTerminalText(const std::string& data);
  void SetEngine(TKXUniversal* engine);
  void FreeModules();
  // Bounds a run ordered from the command line: when no transfer result and no progress has come
  // for boundMs, the connection ends with the reason (an unattended run with exit code 2).
  void WatchRun(uint32_t boundMs = kRunBoundMs);
  static constexpr uint32_t kRunBoundMs = 150000;

  // Module selection and configurations.
  void NewConfigurationClick(uint32_t typeCode, uint32_t versionTag);
  bool NewIfSingleModule();
  void ClearConfiguration();
  std::vector<NewConfigurationItem> BuildNewConfigurationMenu();

  // Configuration files.
  bool LoadXml(QIODevice& stream);
  // The last LoadXml laid the file over the configuration held (another type's file, imported):
  // the configuration stays the held one, and so does the file it is saved to.
  bool LoadImported() const { return LoadImported_; }
  // The user cancelled the last load at one of its questions (or the options it asks): no error.
  bool LoadCancelled() const { return LoadCancelled_; }
  // What the last load or device read could not take as its source said it: values that kept their
  // defaults, elements left out, texts cut to their fields or changed by their rules.
  const std::vector<TLoadProblem>& LoadProblems() const { return LoadProblems_; }
  // What the last load or read changed on its own (a module's texts or tables in place of the
  // file's), one line each; told by TellLoadChanges, which marks the configuration changed.
  const std::vector<std::string>& LoadChanges() const { return LoadChanges_; }
  // The last load was a .eep whose settings do not match their check sum (among its LoadChanges).
  bool LoadChecksumMismatch() const { return LoadChecksumMismatch_; }
  void TellLoadChanges();
  // The last read's problems, as a loaded file's are told: the message window, or an unattended
  // run's output (the read stands: it is what the device holds).
  void TellReadProblems(const std::string& port);
  // Why the last LoadXml could not read the document at all (the reader's text, empty when it read),
  // and the byte where it stopped.
  // Why the last XML load failed: the reader's reason, kLoadNoDevice or kLoadNoVersion; empty when the
  // module refused the file and said why itself.
  const std::string& LoadFailure() const { return LoadFailure_; }
  int64_t LoadFailurePos() const { return LoadFailurePos_; }
  // The problems as one message, after the heading, one a line, all of them.
  std::string LoadProblemsText(const std::string& heading) const;
  void UpdateXml();
  bool SaveXml(const std::string& fileName);
  // The same, with the reason of a failure and, when given, the system's cause.
  bool SaveXml(const std::string& fileName, std::string& reason, platform::SaveFault* fault = nullptr);
  // A path as the user's system gave it (a dialog's, the command line's), in its form up to the save.
  bool SaveXml(const QString& fileName, std::string& reason, platform::SaveFault* fault = nullptr);
  // The values of the configuration that its XML file cannot hold (no element, or one of a narrower
  // range): the document, loaded aside as a file is loaded, gives another image there. One line
  // each, named for the user; empty when the file carries every value. document (optional) gets the
  // document compared.
  std::vector<std::string> XmlLeavesBehind(std::string* document = nullptr);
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
  // The engine's request for the login password. Known without a question (command line, the
  // stored password on a first attempt, an unattended run) it is given at once; otherwise the
  // engine waits and the user is asked from the event loop (AskPassword), the answer going back to
  // the engine if it still waits.
  void GetPassword(TKX7v4* engine, std::string& password, Tristate& prevWasGood);
  // The password dialog; after a refusal it says which password the device refused (the stored one
  // is not offered again). The password given, empty for none.
  std::string AskPassword(Tristate prevWasGood);
  // The login's bytes of a password; false (and told) when a character cannot be sent as given.
  bool TakePassword(const std::u16string& given, std::string& password);
  // The dial question and the number dialog: true with the number to dial.
  bool AskDialNumber(std::string& number);
  // Dials the number by the one dial rule, or ends the attempt with the line that refuses it.
  void DialOrRefuse(const std::string& given, bool commandLine);
  // A message of the controller itself, by the rule of the engine's errors.
  void ShowMessage(const std::string& key, int severity, const KxErrorParams& params = {});

  // State, for the windows and tests.
  TMetaState GetMetaState() const { return MetaState; }
  // A call the modem was found holding is hung up before the run dials its own.
  bool HangsUpFoundCall() const { return HangUpFoundCall; }
  void SetMetaState(TMetaState state) { MetaState = state; }
  TKXUniversal* GetEngine() const { return Engine; }
  VConfigByteArray& GetImage() { return *Image; }
  VZelXmlNode& GetXml() { return *Xml; }
  int ModuleCount() const { return int(Modules.size()); }
  VPluggedMemoryMap* Module(int index) const;
  int GetCurrentIndex() const { return CurrentIndex; }
  // The pages hold a configuration built new, not the device's or a file's, until a read or a load.
  bool PagesNew() const { return PagesNew_; }
  bool IsSecondPassPending() const { return SecondPassPending; }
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
  // Read or Write pressed: from StateDiscon a connection starts; while the last one winds down the
  // press is remembered for when it is down. False when the port did not open: the press has failed.
  bool PressStartsConnection();
  // serialSignals: the port's signals are set for a device (never under a call).
  void StartConnecting(bool serialSignals);
  // The engine is down after a wind-down that met a press: connects again on the line, or over the
  // call still up; false when nothing was pressed or the call went.
  bool ConnectAgain();
  bool CallStillUp() const;
  bool WindingDown() const;
  void StopModem();
  void HangUpCalls();
  bool TryModemInCall();
  void Log(const std::string& line);
  void DialPrompt();
  bool DialStillWanted() const;
  // Createeep whose questions are checked afterwards: when `stillWanted` says no, nothing changes.
  int CreateeepChecked(uint32_t typeCode, const std::string& options, int major, int minor, int source,
                       QIODevice* stream, const std::function<bool()>& stillWanted);
  // Whether a selection for this identity would ask the user (a question or the module's options).
  bool SelectionAsks(uint32_t typeCode, const std::string& options, int major, int minor, int source);
  // The module with the best score for an identity (-1: none) and that score.
  int BestModule(uint32_t typeCode, const std::string& options, int major, int minor, int& score);
  void ApplyDeviceSelection(int result, uint32_t device, const std::string& devOptions, int major, int minor,
                            bool unattended);
  // The options of a connected device as the configuration takes them: where the line does not tell
  // the variant, the one the pages assume; `refusal` gets why a write must not go on (the file's
  // variant differs from the device's, or neither tells it).
  std::string ToldOptions(uint32_t device, const std::string& devOptions, int major, int minor, int source,
                          std::string& refusal);
  // A loaded image's variant: from the image, else the user, else (unattended) the device to come.
  bool SettleLoadedVariant();
  // The module takes the options and the loaded image is interpreted again under them; a loaded file's
  // values are laid out whole first, a device's image is taken as the device holds it.
  bool AdoptLoadedOptions(const std::string& options, bool layOut = true);
  // After a read over a line that did not tell the variant: the pages take one the image agrees with.
  void SettleReadVariant();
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
  // With fresh set the module is built anew from its defaults even for the identity held.
  void AdoptIdentity(uint32_t typeCode, const std::string& options, int major, int minor, int best, int score,
                     bool fresh);
  void BuildCurrent(uint32_t typeCode, const std::string& options, int major, int minor);
  void AttachFrame();
  bool ImportInto(QIODevice& stream, uint32_t typeCode, int major, int minor);
  // The elements an import reported as without a place (source paths), told by their captions where
  // they differ from the source type's new configuration; the other problems as they came.
  void TellNotCarried(QIODevice& stream, const std::vector<TLoadProblem>& problems, uint32_t typeCode, int major,
                      int minor);
  // A controller of the same device modules built aside, without frames, windows or a line; what it
  // shows goes nowhere.
  void Aside(const std::function<void(VUniModule&)>& use);
  // The document of a new configuration of an identity, built aside; empty when none can be built.
  std::string NewDocumentOf(uint32_t typeCode, const std::string& options, int major, int minor);
  // The document as a new configuration starts it.
  void ResetXml();
  // The configuration held, kept while a file loads: a load that fails puts it back as it was.
  struct HeldConfiguration {
    int index = -1;
    uint32_t typeCode = 0xFFFFFF;  // the options byte in bits 24 to 31
    std::string options;
    int major = 0, minor = 0;
    std::string xml;
    VConfigByteArray::Contents image;
  };
  HeldConfiguration KeepHeld();
  // False when the held image could not be interpreted again: the pages may not show it whole.
  bool PutBackHeld(const HeldConfiguration& held);
  template <class Load> bool LoadAside(Load load);
  bool LoadXmlFrom(QIODevice& stream);
  void ResultMessage(int exitCode, const std::string& key, int severity, const std::string& after = {});
  void ResultMessageNow(int exitCode, const std::string& key, int severity, const std::string& after);
  // An unattended transfer that failed over a call, its result held until the modem reports the
  // call's end or kCallEndGrace has passed (a modem's usual disconnect delay, S10, is 1.4 s).
  static constexpr uint32_t kCallEndGrace = 3000;
  struct DeferredResult {
    bool armed = false;
    int exitCode = 0;
    std::string key;
    int severity = 0;
    std::string after;
    uint32_t since = 0;
  };
  DeferredResult Deferred;
  // Gives the held result, naming the lost call when callLost is not empty.
  void FlushDeferredResult(const std::string& callLost);
  void CheckDeferredResult();
  // Between the start of a read or write and its result; an engine error meanwhile, kept for the
  // result's line of an unattended run.
  bool TransferUnderWay = false;
  std::string TransferError;
  // What a write that did not finish left in the device, as a sentence.
  // What a failed read left: the configuration held stays as it was.
  std::string WhatReadLeft() const { return Text("ReadNothing", "Konfigurace nebyla ze zařízení načtena."); }
  std::string WhatWriteLeft();
  // An unattended run's failure before any transfer result: the reason, and whether anything was written.
  // The head of an unattended transfer's failure for an engine error told before the transfer began.
  std::string TransferFailureHead(const std::string& msgKey);
  void ShowFailure(const std::string& text, int severity);
  // The same line, not yet shown.
  std::string FailureLine(const std::string& text);
  void ShowText(const std::string& text, int severity);
  // The engine's line went (the call or the port, whichever was reported first): a transfer under
  // way fails at once, and the failure of the run gives the reason.
  void LoseLine(const std::string& reason);
  void EndUnattended(int exitCode);
  void SearchFailed();
  void CheckRunWatch();
  // Whether the device's memory holds the laid-out configuration; refuses the write with the
  // reason when it does not.
  bool FitsDevice();

  VZelCommunicationComponent* Comm;
  ControllerServices Services;
  // Context of the questions asked from the event loop: they are dropped when the controller goes.
  std::unique_ptr<QObject> AskContext;
  // Where the last password given to an engine came from, so that a refusal names it.
  enum class PasswordSource { None, CommandLine, Stored, Default, Typed };
  PasswordSource LastPassword = PasswordSource::None;
  int DialPromptDepth = 0;
  int StepDepth = 0;
  std::vector<std::unique_ptr<VEepSetting>> EepSettings;
  TMetaState MetaState = StateDiscon;
  TMetaState StepShownState = StateDiscon;  // the last state given as a run step
  std::unique_ptr<VSettingTop> Settings;
  std::unique_ptr<VConfigByteArray> Image;
  std::unique_ptr<VSettingVarByteArray> InternationalPrefix_;
  bool SecondPassPending = false;
  int BuildCounter = 0;
  // Counts the module builds of AdoptIdentity: a load that built nothing has nothing to put back.
  int Rebuilds = 0;
  bool PagesNew_ = false;
  bool LoadImported_ = false;
  bool LoadCancelled_ = false;
  bool LoadChecksumMismatch_ = false;
  void SetPagesNew(bool pagesNew);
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
  std::vector<ModuleClass> Classes;  // what Modules were made by, for configurations built aside
  int CurrentIndex = -1;
  int LastStatusImage = -1;
  const TKXUniversal* DisconnectedAtLastTick = nullptr;  // compared only, never dereferenced
  // Read or Write was pressed while the last connection wound down.
  bool PressWhileWindingDown = false;
  // A connection was asked for; an unattended run it ends without a result has failed.
  bool ConnectionAttempted = false;
  // A run that calls a number found nothing on the port: the modem is tried once as one left in a
  // data call, and a call it holds that the run did not dial is hung up before dialling.
  bool ModemInCallTried = false;
  bool HangUpFoundCall = false;
  // What the last press asked of the engine.
  bool RequestedRead = false, RequestedWrite = false;
  // The port has been open since it last closed: only such a port can be lost; one that never
  // opened is told as not opened.
  bool PortWasOpen = false;
  // Why the port did not open has been said for this attempt (the engine's own open said it).
  bool OpenFailureTold = false;
  // An unattended run has had its exit code set.
  bool ExitGiven = false;
  // The connect button ended the attempt: a run it ends before its result was interrupted, not failed.
  bool EndedByPress = false;
  // The window closes: a run it ends before its result keeps the code the window gave it, and the
  // window says why.
  bool ShutdownAsked = false;
  // Why the engine's line went, until the failure it caused has been shown; empty while it is up.
  std::string LostLineReason;
  // A write refused before it started: the engine's cancelled write is a failure.
  bool WriteRefused = false;
  // The bound of a run ordered from the command line.
  bool RunWatched = false;
  uint32_t RunWatchBound = 0;
  uint32_t RunWatchSince = 0;
  // When a modem answered the detection; an unattended run waits so long for it to get ready.
  uint32_t ModemWaitStart = 0;
  bool ModemWaitArmed = false;
  bool ModemGarbled = false; // bytes no modem sends as text came back while it was being woken
  // Such bytes the program sent, not yet echoed, and when each was last sent: an echo comes soon.
  static constexpr uint32_t kEchoWindow = 3000;
  std::array<uint8_t, 256> EchoPending{};
  std::array<uint32_t, 256> EchoSentAt{};
  void CheckModemReady();
  // The hang-up's bound, and the line dropped when it passed.
  bool HangUpArmed = false;
  uint32_t HangUpSince = 0;
  void CheckModemHangUp();
  // A call asked to hang up went only with a restart of the modem, which never said it ended.
  bool HangUpUnanswered = false;
  // The modem did not confirm the hang-up: the line is dropped and the device's state said.
  void HangUpNotConfirmed();
  // The line of a run its bound ended over a call: it is shown, and the run ended, once the call's
  // hang-up has its outcome, which the line then tells.
  std::string HeldRunLine;
  void CheckHeldRunLine();
  // The exit code an unattended run was given.
  int GivenExitCode = 0;
  // The search of a run that is to call has met a modem that never named itself.
  void CheckModemInSearch(uint32_t now);
  // The run's own call has been dialled (the modem took it beyond waiting).
  bool OwnCallWentOut() const;
  // Calls ringing in from elsewhere are hung up: the run dials once they are gone.
  void RefuseCallsIn();
  // Why the modem has not dialled the run's call: the key of a text of section "Texts".
  std::string ModemNotDiallingReason() const;
  // When the run ordered from the command line began.
  uint32_t RunStart = 0;
  bool RunStarted = false;
  uint32_t ModemReadyBound = kModemReadyBound;
  uint32_t ModemHangUpBound = kModemHangUpBound;
  // How long a search of the port may last (ms); 0: its passes over the port's speeds bound it.
  uint32_t PortSearchBound = 0;
  // The variants a loaded image may be of, until a device of its type tells which (unattended).
  std::string VariantPending;
  // The options text the device told on the line (a text of one 0 where the protocol carries none).
  std::string LineOptions;
  std::vector<TLoadProblem> LoadProblems_;
  std::vector<std::string> LoadChanges_;
  std::string LoadFailure_;
  int64_t LoadFailurePos_ = 0;
};

// The controller class of the configuration tool: adds the fix-up of identities read from files.
class TKXADCdect : public VUniModule {
public:
  using VUniModule::VUniModule;
  void FixLoadedIdentity(VConfigByteArray_EEPROMid_& header) override;
};
