#include "controller/ui/TFormMain.h"

#include "comm/TVZSComm32.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "comm/ui/TFormCommConfig.h"
#include "comm/ui/TZelPortComboBox.h"
#include "controller/ui/StatusIcons.h"
#include "controller/ui/TMainModemLink.h"
#include "foundation/ZelUtils.h"
#include "lists/VAction.h"
#include "model/VConfigByteArray.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "model/ui/ControlBinding.h"
#include "platform/Clock.h"
#include "platform/DebugNote.h"
#include "protocol/ui/TFormAutodetect.h"
#include "widgets/ZelDXSound.h"
#include "widgets/ui/QtSoundBackend.h"
#include "widgets/ui/VZelImage.h"
#include "controller/CommandLineRun.h"
#include "controller/TConfigFiles.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "controller/ui/TFormProgress.h"
#include "model/ui/RefusedEdits.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/TabPages.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/VZelLanguageForms.h"
#include "platform/MessageBox.h"
#include "platform/Questions.h"
#include "platform/QuotedCharacters.h"
#include "platform/Registry.h"
#include "platform/QuitSignals.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "widgets/ZelTerminalLines.h"
#include "widgets/ui/VZelTerminal.h"

#include <QApplication>
#include <QHeaderView>
#include <QTreeView>
#include <QCloseEvent>
#include <QEventLoop>
#include <QSessionManager>
#include <QStyle>
#include <QTabWidget>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDeadlineTimer>
#include <QFileInfo>
#include <QFrame>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace {

const char* const kGeneral = "Options\\General";
const char* const kProject = "Options\\Project";
const char* const kOptions = "Options";

QString Q(const std::string& ui) { return platform::UiToQString(ui); }
// Paths and ports keep every character, whatever the language's code page holds.
std::string U(const QString& s) { return platform::QStringToUi(s); }

QString Join(const QString& folder, const QString& name)
{
  return folder.isEmpty() || folder.endsWith('/') ? folder + name : folder + "/" + name;
}

// The drivers of the USB serial converters the devices come with (Silicon Labs and FTDI virtual
// ports), and bridges whose maker names the company.
const std::vector<std::string> kDevicePortPatterns = {"CP210X*", "FTDI_SIO*"};
const std::vector<std::string> kDeviceBridgePatterns = {"* ZEL", "ZEL *"};

// "COM" and a number: a Windows port name, which no port here has.
bool IsWindowsPortName(const std::string& port)
{
  return port.size() > 3 && port.compare(0, 3, "COM") == 0 &&
         port.find_first_not_of("0123456789", 3) == std::string::npos;
}

constexpr int kClientWidth = 632, kClientHeight = 418;
constexpr int kMessageAreaTop = 72, kMessageAreaHeight = 260;

} // namespace

TFormMain::TFormMain(std::vector<std::string> params, std::vector<ModuleClass> classes, AppServices* services)
    : platform::Form(nullptr), Services_(services ? *services : OwnServices_),
      StartRead_(std::make_unique<platform::Registry::ReadOnce>()), CommandLine(std::move(params)),
      Classes(std::move(classes))
{
  setObjectName("FormMain");
  SetBorderStyle(platform::BorderStyle::bsSingle);
  // The size is fixed: the buttons are named one by one, so the window manager offers no maximise.
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setWindowTitle("KX Init");

  VZelLanguage1 = std::make_unique<VZelLanguage>(this);
  VZelLanguage1->setObjectName("VZelLanguage1");
  LanguageForms = std::make_unique<VZelLanguageForms>(*VZelLanguage1, this);
  VZelAppInfo1 = new VZelAppInfo(this);
  VZelAppInfo1->setObjectName("VZelAppInfo1");
  VZelAppInfo1->SetAppName("KX Init");
  VZelAppInfo1->SetRegistryPath("Software\\ZEL s.r.o.\\");

  VZSComm321 = std::make_unique<TZelCleverComm>(this);
  VZSComm321->setObjectName("VZSComm321");
  // No port until the settings, the command line or the port search names one.
  VZSComm321->SetCommPort("");
  VZSComm321->SetAutoReconnect(false);
  VZSComm321->GetSignals().SetDTR(false);
  VZSComm321->GetTimeouts().SetModemPollPeriod(1000);
  VZSComm321->SetOnStateChange(this, [this](QObject* sender, TCommState state) { VZSComm321StateChange(sender, state); });
  WireSerialLineEvents();
  VZelTopDistributor1 = std::make_unique<VZelTopDistributor>(this);
  VZelTopDistributor1->setObjectName("VZelTopDistributor1");
  VZelTopDistributor1->SetComHandler(VZSComm321.get());
  VZelTopDistributor1->OnTimerPoll().Set(this, [this](VZelGeneralDistributor*, uint32_t&) { TimerPoll(); });
  VZelTopDistributor1->OnAdvancedRecvTransfer().Set(
      this, [this](VZelGeneralDistributor*, TChannelKey channel, uint32_t&, std::string_view data, VZelGeneralDistributor*,
                   bool) {
        // The bridge's diagnostic texts: errors and warnings in red, raw data and calls in brown.
        const int key = channel.DiagnosticCode();
        if (key >= 512 && key <= 514) VZelTerminal1->AddLine(data, VZelTerminal_ltExtraR);
        else if (key == 515 || key == 516) VZelTerminal1->AddLine(data, VZelTerminal_ltPlusBrown);
      });

  Timer1 = new QTimer(this);
  Timer1->setObjectName("Timer1");
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, [this] {
    try {
      VZelTopDistributor1->TimerTick();
    } catch (const std::exception& e) {
      DebugNote(std::string("tick: ") + e.what());
    }
  });

  VZelTerminal1 = new VZelTerminal(this, "VZelTerminal1");
  VZelTerminal1->SetCaption("Terminal");
  VZelTerminal1->SetMaxLines(11000);
  VZelTerminal1->SetMaxChars(6553500);
  VZelTerminal1->OnTermSendData.Set(this, [this](VZelTerminal*, const std::string& data, bool) {
    if (Controller) Controller->SendTerminalText(data);
  });
  VZelModem1 = std::make_unique<TMainModemLink>(this, VZelTopDistributor1.get(), VZelLanguage1.get());
  WireModem();
  VZelDXSound1 = new VZelDXSound(this, std::make_unique<QtSoundBackend>());
  VZelDXSound1->setObjectName("VZelDXSound1");
  SoundQueue_ = std::make_unique<VZelDXSoundQueue>(*VZelDXSound1);
  TextLookup_ = std::make_unique<MainTextLookup>(*VZelLanguage1);
  AnalogHost_ = std::make_unique<MainAnalogHost>(Controller, *VZelTopDistributor1);
  ActionModule_ = std::make_unique<MainActionModule>(Controller);
  Services_.actions.sounds = SoundQueue_.get();
  Services_.actions.module = ActionModule_.get();
  Services_.analogHost = AnalogHost_.get();
  TFormCommConfig::Install(VZelLanguage1.get());

  FormOptions = std::make_unique<TFormOptions>(*VZelLanguage1, *VZelTerminal1);
  LanguageForms->SetLangCombo(FormOptions->ComboLanguage);
  FormOptions->OnOptionsChanged.Set(this, [this] {
    if (Controller && Controller->CurrentModule()) Controller->CurrentModule()->OptionsChanged();
  });
  FormAbout = std::make_unique<TFormAbout>(*VZelAppInfo1, *VZelLanguage1);
  FormMonitoring = std::make_unique<TFormMonitoring>();
  FormMonitoring->Language = VZelLanguage1.get();
  MonitoringServices_ = std::make_unique<MainMonitoringServices>(*FormOptions, *VZelTerminal1);
  FormMonitoring->Services = MonitoringServices_.get();
  ConnectionOptions_ = std::make_unique<MainConnectionOptions>(*FormOptions, *this, ApplicationName());
  Services_.pages = {VZelTerminal1, FormMonitoring.get()};
  FormAutodetect = std::make_unique<TFormAutodetect>(VZSComm321.get());
  FormAutodetect->Language = VZelLanguage1.get();
  Services_.model = {this, FormOptions.get(), nullptr};
  // The memory model's plain objects reach these through the one process-wide slot they have.
  SetModelServices(Services_.model);
  BuildControls();
  // The port box reaches lowest of the menu and the buttons.
  platform::SetMainForm(this, ComboComm);
  FormMsgBox = std::make_unique<TFormMsgBox>();
  Files_ = std::make_unique<TConfigFiles>(*this, *this, *FormMsgBox, Controller);
  Run_ = std::make_unique<TCommandLineRun>(CommandLine, *this, *this, *Files_, FileOwner_, Controller);
  FormProgress = std::make_unique<TFormProgress>(this);
  FormProgress->OnCancel.Set(this, [this] { BtnPrerusitClick(); });

  VZelLanguage1->OnChangeLanguage.Set(this, [this] { ChangeLanguage(); });
  // The form's caption carries the saved mark; a translation of the form puts it back.
  LanguageForms->Translator().OnTranslated.Set(this, [this](QObject* component, const std::string&) {
    if (component == this) ApplyCaption();
  });
  VZelLanguage1->Start();
  SetSaved(true);
  ShowChannelState();
  // Log-off and shutdown of the desktop session run the close sequence to its end.
  if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
    connect(app, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) { EndSession(); },
            Qt::DirectConnection);
  VZelAppInfo1->OnOwnerFirstShow.Set(this, [this](VZelAppInfo*) {
    loadPCcfg1();
    SetSaved(true);
    VZelAppInfo1->RestoreForms();
  });
  VZelAppInfo1->OnApplRunning.Set(this, [this](VZelAppInfo*) { StartRunning(); });
  VZelAppInfo1->Loaded();
}

