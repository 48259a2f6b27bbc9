#pragma once
#include "platform/Registry.h"
#include "comm/VZelCommunicationComponent.h"
#include "controller/CommandLine.h"
#include "controller/ConfigFileOwner.h"
#include "controller/ControllerServices.h"
#include "controller/VPluggedMemoryMap.h"
#include "controller/ui/AppServices.h"
#include "controller/ui/MainWindowAdapters.h"
#include "lists/ui/ActionHost.h"
#include "model/ModelServices.h"
#include "platform/ui/Form.h"
#include "protocol/ui/TFormMonitoring.h"

#include <QPointer>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QComboBox;
class QLabel;
class QMenu;
class QMenuBar;
class QPushButton;
class QGroupBox;
class QTimer;
class ISoundQueue;
class TFormAbout;
class TFormAutodetect;
class TFormMsgBox;
class TFormOptions;
class TFormProgress;
class TKXADCdect;
class TMainModemLink;
class TCommandLineRun;
class TConfigFiles;
class TZelCleverComm;
class TZelPortComboBox;
class VZelAppInfo;
class VZelDXSound;
class VZelImage;
class VZelImageList;
class VZelLanguage;
class VZelLanguageForms;
class VZelTerminal;
class VZelTopDistributor;
namespace platform {
class FileDialog;
class QuitSignals;
enum class SaveFault;
}

// The configuration tool's main window: owns the switching channel, the root distributor and its
// 10 ms timer, the terminal, language and application components and the main controller; shows
// the connection and the device identity; loads and saves configuration files; runs the command
// line and the close sequence. It lends its components, and small adapters over them, to the
// services object it is given (none: one of its own), and takes them back when it goes.
class TFormMain : public platform::Form, public IControllerWindow, public IMainWindow {
  Q_OBJECT
public:
  TFormMain(std::vector<std::string> params, std::vector<ModuleClass> classes, AppServices* services = nullptr);
  ~TFormMain() override;

  // IControllerWindow
  VZelGeneralDistributor* RootDistributor() override;
  VZelLanguage* EngineLanguage() override;
  std::string ApplicationName() override { return "KX Init"; }
  void SetConnectButton(const std::string& caption) override;
  void SetConnectionLabel(const std::string& text) override;
  void SetCancelEnabled(bool enabled) override;
  void EnableReadWrite() override;
  void SetStatusImage(int index) override;
  void ShowChannelState() override;
  void SetSerialSignals() override;
  void DropModemLine() override;
  void TerminalLine(TerminalLineKind kind, const std::string& text) override;
  void SetBrandVariant(int variant, const std::string& typeHex, bool remember) override;
  bool ConfirmDiscard() override;
  void ConfigurationRead() override;
  void AttachFrame(QObject* frame) override;
  void FillNewConfigurationMenu(const std::vector<NewConfigurationItem>& items) override;
  void MonitoringEngine(TKXUniversal* engine) override;
  void ChangeMonitoring(TKXUniversal* engine, bool structure, TKxUniversal_Monitoring* group) override;
  void ShowMonitoring() override;
  void MonitoringIo(const KxMonitoringIo* io) override;
  void FloatMonitoring() override;
  void HideMonitoring() override;
  bool CommandLineValue(const std::string& prefixUpper, std::string& value) override;
  bool Unattended() override { return Unattended_; }
  void SetExitCode(int code) override { ExitCode = code; }
  void CloseMainWindow() override;
  int ReadMachineOrUserInteger(const std::string& section, const std::string& name, int def) override;
  std::string ReadString(const std::string& section, const std::string& name, const std::string& def) override;
  void WriteString(const std::string& section, const std::string& name, const std::string& value) override;
  std::string LocaleCountryCode() override { return {}; }

  // IMainWindow
  void SetSaved(bool saved) override;
  void ShowPagesNew(bool pagesNew) override;
  void ShowDeviceIdentity(const std::string& deviceName, const std::string& version) override;
  void ShowMemorySizes(const std::string& total, const std::string& used, const std::string& free,
                       TColor freeColour) override;
  void ShowLayoutResult(bool layoutOk) override;
  int MessageBox(const std::string& text, const std::string& caption, int flags) override;
  int AppMessageBox(const std::string& text, int flags) override;
  ITextLookup* Language() override { return TextLookup_.get(); }

  // The services the window was given (or its own), with its part lent.
  AppServices& Services() { return Services_; }
  // The focused station's number and password as the controller reads them.
  IConnectionOptions& ConnectionOptions() { return *ConnectionOptions_; }