TFormMain::~TFormMain()
{
  QuitSignals_.reset();
  Timer1->stop();
  // What was lent goes back: the services object outlives the window.
  Services_.actions.module = nullptr;
  Services_.actions.sounds = nullptr;
  Services_.analogHost = nullptr;
  Services_.pages = {};
  if (Controller) {
    Controller->FreeModules();
    Controller.reset();
  }
  VZelModem1->Detach();
  if (TVZSComm32::CommConfigDialog()) TVZSComm32::CommConfigDialog() = nullptr;
  VZelTopDistributor1->DeleteChannel(NilChannelKey);
  VZelTopDistributor1->SetComHandler(nullptr);
  VZSComm321->Close();
  Services_.model = {};
  if (GetModelServices().mainWindow == this) SetModelServices({});
}

void TFormMain::BuildControls()
{
  // The Czech texts of the form; the form translator puts those of the language in their place by
  // the controls' names (section "FormMain").
  auto T = [](const char* utf8) { return QString::fromUtf8(utf8); };
  setFixedSize(kClientWidth, kClientHeight);
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName("MainMenu");
  MainMenu->setGeometry(0, 0, 632, 22);
  QMenu* file = MainMenu->addMenu(T("&Soubor"));
  file->setObjectName("MenuFile");
  auto item = [this](QMenu* menu, const char* name, const QString& text, auto handler) {
    QAction* a = menu->addAction(text);
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  item(file, "MenuFileLoadDevCfg", T("Načíst konfiguraci ze souboru..."), [this] { MenuFileLoadDevCfgClick(); });
  item(file, "MenuFileSaveDevCfg", T("Uložit konfiguraci do souboru..."), [this] { MenuFileSaveDevCfgClick(); });
  item(file, "MenuSaveReport", T("Uložit protokol nastavení..."), [this] { MenuSaveReportClick(); });
  item(file, "MenuLoadExample", T("Načíst ukázkovou konfiguraci..."), [this] { MenuLoadExampleClick(); });
  MenuCreateNew = file->addMenu(T("Vytvořit novou konfiguraci"));
  MenuCreateNew->setObjectName("MenuCreateNew");
  item(file, "MenuClearCurrent", T("Vymazat konfiguraci"), [this] { MenuClearCurrentClick(); });
  file->addSeparator();
  item(file, "MenuFileExit", T("Konec"), [this] { close(); });
  QAction* options = MainMenu->addAction(T("&Nastavení"));
  options->setObjectName("ItemNastaveni");
  connect(options, &QAction::triggered, this, [this] {
    FormOptions->show();
    FormOptions->raise();
  });
  // Help stands at the right end of the menu bar.
  auto* helpBar = new QMenuBar(MainMenu);
  helpBar->setObjectName("MenuHelpBar");
  QMenu* help = helpBar->addMenu(T("Nápověda"));
  help->setObjectName("MenuHelp");
  MainMenu->setCornerWidget(helpBar, Qt::TopRightCorner);
  item(help, "MenuAbout", T("O programu..."), [this] {
    FormAbout->setWindowModality(Qt::ApplicationModal);
    FormAbout->show();
  });

  auto button = [this](const char* name, const QString& text, QRect r, auto handler) {
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setGeometry(r);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  ReadEEPROM = button("ReadEEPROM", T("Načíst"), {8, 30, 84, 28}, [this] { ReadEEPROMClick(); });
  WriteEEPROM = button("WriteEEPROM", T("Zapsat"), {96, 30, 84, 28}, [this] { WriteEEPROMClick(); });
  ReadEEPROM->setEnabled(false);
  WriteEEPROM->setEnabled(false);
  BtnConnect = button("BtnConnect", "Connect", {184, 30, 84, 28}, [this] { BtnConnectClick(); });
  BtnPrerusit = button("BtnPrerusit", T("Přerušit"), {272, 30, 76, 28}, [this] { BtnPrerusitClick(); });
  BtnPrerusit->hide();
  BtnDisCon = button("BtnDisCon", QString(), {272, 30, 76, 28}, [this] { BtnDisConClick(); });
  BtnDisCon->hide();
  // Glyph buttons: load and save a configuration.
  BitBtn1 = button("BitBtn1", QString(), {352, 30, 28, 28}, [this] { MenuFileLoadDevCfgClick(); });
  BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogOpenButton));
  BitBtn1->setToolTip(T("Načíst konfiguraci ze souboru"));
  BitBtn2 = button("BitBtn2", QString(), {382, 30, 28, 28}, [this] { MenuFileSaveDevCfgClick(); });
  BitBtn2->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
  BitBtn2->setToolTip(T("Uložit konfiguraci do souboru"));

  auto* labComm = new QLabel(T("Port:"), this);
  labComm->setObjectName("LabComm");
  labComm->setGeometry(418, 26, 34, 16);
  ComboComm = new TZelPortComboBox(this);
  ComboComm->setObjectName("ComboComm");
  ComboComm->setGeometry(418, 42, 206, 22);
  connect(ComboComm, &QComboBox::currentTextChanged, this, [this](const QString& t) { ComboCommChange(U(t)); });
  ComboComm->OnDropDown.Set(this, [this] { ComboCommDropDown(); });
  ComboComm->OnDblClick.Set(this, [this] { ComboCommDblClick(); });
  // The port scan is reached by a double-click only: the box says so.
  ComboComm->setToolTip(T("Dvojklikem se vyhledá port, na kterém odpovídá zařízení"));
  LabelComm = new QLabel(this);
  LabelComm->setObjectName("LabelComm");
  LabelComm->setGeometry(452, 26, 172, 16);

  auto* memory = new QGroupBox(T("Paměť"), this);
  memory->setObjectName("GroupMemoryInfo");
  memory->setGeometry(8, 340, 272, 70);
  auto label = [](QWidget* parent, const char* name, QRect r) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
  };
  LabelMemLenTotal = label(memory, "LabelMemLenTotal", {8, 18, 256, 15});
  LabelMemLenCfg = label(memory, "LabelMemLenCfg", {8, 34, 256, 15});
  LabelMemLenFree = label(memory, "LabelMemLenFree", {8, 50, 256, 15});
  auto* device = new QGroupBox(T("Zařízení"), this);
  device->setObjectName("GroupDeviceInfo");
  device->setGeometry(288, 340, 288, 70);
  LabelID = label(device, "LabelID", {8, 18, 272, 15});
  LabelVersion = label(device, "LabelVersion", {8, 34, 272, 15});
  LabelPagesNew = label(device, "LabelPagesNew", {8, 50, 272, 15});
  LabelPagesNew->setStyleSheet("color: #C00000");
  LabelPagesNew->hide();

  auto* panel = new QFrame(this);
  panel->setObjectName("Panel1");
  panel->setFrameShape(QFrame::StyledPanel);
  panel->setGeometry(584, 356, 40, 40);
  ImageList1 = new VZelImageList(32, 32, this);
  ImageList1->setObjectName("ImageList1");
  for (const QImage& icon : StatusIcons()) ImageList1->Add(icon);
  ImageProgress = new VZelImage(panel);
  ImageProgress->setObjectName("ImageProgress");
  ImageProgress->setGeometry(4, 4, 32, 32);
  ImageProgress->SetImageList(ImageList1);
  ImageProgress->SetImageIndex(StatusImage);

  LabelMainMessage = new QLabel(this);
  LabelMainMessage->setObjectName("LabelMainMessage");
  LabelMainMessage->setGeometry(8, kMessageAreaTop, 616, kMessageAreaHeight);
  LabelMainMessage->setAlignment(Qt::AlignCenter);
  LabelMainMessage->setWordWrap(true);
  QFont big = LabelMainMessage->font();
  big.setPixelSize(27);
  LabelMainMessage->setFont(big);
  LabelMainMessage->setText(
      T("Začněte volbou Soubor - Vytvořit novou konfiguraci, nebo připojte zařízení a stiskněte tlačítko Připojit"));
  LabelMainMessage->hide();
}

std::string TFormMain::Texts(const std::string& key, const char* defaultUtf8) { return VUniModule::Text(key, defaultUtf8); }

std::string TFormMain::SaveFaultWords(platform::SaveFault fault)
{
  return platform::SaveFaultWords(fault, [this](const char* key, const char* czech) { return Texts(key, czech); });
}

void TFormMain::ChangeLanguage()
{
  // The main menu bar sizes its corner (the help menu) only when the corner is set: set again, it
  // takes the width of the translated title instead of cutting it.
  if (QWidget* corner = MainMenu->cornerWidget(Qt::TopRightCorner)) MainMenu->setCornerWidget(corner, Qt::TopRightCorner);
  ShowChannelState();
  ApplyCaption();
  if (FormAbout) FormAbout->UpdateTexts();
  if (FormOptions) FormOptions->UpdateTexts();
  // The live values' column captions are read when drawn: their widths follow the new texts.
  if (FormMonitoring) {
    FormMonitoring->VSTValues->header()->viewport()->update();
    FormMonitoring->FitColumns();
  }
  if (!Controller) return;
  Controller->StepState();
  if (Controller->CurrentModule()) Controller->CurrentModule()->OptionsChanged();
  if (Controller->SettingsRoot()) Controller->SettingsRoot()->RunLanguagePass();
}

void TFormMain::ErrorBox(const std::string& text)
{
  if (Unattended_) {
    // An unattended run never waits for a box; the text goes to the message window's queue, which
    // gives it to the error output for the script that started the run.
    FormMsgBox->AddMessage(text, ApplicationName(), platform::MB_ICONERROR);
    return;
  }
  VZelAppInfo1->MessageBox(text, platform::MB_ICONERROR);
}

// --- language -----------------------------------------------------------------------------------


// --- connection display -------------------------------------------------------------------------

VZelGeneralDistributor* TFormMain::RootDistributor() { return VZelTopDistributor1.get(); }
VZelLanguage* TFormMain::EngineLanguage() { return VZelLanguage1.get(); }
void TFormMain::SetConnectButton(const std::string& caption) { BtnConnect->setText(Q(caption)); }
void TFormMain::SetConnectionLabel(const std::string& text) { LabelComm->setText(Q(text)); }
void TFormMain::SetCancelEnabled(bool enabled) { BtnPrerusit->setEnabled(enabled); }

void TFormMain::EnableReadWrite()
{
  ReadEEPROM->setEnabled(true);
  WriteEEPROM->setEnabled(true);
}

void TFormMain::ShowChannelState() { ShowConnectionDisplay(nullptr, VZSComm321->GetState()); }

void TFormMain::VZSComm321StateChange(QObject* sender, TCommState state) { ShowConnectionDisplay(sender, state); }

void TFormMain::ShowConnectionDisplay(QObject* sender, TCommState state)
{
  auto colour = [this](const char* c) { LabelComm->setStyleSheet(QString("color: %1").arg(c)); };
  switch (state) {
  case CommStateFailed:
    LabelComm->setText(Q(Texts("CommPortBlocked", "Port blokován")));
    colour("red");
    BtnDisCon->setText(Q(Texts("CommPortConnect", "Připojit")));
    if (Controller) Controller->PortClosed();
    break;
  case CommStateDisconnected:
    LabelComm->setText(Q(Texts("CommPortFreed", "Port uvolněn")));
    colour("black");
    BtnDisCon->setText(Q(Texts("CommPortConnect", "Připojit")));
    if (Controller) Controller->PortClosed();
    break;
  default:
    if (Controller && state == CommStateConnected) Controller->PortOpened();
    if (!Controller || Controller->ConnectionPending()) {
      colour("purple");
    } else {
      LabelComm->setText(Q(Texts("CommPortOK", "Připojeno")));
      colour("blue");
    }
    BtnDisCon->setText(Q(Texts("CommPortDisconnect", "Odpojit")));
    break;
  }
  if (sender) VZSComm321->DeleteDistributorChannels(VZelTopDistributor1.get());
  ComboComm->setEnabled(state != CommStateConnected);
}


void TFormMain::SetStatusImage(int index)
{
  StatusImage = index;
  ImageProgress->SetImageIndex(index);
}