  // Files. A path is the one the dialog, the command line or the settings gave, kept in its form to
  // the system call.
  // warnProblems: values the file gets wrong are listed in a box (the command-line write lists them
  // itself and writes nothing).
  bool LoadConfigFile(const QString& fileName, bool report, bool warnProblems = true);
  // False when the file was not written; the user has been told why.
  bool SaveConfigFile(const QString& fileName);
  bool EnsureDirectory(const QString& path);

  // Handlers.
  void ReadEEPROMClick();
  void WriteEEPROMClick();
  void BtnConnectClick();
  void BtnPrerusitClick();
  void BtnDisConClick();
  void ComboCommChange(const std::string& port);
  void ComboCommDropDown();
  void ShowPorts();
  void ComboCommDblClick();
  void MenuFileLoadDevCfgClick();
  void MenuLoadExampleClick();
  void MenuFileSaveDevCfgClick();
  // The save dialog, then the save: false when cancelled or the save failed.
  bool SaveConfigAs();
  void MenuSaveReportClick();
  // The report command after its dialog: writes the current configuration's report to fileName and
  // opens it with the desktop's handler (not in an unattended run). False when nothing was saved.
  bool SaveReport(const QString& fileName);
  void MenuClearCurrentClick();
  void VZSComm321StateChange(QObject* sender, TCommState state);

  // Start-up and the tick.
  void loadPCcfg1();
  void StartRunning();
  void MainTick();
  static int DesignHeight(QWidget& frame);
  void FitFrameHeight(int frameHeight);
  void AutoPickPort();
  // closing: the first close of a run, which also ends the first run.
  void SaveOptions(bool closing);
  // The desktop session ends (log-off, shutdown): the window closes and the close sequence runs to
  // its end before the answer. True when it closed within `waitMs`.
  bool EndSession(int waitMs = 30000);

  // The checking memory manager's heap check, giving its fault count; set where the program runs
  // with that manager.
  std::function<uint32_t()> HeapCheck;
  void CheckHeap();

  // Where the serial ports are listed (devices with a driver).
  std::string PortListRoot = "/sys/class/tty";

  int GetExitCode() const { return ExitCode; }
  bool IsSaved() const override { return Saved; }
  bool IsRunning() const { return Running; }
  // A first run's Settings still to open at the next tick.
  bool FirstRunSettingsPending() const { return FirstTime; }
  bool IsClosed() const { return Closed; }
  TKXADCdect* GetController() const { return Controller.get(); }
  TZelCleverComm& Channel() { return *VZSComm321; }
  TFormMsgBox& MessageWindow() { return *FormMsgBox; }
  TFormProgress& ProgressWindow() { return *FormProgress; }
  TFormOptions& OptionsWindow() { return *FormOptions; }
  TFormAbout& AboutWindow() { return *FormAbout; }
  VZelAppInfo& AppInfo() { return *VZelAppInfo1; }
  TMainModemLink& ModemLink() { return *VZelModem1; }
  TFormAutodetect& AutodetectWindow() { return *FormAutodetect; }
  TFormMonitoring& MonitoringWindow() { return *FormMonitoring; }
  VZelTerminal& Terminal() { return *VZelTerminal1; }
  bool AutoPickRunning() const { return AutoPickTick != -1; }
  // The main ticks run so far: what a tick does after a change has been done once this has moved on.
  uint64_t TicksRun() const { return TicksRun_; }
  // Whose file the configuration is, where the file dialogs start and what a save proposes.
  const TConfigFileOwner& FileOwner() const { return FileOwner_; }
  QString ConfigFolder() const { return FileOwner_.Folder(); }
  QString ConfigFileName() const { return FileOwner_.ProposedName(); }
  QString ReportFolder() const { return ReportDir; }

protected:
  void closeEvent(QCloseEvent* e) override;

private:
  // At the end of an unattended run that did not succeed and whose cause no notice told: the line
  // that says so.
  void SayUnknownFailure();
  void BuildControls();
  void WireSerialLineEvents();
  void WireModem();
  void ChangeLanguage();
  void ModemTraffic(std::string_view data, bool received, bool lineBreak);
  void ModemDebugLine(const std::string& text);
  void InformationBox(const std::string& text);
  void TimerPoll();
  void CreateController();
  void ShowConnectionDisplay(QObject* sender, TCommState state);
  void ApplyCaption();
  std::string Texts(const std::string& key, const char* defaultUtf8);
  std::string SaveFaultWords(platform::SaveFault fault);
  void ErrorBox(const std::string& text);
  // Before a write (or a save): edits on the pages that their settings refused are named, and the
  // user goes on with the values in force or cancels (false).
  bool ConfirmRefusedEdits(bool write);