void TFormMain::WireSerialLineEvents()
{
  // Only this window's channel writes: the port scan's channels copy these handlers.
  auto line = [this](const char* name) {
    return [this, name](QObject* sender, bool on) {
      if (sender != VZSComm321.get() && !VZSComm321->IsChild(sender)) return;
      VZelTerminal1->AddLine(std::string("Serial port - ") + name + ": " + (on ? "On" : "Off"), VZelTerminal_ltPlusBrown);
    };
  };
  auto event = [this](const char* text) {
    return [this, text](QObject* sender) {
      if (sender != VZSComm321.get() && !VZSComm321->IsChild(sender)) return;
      VZelTerminal1->AddLine(text, VZelTerminal_ltPlusBrown);
    };
  };
  auto set = [this]<class Ev>(Ev TVZSComm32::*member, typename Ev::Handler handler) {
    Ev e;
    e.Set(this, std::move(handler));
    VZSComm321->SetSerialEvent(member, e);
  };
  set(&TVZSComm32::OnRing, line("Ring"));
  set(&TVZSComm32::OnChangedRLSD, line("RLSD (DCD)"));
  set(&TVZSComm32::OnChangedDSR, line("DSR"));
  set(&TVZSComm32::OnErrorParity, event("Serial port - Error: Parity"));
  set(&TVZSComm32::OnErrorOverrun, event("Serial port - Error: Overrun"));
  set(&TVZSComm32::OnErrorBreak, event("Serial port - Error: Break"));
  set(&TVZSComm32::OnErrorFrame, event("Serial port - Error: Frame"));
  set(&TVZSComm32::OnBreak, event("Serial port - Break"));
  set(&TVZSComm32::OnErrorOther, [this](QObject* sender, uint32_t) {
    if (sender != VZSComm321.get() && !VZSComm321->IsChild(sender)) return;
    VZelTerminal1->AddLine("Serial port - Error: Other", VZelTerminal_ltPlusBrown);
  });
}

void TFormMain::ModemTraffic(std::string_view data, bool received, bool lineBreak)
{
  VZelTerminal1->AddData(data, received ? VZelTerminal_ltInLine : VZelTerminal_ltOutLine);
  if (lineBreak) VZelTerminal1->EndLine();
}

void TFormMain::ModemDebugLine(const std::string& text) { VZelTerminal1->AddLine(text, VZelTerminal_ltExtraA); }

void TFormMain::InformationBox(const std::string& text)
{
  // Raised inside a poll: shown once the poll has returned and no other question is open.
  platform::AskLater(this, [this, text] {
    if (Unattended_) FormMsgBox->AddMessage(text, ApplicationName(), platform::MB_ICONINFORMATION);
    else VZelAppInfo1->MessageBox(text, platform::MB_ICONINFORMATION);
  });
}

void TFormMain::SetSerialSignals()
{
  VZSComm32Signals& s = VZSComm321->GetSignals();
  s.SetCTSHandshake(false);
  s.SetDTRControl(VZelSignalControl_DTREnable);
  s.SetDTR(false);
  s.SetRTSControl(VZelSignalControl_RTSEnable);
  s.SetRTS(true);
}

void TFormMain::DropModemLine() { VZSComm321->DropLine(); }

void TFormMain::TerminalLine(TerminalLineKind kind, const std::string& text)
{
  const int type = kind == TerminalLineKind::ExtraG  ? VZelTerminal_ltExtraG
                   : kind == TerminalLineKind::Extra ? VZelTerminal_ltExtra
                                                     : VZelTerminal_ltOutText;
  VZelTerminal1->AddLine(text, type);
}

// --- identity, caption, brand -------------------------------------------------------------------

void TFormMain::SetSaved(bool saved)
{
  if (SavedKnown && saved == Saved) return;
  SavedKnown = true;
  Saved = saved;
  ApplyCaption();
}

void TFormMain::ShowPagesNew(bool pagesNew)
{
  // A configuration made new is no file's: the last file's name is only what a save proposes. A load
  // builds its module on the way; what it took is told when it ends.
  if (pagesNew && !(Files_ && Files_->Loading())) FileOwner_.MadeNew();
  if (pagesNew == PagesNew) return;
  PagesNew = pagesNew;
  ApplyCaption();
}

void TFormMain::ApplyCaption()
{
  std::string caption = VZelLanguage1 ? VZelLanguage1->GetSuffixedText("FormMain", "FormMain", "KX Init") : "KX Init";
  // After a connect alone the pages look like the device's: one edit and a write would replace
  // every other setting in it with these defaults.
  if (PagesNew)
    caption += " - " + Texts("NewConfigurationInCaption", "nová konfigurace, nenačtená ze zařízení");
  if (LabelPagesNew) {
    LabelPagesNew->setText(Q(Texts("NewConfigurationLine", "Nová konfigurace, ne ze zařízení")));
    LabelPagesNew->setToolTip(LabelPagesNew->text());
    LabelPagesNew->setVisible(PagesNew);
  }
  if (!Saved) caption += " (" + Texts("ConfigurationChangedInCaption", "změněno") + ")";
  setWindowTitle(Q(caption));
}

void TFormMain::SetBrandVariant(int variant, const std::string& typeHex, bool remember)
{
  if (remember) {
    BrandVariant = variant;
    // The level choice belongs to the maker's own variants.
    if (FormOptions) FormOptions->RGroupExpLevel->setVisible(variant == 0 || variant == 4);
  } else {
    variant = BrandVariant;
  }
  std::string suffix;
  if (variant == 1 || variant == 2) suffix = typeHex.empty() ? "BRV" : "BRV." + typeHex;
  else if (variant == 3) suffix = typeHex.empty() ? "PNX" : "PNX." + typeHex;
  else suffix = typeHex;
  if (remember) {
    VZelLanguage1->SetAllFormsSuffix(suffix);
    return;
  }
  if (variant == FormAbout->AboutVariant && suffix == VZelLanguage1->GetAllFormsSuffix()) return;
  FormAbout->AboutVariant = variant;
  VZelLanguage1->SetAllFormsSuffix(suffix);
  LanguageForms->TranslateAllForms(*VZelLanguage1);
}

void TFormMain::ShowDeviceIdentity(const std::string& deviceName, const std::string& version)
{
  LabelID->setText(Q(deviceName));
  LabelID->setToolTip(Q(deviceName));
  LabelVersion->setText(Q(version));
  LabelVersion->setToolTip(Q(version));
}

void TFormMain::ShowMemorySizes(const std::string& total, const std::string& used, const std::string& free,
                                TColor freeColour)
{
  LabelMemLenTotal->setText(Q(total));
  LabelMemLenCfg->setText(Q(used));
  LabelMemLenFree->setText(Q(free));
  LabelMemLenFree->setStyleSheet(QString("color: #%1%2%3")
                                     .arg(freeColour & 0xFF, 2, 16, QChar('0'))
                                     .arg(freeColour >> 8 & 0xFF, 2, 16, QChar('0'))
                                     .arg(freeColour >> 16 & 0xFF, 2, 16, QChar('0')));
}

void TFormMain::ShowLayoutResult(bool layoutOk)
{
  QFont f = font();
  f.setBold(!layoutOk);
  WriteEEPROM->setFont(f);
  WriteEEPROM->setStyleSheet(layoutOk ? QString() : QString("color: fuchsia"));
}

int TFormMain::MessageBox(const std::string& text, const std::string& caption, int flags)
{
  return platform::MessageBox(text, caption, uint32_t(flags));
}

int TFormMain::AppMessageBox(const std::string& text, int flags)
{
  if (Unattended_) {
    // Nobody answers in an unattended run: the text is queued and the box's default taken.
    ErrorBox(text);
    return platform::DefaultButtonResult(uint32_t(flags));
  }
  return VZelAppInfo1->MessageBox(text, uint32_t(flags));
}

bool TFormMain::ConfirmDiscard()
{
  // An unattended run never waits for an answer; it changes no file of the user's either.
  if (Saved || Unattended_) return true;
  // A configuration without a file of its own names none, and its save asks where: a new one (File >
  // New, a connect), one read or made from an example is not the file loaded before it.
  const QString own = FileOwner_.OwnFile();
  std::string text;
  if (own.isEmpty()) {
    text = Texts("CfgChangedNoFile", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru?");
  } else {
    // Appended apart: GCC 12 warns (-Wrestrict) on the temporary of "\n" + path.
    text = Texts("CfgChanged", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru");
    text.append(1, '\n').append(U(own)).append(1, '?');
  }
  const int answer = VZelAppInfo1->MessageBox(text, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  if (answer == platform::IDCANCEL) return false;
  // A save that failed keeps the configuration: the user has been told and decides again.
  if (answer == platform::IDYES) return own.isEmpty() ? SaveConfigAs() : SaveConfigFile(own);
  // "No" lets the configuration go once something replaces it: a read that fails or a choice that is
  // cancelled leaves it on the pages, still to be saved.
  return true;
}

void TFormMain::AttachFrame(QObject* frame)
{
  if (AttachedFrame && AttachedFrame != frame) AttachedFrame->hide();
  auto* w = qobject_cast<QWidget*>(frame);
  AttachedFrame = w;
  FitFrameHeight(w ? DesignHeight(*w) : 0);
  if (!w) return;
  w->setParent(this);
  w->setGeometry(LabelMainMessage->geometry());
  // A configuration made, read or loaded opens on the first page, whichever the frame showed last.
  for (QTabWidget* pages : w->findChildren<QTabWidget*>()) platform::ShowFirstPage(*pages);
  w->show();
}

int TFormMain::DesignHeight(QWidget& frame)
{
  // The first size a frame comes with is its design; later ones are the area it was given.
  const char* const key = "kxDesignHeight";
  if (!frame.property(key).isValid()) frame.setProperty(key, frame.height());
  return frame.property(key).toInt();
}

void TFormMain::FitFrameHeight(int frameHeight)
{
  // This system's fonts are larger than the design's, so a device frame can need more height than
  // the message area: the window grows by the difference and the row below the area moves down.
  const int extra = std::max(0, frameHeight - kMessageAreaHeight);
  const int shift = kClientHeight + extra - height();
  if (shift == 0) return;
  setFixedSize(kClientWidth, kClientHeight + extra);
  LabelMainMessage->setGeometry(8, kMessageAreaTop, 616, kMessageAreaHeight + extra);
  for (const char* name : {"GroupMemoryInfo", "GroupDeviceInfo", "Panel1"}) {
    if (auto* w = findChild<QWidget*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly))
      w->move(w->x(), w->y() + shift);
  }
}

void TFormMain::FillNewConfigurationMenu(const std::vector<NewConfigurationItem>& items)
{
  MenuCreateNew->clear();
  for (const NewConfigurationItem& item : items) {
    QMenu* sub = MenuCreateNew->addMenu(Q(item.caption));
    for (const NewConfigurationItem::Version& v : item.versions) {
      const uint32_t type = item.tag, version = v.tag;
      connect(sub->addAction(Q(v.caption)), &QAction::triggered, this, [this, type, version] {
        if (Controller) Controller->NewConfigurationClick(type, version);
      });
    }
  }
  MenuCreateNew->setEnabled(!items.empty());
}

// --- command line, settings ---------------------------------------------------------------------

bool TFormMain::CommandLineValue(const std::string& prefixUpper, std::string& value)
{
  // The password may also come from a file or the environment.
  if (prefixUpper == "/PASSWORD=") {
    if (GivenPassword_.Given) value = GivenPassword_.Password;
    return GivenPassword_.Given;
  }
  if (!CommandLine.Value(prefixUpper, value)) return false;
  // The arguments are kept apart from any code page; the asker gets UTF-8, as of the password.
  value = Q(value).toStdString();
  return true;
}

void TFormMain::CloseMainWindow()
{
  // Called from inside the controller's handlers: the close runs after they return.
  QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
}

int TFormMain::ReadMachineOrUserInteger(const std::string& section, const std::string& name, int def)
{
  return VZelAppInfo1->ReadMachineOrUserInteger(section, name, def);
}

std::string TFormMain::ReadString(const std::string& section, const std::string& name, const std::string& def)
{
  return VZelAppInfo1->ReadString(section, name, def);
}

void TFormMain::WriteString(const std::string& section, const std::string& name, const std::string& value)
{
  // An unattended run leaves the settings as they were.
  if (!Unattended_) VZelAppInfo1->WriteString(section, name, value);
}

// --- files --------------------------------------------------------------------------------------

bool TFormMain::LoadConfigFile(const QString& fileName, bool report, bool warnProblems)
{
  return Files_->Load(fileName, report, warnProblems);
}

bool TFormMain::EnsureDirectory(const QString& path) { return Files_->EnsureDirectory(path); }

bool TFormMain::SaveConfigFile(const QString& fileName)
{
  if (!Files_->KindKnown(fileName) || !ConfirmRefusedEdits(false)) return false;
  if (!Files_->Save(fileName)) return false;
  FileOwner_.Saved(fileName);
  return true;
}

void TFormMain::ConfigurationRead() { FileOwner_.Read(); }

void TFormMain::MenuFileLoadDevCfgClick()
{
  EnsureDirectory(FileOwner_.Folder());
  platform::FileDialog dialog(platform::FileDialog::Kind::Open, this);
  dialog.setObjectName("OpenDialog1");
  dialog.DefaultExt = "xml";
  dialog.Filter = "*.xml;*.eep|*.xml;*.eep|*.eep;*.xml|*.eep;*.xml";
  dialog.InitialDir = FileOwner_.Folder();
  dialog.FileName = FileOwner_.ProposedName();
  if (!dialog.Execute(this) || !ConfirmDiscard()) return;
  const QString chosen = dialog.FileName;
  if (!LoadConfigFile(chosen, true)) return;
  // An imported file is another device's: the configuration stays the one held, and so does its file.
  const bool imported = Controller && Controller->LoadImported();
  FileOwner_.Loaded(chosen, imported ? TConfigFileOwner::LoadKind::Imported : TConfigFileOwner::LoadKind::OwnFile);
}

void TFormMain::MenuLoadExampleClick()
{
  EnsureDirectory(ExampleDir);
  platform::FileDialog dialog(platform::FileDialog::Kind::Open, this);
  dialog.setObjectName("OpenDialogExa");
  dialog.DefaultExt = "xml";
  dialog.Filter = "*.xml;*.eep|*.xml;*.eep|*.eep;*.xml|*.eep;*.xml";
  dialog.InitialDir = ExampleDir;
  dialog.FileName = ExampleName;
  if (!dialog.Execute(this) || !ConfirmDiscard()) return;
  const QFileInfo chosen(dialog.FileName);
  ExampleDir = chosen.absolutePath();
  ExampleName = chosen.fileName();
  if (!LoadConfigFile(dialog.FileName, true)) return;
  // Taken into the configuration held, an example leaves that its file; anything else made from it
  // is a configuration of its own with none.
  const bool imported = Controller && Controller->LoadImported();
  FileOwner_.Loaded(dialog.FileName,
                    imported ? TConfigFileOwner::LoadKind::Imported : TConfigFileOwner::LoadKind::Example);
}

void TFormMain::MenuFileSaveDevCfgClick() { SaveConfigAs(); }

bool TFormMain::SaveConfigAs()
{
  EnsureDirectory(FileOwner_.Folder());
  platform::FileDialog dialog(platform::FileDialog::Kind::Save, this);
  dialog.setObjectName("SaveDialog1");
  dialog.DefaultExt = "xml";
  dialog.Filter = "*.xml|*.xml|*.eep|*.eep";
  dialog.InitialDir = FileOwner_.Folder();
  dialog.FileName = FileOwner_.ProposedName();
  if (!dialog.Execute(this)) return false;
  return SaveConfigFile(dialog.FileName);
}

void TFormMain::MenuSaveReportClick()
{
  if (!Controller || !Controller->CurrentModule()) return;
  VPluggedMemoryMap* module = Controller->CurrentModule();
  platform::FileDialog dialog(platform::FileDialog::Kind::Save, this);
  dialog.setObjectName("SaveDialog2");
  dialog.DefaultExt = "html";
  dialog.Filter = "*.htm;*.html|*.htm;*.html";
  dialog.InitialDir = ReportDir.isEmpty() ? DefaultDir : ReportDir;
  dialog.FileName = QString::fromStdString(module->DefaultFileName() + ".html");
  if (!dialog.Execute(this)) return;
  SaveReport(dialog.FileName);
}

bool TFormMain::SaveReport(const QString& fileName)
{
  if (!Controller || !Controller->CurrentModule()) return false;
  ReportDir = QFileInfo(fileName).absolutePath();
  if (!Files_->SaveReport(fileName, *VZelLanguage1)) return false;
  // The desktop's default handler, never a shell; an unattended run opens nothing.
  if (!Unattended_) QDesktopServices::openUrl(QUrl::fromLocalFile(fileName));
  return true;
}

void TFormMain::MenuClearCurrentClick()
{
  if (Controller) Controller->ClearConfiguration();
}

// --- buttons ------------------------------------------------------------------------------------

void TFormMain::ReadEEPROMClick()
{
  if (Controller) Controller->Read();
}

void TFormMain::WriteEEPROMClick()
{
  if (Controller && ConfirmRefusedEdits(true)) Controller->Write();
}

bool TFormMain::ConfirmRefusedEdits(bool write)
{
  VSettingTop* root = Controller ? Controller->SettingsRoot() : nullptr;
  // The command line's runs type nothing on the pages.
  if (!root || Unattended_) return true;
  // What is still being typed is taken first, as when the focus leaves it for a button.
  CommitFocusedControl(this);
  const std::vector<TRefusedEdit> refused = RefusedEdits(*root, Controller->InternationalPrefix());
  if (refused.empty()) return true;
  const std::string lines =
      RefusedEditLines(refused, Texts("RefusedEditLine", "%1: „%2“"), Texts("RefusedEditChars", "(pole nepojme: %1)"),
                       Texts("RefusedEditsMore", "a %1 dalších"));
  const std::string text =
      write ? FormatArgs(Texts("RefusedEditsWrite", "Tyto údaje nelze do zařízení zapsat, a proto nebyly převzaty "
                                                    "(zůstávají červeně):%1\nZapsat do zařízení místo nich dosavadní hodnoty?"),
                         {lines})
            : FormatArgs(Texts("RefusedEditsSave", "Tyto údaje nelze do zařízení zapsat, a proto nebyly převzaty "
                                                   "(zůstávají červeně):%1\nUložit do souboru místo nich dosavadní hodnoty?"),
                         {lines});
  const std::string goOn = write ? Texts("RefusedEditsWriteButton", "Zapsat dosavadní hodnoty")
                                 : Texts("RefusedEditsSaveButton", "Uložit dosavadní hodnoty");
  // Cancel is the default: nothing happens that the user did not choose.
  return FormMsgBox->Ask(text, ApplicationName(), platform::MB_ICONWARNING,
                         {goOn, Texts("RefusedEditsCancel", "Zrušit")}, 1) == 0;
}

void TFormMain::BtnPrerusitClick()
{
  if (Controller) Controller->CancelTransfer();
}

void TFormMain::BtnConnectClick()
{
  if (Controller) Controller->ConnectButton();
}

void TFormMain::BtnDisConClick()
{
  VZSComm321->SetAutoReconnect(false);
  if (VZSComm321->IsOpen()) {
    VZSComm321->Close();
    return;
  }
  VZSComm321->SetBaudRateInt(19200);
  SetSerialSignals();
  VZSComm321->Open();
}

void TFormMain::ComboCommChange(const std::string& port)
{
  VZSComm321->SetCommPort(port);
  CommPortChanged = true;
}

void TFormMain::ComboCommDropDown()
{
  std::string marked;
  TZelCleverComm::FillPortComboEx(VZSComm321.get(), ComboComm, {}, {}, marked, PortListRoot);
}

// The ports that exist and the channel's own, the channel's selected.
void TFormMain::ShowPorts()
{
  std::string marked;
  TZelCleverComm::FillPortComboEx(VZSComm321.get(), ComboComm, {}, {}, marked, PortListRoot);
  ComboComm->SelectText(VZSComm321->CommPort());
}

void TFormMain::ComboCommDblClick()
{
  std::string port;
  // The scan keeps to the bound of the connection's own search.
  FormAutodetect->SearchBound = Controller ? Controller->PortSearchBoundMs() : 0;
  FormAutodetect->Execute(port);
  if (port.empty() || port == U(ComboComm->currentText())) return;
  ComboComm->setCurrentText(Q(port));  // applied by the change handler
}

void TFormMain::AutoPickPort()
{
  if (!VZSComm321) return DebugNote("AutoPickPort: no channel");
  if (VZSComm321->IsOpen() || AutoPickTick == -1) return;
  const uint32_t now = platform::TickCount();
  if (!TimeoutElapsed(uint32_t(AutoPickTick), 1000, now)) return;
  std::string marked;
  TZelCleverComm::FillPortComboEx(VZSComm321.get(), ComboComm, kDevicePortPatterns, kDeviceBridgePatterns, marked,
                                  PortListRoot);
  if (!marked.empty()) {
    VZSComm321->SetCommPort(marked);
    ComboComm->SelectText(marked);
    AutoPickTick = -1;
  } else {
    AutoPickTick = now == uint32_t(-1) ? -2 : int64_t(now);
  }
}

void TFormMain::TimerPoll()
{
  VZelDXSound1->PumpSoundQueue();
  // Placed by the main window, so not before it shows.
  if (FirstTime && isVisible()) {
    // A user's first run opens the options; beside the main window, so the tick goes on, and clear of
    // its menu and of Read, which come next.
    FirstTime = false;
    if (!Unattended_) {
      FormOptions->SetPlacement(platform::Placement::BesideMain);
      FormOptions->show();
      FormOptions->SetPlacement(platform::Placement::OverMain);
    }
  }
  if (!InTick) {
    InTick = true;
    try {
      AutoPickPort();
      MainTick();
    } catch (const std::exception& e) {
      DebugNote(std::string("main tick: ") + e.what());
    }
    InTick = false;
  }
  FormMonitoring->Tick();
  FormAutodetect->Tick();
}

void TFormMain::MonitoringEngine(TKXUniversal* engine) { FormMonitoring->SetEngine(engine); }

void TFormMain::ChangeMonitoring(TKXUniversal* engine, bool structure, TKxUniversal_Monitoring* group)
{
  FormMonitoring->ChangeMonitoring(engine, structure, group);
}

// The device page that held the window is gone: it floats again.
void TFormMain::FloatMonitoring()
{
  FormMonitoring->DockTarget = nullptr;
  if (!FormMonitoring->isWindow()) FormMonitoring->BtnUndockClick();
}

void TFormMain::HideMonitoring() { FormMonitoring->hide(); }

void TFormMain::ShowMonitoring() { FormMonitoring->show(); }

// The window reads the texts as it paints, so a name edited on a device page shows at its next repaint.
void TFormMain::MonitoringIo(const KxMonitoringIo* io) { FormMonitoring->Io = io; }


bool TFormMain::EndSession(int waitMs)
{
  close();
  QDeadlineTimer deadline(waitMs);
  while (!Closed && !deadline.hasExpired()) {
    try {
      MainTick();
    } catch (const std::exception& e) {
      DebugNote(std::string("end of session: ") + e.what());
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
  QCoreApplication::processEvents();
  return Closed;
}

// --- start-up -----------------------------------------------------------------------------------

void TFormMain::CreateController()
{
  if (Controller) return;
  ControllerServices services;
  services.window = this;
  services.messages = FormMsgBox.get();
  services.progress = FormProgress.get();
  services.options = ConnectionOptions_.get();
  services.modem = VZelModem1.get();
  Controller = std::make_unique<TKXADCdect>(VZSComm321.get(), services, Classes);
  Services_.model.controller = Controller.get();
  SetModelServices(Services_.model);
  Controller->Start();
}

void TFormMain::loadPCcfg1()
{
  FormAbout->AboutVariant = 0;
  SetBrandVariant(0, "", true);
  LanguageForms->SelectStoredLanguage(*VZelAppInfo1);
  bool handed = false;
  const int languageId = qEnvironmentVariableIntValue(kLanguageVariable, &handed);
  const QByteArray handedText = qgetenv(kLanguageVariable);
  // Read once; the programs started from here do not inherit it.
  qunsetenv(kLanguageVariable);
  if (handed && languageId != VZelLanguage1->GetLanguageId()) {
    if (const LanguageRecord* language = VZelLanguage1->FindLanguage(languageId))
      VZelLanguage1->SelectLanguageByName(language->Name);
    else
      UnknownHandedLanguage_ = handedText.toStdString();
  } else if (!handed && !handedText.isEmpty()) {
    UnknownHandedLanguage_ = handedText.toStdString();
  }
  std::string port = VZelAppInfo1->ReadString(kGeneral, "CommPort", "");
  // Earlier versions stored the Windows default "COM1"; no port here has such a name.
  if (IsWindowsPortName(port)) port.clear();
  VZSComm321->SetCommPort(port);
  {
    const QSignalBlocker block(ComboComm);
    ShowPorts();
  }
  CommPortChanged = false;
  CreateController();
}

void TFormMain::StartRunning()
{
  CreateController();
  FirstTime = VZelAppInfo1->ReadInteger(kOptions, "FirstTime", 1) != 0;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  // The settings speak the interface's texts: each is taken whole at once, in the language of now.
  const auto setting = [this](const char* section, const char* name, const QString& def) {
    return Q(VZelAppInfo1->ReadString(section, name, U(def)));
  };
  // Paths as the user's system gave them, never through the interface's code page.
  const auto path = [this](const char* section, const char* name, const QString& def) {
    return VZelAppInfo1->ReadText(section, name, def);
  };
  DefaultDir = documents.isEmpty() ? QCoreApplication::applicationDirPath()
                                   : Join(documents, path(kGeneral, "DefaultSaveDir", "ZEL/KX Init/"));
  ExampleDir = QCoreApplication::applicationDirPath();
  ExampleName = path(kGeneral, "DefaultExample", "KX Init.xml");
  // A port named on the command line is taken below: no search for a device's port first.
  if (!CommandLine.Has("/PORT=")) AutoPickPort();
  Unattended_ = CommandLine.Has("/WRITE=") || CommandLine.Has("/READ=");
  FormMsgBox->SetEchoToErrorOutput(Unattended_);
  // A script's time limit or a Ctrl+C ends the run as a close does: a call up is hung up, the run's
  // line told and its code given, never a process gone mid-way with a call left up and nothing said.
  if (Unattended_) QuitSignals_ = std::make_unique<platform::QuitSignals>([this] { close(); });
  GivenPassword_ = Run_->TakePassword();

  // Options and files.
  FormOptions->RGroupExpLevel->SetItemIndex(VZelAppInfo1->ReadInteger(kGeneral, "UserExpLevel", 0));
  FormOptions->RGroupTerminal->SetItemIndex(VZelAppInfo1->ReadInteger(kGeneral, "Terminal", 0));
  FormOptions->RGroupProtocol->SetItemIndex(VZelAppInfo1->ReadInteger(kGeneral, "Protocol", 0));
  FormOptions->CheckCheckEEREAD->setChecked(VZelAppInfo1->ReadInteger(kProject, "ReadEEPtwice", 1) != 0);
  FormOptions->CheckWriteFull->setChecked(VZelAppInfo1->ReadInteger(kProject, "WriteFull", 0) != 0);
  FormOptions->CheckSpoilCRC->setChecked(false);
  ReportDir = path(kProject, "DirectoryReport", DefaultDir);
  FileOwner_.Remember(path(kProject, "ConfigFile", Join(DefaultDir, path(kGeneral, "DefaultSaveFile", "KX Init.xml"))));
  const QFileInfo example(path(kProject, "DefaultExample", Join(ExampleDir, ExampleName)));
  ExampleDir = example.absolutePath();
  ExampleName = example.fileName();
  VZelTerminal1->SetVisible(false);
  VZelTerminal1->SetDocked(VZelAppInfo1->ReadInteger("Options\\Forms\\VZelTerminal1_Form", "Docked",
                                                     VZelTerminal1->GetDocked()) != 0);
  VZelAppInfo1->RestoreFormsEx(false, false);
  // The stations keep their texts in UTF-8.
  FormOptions->DefaultPassword = setting(kOptions, "DefaultPassword", "9573").toStdString();
  FormOptions->LoadStations(*VZelAppInfo1);
  VZelModem1->SetEscapeGuard(VZelAppInfo1->ReadInteger(kGeneral, "ModemGuardTime", 0));
  Run_->SetBounds(VZelAppInfo1->ReadInteger(kGeneral, "RunBound", 0),
                  VZelAppInfo1->ReadInteger(kGeneral, "ModemReadyBound", 0),
                  VZelAppInfo1->ReadInteger(kGeneral, "ModemHangUpBound", 0));
  // Told before the files load: whatever else the start says, it says on the defaults.
  if (const auto unread = platform::Registry::UnreadableFile())
    AppMessageBox(FormatArgs(Texts("SettingsUnreadable", "Nastavení programu nelze přečíst ze souboru %1: %2. Program "
                                                         "běží s výchozím nastavením a soubor nezmění."),
                             {platform::QStringToUi(unread->first), SaveFaultWords(unread->second)}),
                  platform::MB_ICONWARNING);
  TellStrayLines();
  if (!UnknownHandedLanguage_.empty())
    // The run goes on in the language the settings chose, and says so.
    AppMessageBox(FormatArgs(Texts("HandedLanguageUnknown", "Průvodce předal jazyk %1, pro který program nemá jazykový "
                                                            "soubor. Program běží v jazyce %2."),
                             {platform::QuotedText(QString::fromLatin1(UnknownHandedLanguage_)),
                              VZelLanguage1->GetLanguageName()}),
                  platform::MB_ICONWARNING);
  StartRead_.reset();
  TCommandLineRun::StartFiles files;
  if (const TCommandLine::Refusal refused = CommandLine.Refused(); refused.kind != TCommandLine::Refusal::None) {
    // Refused before anything is loaded or written, the settings included.
    ErrorBox(FormatArgs(refused.kind == TCommandLine::Refusal::UnknownSwitch
                            ? Texts("CommandLineUnknown", "Program nezná parametr příkazové řádky %1. Nic nebylo provedeno.")
                            : Texts("CommandLineFileBesideWrite", "Soubor %1 je na příkazové řádce navíc: zapisuje se jen "
                                                                  "soubor parametru /WRITE=. Nic nebylo provedeno."),
                        {refused.param}));
    ExitCode = ExitFailure;
    OptionsUntouched_ = true;
    files.endRun = true;
  } else {
    files = Run_->LoadFiles(FileOwner_.LastFile());
  }
  if (files.endRun) CloseRequested = true;

  RunStep("configuration loaded");
  const uint32_t now = platform::TickCount();
  AutoPickTick = now == uint32_t(-1) ? -2 : int64_t(now);
  Timer1->start();
  FormOptions->RGroupLevelsClick();
  Running = true;
  if (CloseRequested) {
    CloseRequested = false;
    close();
    return;
  }
  if (Run_->EndsBeforeConnect(GivenPassword_, files)) {
    close();
    return;
  }
  std::string port;
  for (const std::string& p : CommandLine.All())
    if (TCommandLine::SwitchOf(p) == "/PORT=") {
      AutoPickTick = -1;
      port = p.substr(6);
      ComboCommChange(port);
      ShowPorts();
    }
  Run_->StartOrders(ExitCode, files, [this](bool read) { read ? ReadEEPROMClick() : WriteEEPROMClick(); });
  if (!AttachedFrame) LabelMainMessage->show();
}

void TFormMain::CheckHeap()
{
  if (!HeapCheck) return;
  const uint32_t faults = HeapCheck();
  if (faults <= MemErrorsShown) return;
  MemErrorsShown = faults;
  setWindowTitle("Memory error count: " + QString::number(faults));
}

void TFormMain::MainTick()
{
  ++TicksRun_;
  if (AnalogHost_->Held()) return;
  if (++TickCounter >= 50) {
    TickCounter = 0;
    CheckHeap();  // every 500 ms
  }
  if (Controller) Controller->Tick();
  if (CloseRequested) close();
}

void TFormMain::TellStrayLines()
{
  // A box of every line would outgrow the screen: the first few, and how many more.
  constexpr size_t kShown = 8;
  for (const platform::Registry::StrayLines& file : platform::Registry::TakeUntoldStrayLines()) {
    std::string text = FormatArgs(Texts("SettingsLinesNotRead", "Tyto řádky souboru nastavení %1 nejsou nastavení: program je "
                                                                "nečte a ponechává je v souboru, jak jsou."),
                                  {platform::QStringToUi(file.file)});
    for (size_t i = 0; i < file.lines.size() && i < kShown; ++i)
      text += "\n" + FormatArgs(Texts("SettingsLineNotRead", "řádek %1: %2"),
                                {int(file.lines[i].number), platform::QStringToUi(QString::fromUtf8(file.lines[i].text))});
    if (file.lines.size() > kShown)
      text += "\n" + FormatArgs(Texts("SettingsLinesMore", "a %1 dalších"), {int(file.lines.size() - kShown)});
    AppMessageBox(text, platform::MB_ICONWARNING);
  }
}

void TFormMain::SaveOptions(bool closing)
{
  platform::Registry::TakeWriteFailure();
  // The file is read once for all the values below.
  const platform::Registry::ReadOnce readOnce;
  // Every value below reaches the file in one write.
  platform::Registry::Batch batch;
  // An unattended run changes only this one, and says so too when the file cannot take it.
  if (closing) VZelAppInfo1->WriteInteger(kOptions, "FirstTime", 0);
  if (Unattended_) {
    batch.End();
    if (platform::Registry::TakeWriteFailure()) throw std::runtime_error("the settings store could not be written");
    return;
  }
  if (CommPortChanged) VZelAppInfo1->WriteString(kGeneral, "CommPort", VZSComm321->CommPort());
  LanguageForms->StoreLanguage(*VZelAppInfo1);
  VZelAppInfo1->WriteInteger(kGeneral, "UserExpLevel", FormOptions->RGroupExpLevel->ItemIndex());
  VZelAppInfo1->WriteInteger(kGeneral, "Terminal", FormOptions->RGroupTerminal->ItemIndex());
  VZelAppInfo1->WriteInteger(kGeneral, "Protocol", FormOptions->RGroupProtocol->ItemIndex());
  VZelAppInfo1->WriteInteger(kProject, "ReadEEPtwice", FormOptions->CheckCheckEEREAD->isChecked());
  VZelAppInfo1->WriteInteger(kProject, "WriteFull", FormOptions->CheckWriteFull->isChecked());
  VZelAppInfo1->WriteInteger(kProject, "WriteBadCRC", FormOptions->CheckSpoilCRC->isChecked());
  // Paths as they were given, whatever the language.
  VZelAppInfo1->WriteText(kProject, "DirectoryReport", ReportDir);
  // Without a file of its own the last one stays the one opened at the next start.
  VZelAppInfo1->WriteText(kProject, "ConfigFile", FileOwner_.LastFile());
  VZelAppInfo1->WriteText(kProject, "DefaultExample", Join(ExampleDir, ExampleName));
  VZelAppInfo1->SaveForms();
  VZelAppInfo1->WriteInteger("Options\\Forms\\VZelTerminal1_Form", "Docked", VZelTerminal1->GetDocked());
  FormOptions->SaveStations(*VZelAppInfo1);
  if (Controller) Controller->SaveSettings();
  batch.End();
  if (platform::Registry::TakeWriteFailure()) throw std::runtime_error("the settings store could not be written");
}

void TFormMain::SayUnknownFailure()
{
  // The script that started a run that did not succeed always gets its line: a cause nobody told is
  // told as such.
  if (!Unattended_ || ExitCode == ExitSuccess || FormMsgBox->LinesEchoed() > 0) return;
  if (ExitCode == ExitFailure) ErrorBox(Texts("RunNoCause", "Běh skončil bez známé příčiny."));
  // Any other code is the one preset for the orders: the window closed before they had a result.
  else ErrorBox(Texts("RunClosedEarly", "Program byl zavřen dřív, než běh přinesl výsledek."));
}

void TFormMain::closeEvent(QCloseEvent* e)
{
  if (Closed) return e->accept();
  if (!CloseRequested) RunStep("close asked");
  e->ignore();
  if (!Running) {
    CloseRequested = true;
    return;
  }
  if (!CloseRequested) {
    if (InCloseQuery) return;
    if (!CloseQueryAsked) {
      CloseQueryAsked = true;
      InCloseQuery = true;
      const bool go = Unattended_ || ConfirmDiscard();
      InCloseQuery = false;
      if (!go) {
        CloseQueryAsked = false;
        return;
      }
    }
    try {
      if (!OptionsUntouched_) SaveOptions(true);
    } catch (const std::exception&) {
      // A file that could not be read is left as it was, which the box says.
      ErrorBox(FormatArgs(platform::Registry::LastWriteUnread()
                              ? Texts("SettingsUnreadableKept", "Nastavení programu nebylo uloženo: soubor %1 nelze "
                                                                "přečíst (%2), a proto zůstal, jak byl.")
                              : Texts("CannotWriteCfgFile", "Nastavení programu se nepodařilo zapsat do souboru %1: %2."),
                          {platform::QStringToUi(platform::Registry::LastWriteFile()),
                           SaveFaultWords(platform::Registry::LastWriteFault())}));
      try {
        SaveOptions(true);
      } catch (const std::exception&) {
        // Reported once; the program still closes.
      }
    }
    // Lines that became no settings during the run are named as the file is written.
    TellStrayLines();
    CloseRequested = true;
    if (Controller) Controller->Shutdown();
    return;
  }
  if (Controller && !Controller->Shutdown()) return;
  if (VZSComm321->IsOpen()) {
    VZSComm321->Close();
    return;
  }
  Timer1->stop();
  SayUnknownFailure();
  Closed = true;
  RunStep("closed");
  FormMsgBox->hide();
  FormProgress->hide();
  FormOptions->hide();
  FormAbout->hide();
  FormMonitoring->hide();
  e->accept();
}

#include "moc_TFormMain.cpp"