  // Names the settings file's lines that are no settings, those not named before in this run.
  void TellStrayLines();

  AppServices OwnServices_;
  AppServices& Services_;
  // The settings file is read once from the window's making to the end of its start.
  std::unique_ptr<platform::Registry::ReadOnce> StartRead_;
  // A command line refused: the run ends without a word written to the settings either.
  bool OptionsUntouched_ = false;
  // The language the wizard handed over that the program has no file of, as it was given; told at the start.
  std::string UnknownHandedLanguage_;
  TCommandLine CommandLine;
  TGivenPassword GivenPassword_;
  std::vector<ModuleClass> Classes;
  std::unique_ptr<VZelLanguage> VZelLanguage1;
  std::unique_ptr<VZelLanguageForms> LanguageForms;
  VZelAppInfo* VZelAppInfo1 = nullptr;
  std::unique_ptr<TZelCleverComm> VZSComm321;
  std::unique_ptr<VZelTopDistributor> VZelTopDistributor1;
  std::unique_ptr<TMainModemLink> VZelModem1;
  QTimer* Timer1 = nullptr;
  VZelTerminal* VZelTerminal1 = nullptr;
  VZelDXSound* VZelDXSound1 = nullptr;
  std::unique_ptr<VZelDXSoundQueue> SoundQueue_;
  VZelImageList* ImageList1 = nullptr;
  VZelImage* ImageProgress = nullptr;
  std::unique_ptr<TFormMsgBox> FormMsgBox;
  std::unique_ptr<TFormProgress> FormProgress;
  std::unique_ptr<TFormOptions> FormOptions;
  std::unique_ptr<TFormAbout> FormAbout;
  std::unique_ptr<TFormAutodetect> FormAutodetect;
  std::unique_ptr<TFormMonitoring> FormMonitoring;
  std::unique_ptr<TKXADCdect> Controller;
  std::unique_ptr<TConfigFiles> Files_;
  std::unique_ptr<TCommandLineRun> Run_;
  // An unattended run asked to quit by a signal closes as the window does.
  std::unique_ptr<platform::QuitSignals> QuitSignals_;
  std::unique_ptr<MainTextLookup> TextLookup_;
  std::unique_ptr<MainConnectionOptions> ConnectionOptions_;
  std::unique_ptr<MainMonitoringServices> MonitoringServices_;
  std::unique_ptr<MainAnalogHost> AnalogHost_;
  std::unique_ptr<MainActionModule> ActionModule_;

  QMenuBar* MainMenu = nullptr;
  QMenu* MenuCreateNew = nullptr;
  QLabel* LabelMainMessage = nullptr;
  QPushButton* ReadEEPROM = nullptr;
  QPushButton* WriteEEPROM = nullptr;
  QPushButton* BtnConnect = nullptr;
  QPushButton* BtnPrerusit = nullptr;
  QPushButton* BtnDisCon = nullptr;
  TZelPortComboBox* ComboComm = nullptr;
  QPushButton* BitBtn1 = nullptr;
  QPushButton* BitBtn2 = nullptr;
  QLabel* LabelComm = nullptr;
  QLabel* LabelMemLenFree = nullptr;
  QLabel* LabelMemLenTotal = nullptr;
  QLabel* LabelMemLenCfg = nullptr;
  QLabel* LabelID = nullptr;
  QLabel* LabelVersion = nullptr;
  // Under the device's name while the pages hold a configuration made new, not read from it.
  QLabel* LabelPagesNew = nullptr;
  QPointer<QWidget> AttachedFrame;

  bool Saved = false;
  bool SavedKnown = false;
  bool PagesNew = false;
  bool Running = false;
  bool CloseRequested = false;
  bool Closed = false;
  bool FirstTime = false;
  bool CloseQueryAsked = false;
  bool InCloseQuery = false;
  bool CommPortChanged = false;
  bool Unattended_ = false;
  bool InTick = false;
  int64_t AutoPickTick = 0;  // start of the current wait of the port auto-pick; -1: off
  int ExitCode = 0;
  int StatusImage = 8;
  int TickCounter = 0;
  uint64_t TicksRun_ = 0;
  uint32_t MemErrorsShown = 0;
  int BrandVariant = 0;
  // Folders and files as text, never as code-page bytes: a change of language changes none of them.
  QString DefaultDir;
  TConfigFileOwner FileOwner_;         // SaveDialog1 and OpenDialog1
  QString ReportDir;                   // SaveDialog2
  QString ExampleDir, ExampleName;     // OpenDialogExa
};
