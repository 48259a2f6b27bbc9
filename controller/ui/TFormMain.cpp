#include "controller/ui/TFormMain.h"

#include "comm/TVZSComm32.h"
#include "comm/TZelCleverComm.h"
#include "comm/VZelTopDistributor.h"
#include "controller/TReport.h"
#include "controller/VUniModule.h"
#include "controller/ui/TFormAbout.h"
#include "controller/ui/TFormMsgBox.h"
#include "controller/ui/TFormOptions.h"
#include "controller/ui/TFormProgress.h"
#include "platform/ui/RadioGroup.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/VZelLanguageForms.h"
#include "platform/MessageBox.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "widgets/ZelTerminalLines.h"
#include "widgets/ui/VZelTerminal.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

#include <exception>

namespace {

const char* const kGeneral = "Options\\General";
const char* const kProject = "Options\\Project";
const char* const kOptions = "Options";

QString Q(const std::string& ui) { return platform::UiToQString(ui); }
std::string U(const QString& s) { return platform::QStringToUi(s); }

std::string FolderOf(const std::string& path) { return U(QFileInfo(Q(path)).absolutePath()); }
std::string NameOf(const std::string& path) { return U(QFileInfo(Q(path)).fileName()); }
std::string Join(const std::string& folder, const std::string& name)
{
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

} // namespace

TFormMain::TFormMain(std::vector<std::string> params, std::vector<ModuleClass> classes)
    : platform::Form(nullptr), CommandLine(std::move(params)), Classes(std::move(classes))
{
  setObjectName("FormMain");
  SetBorderStyle(platform::BorderStyle::bsSingle);
  setWindowFlags(Qt::Window | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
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
  VZSComm321->SetCommPort("COM2");
  VZSComm321->SetAutoReconnect(false);
  VZSComm321->SetOnStateChange(this, [this](QObject* sender, TCommState state) { VZSComm321StateChange(sender, state); });
  VZelTopDistributor1 = std::make_unique<VZelTopDistributor>(this);
  VZelTopDistributor1->setObjectName("VZelTopDistributor1");
  VZelTopDistributor1->SetComHandler(VZSComm321.get());

  Timer1 = new QTimer(this);
  Timer1->setInterval(10);
  connect(Timer1, &QTimer::timeout, this, [this] {
    try {
      VZelTopDistributor1->TimerTick();
      MainTick();
    } catch (const std::exception& e) {
      qWarning("tick: %s", e.what());
    }
  });

  VZelTerminal1 = new VZelTerminal(this, "VZelTerminal1");
  VZelTerminal1->SetCaption("Terminal");
  VZelTerminal1->OnTermSendData.Set(this, [this](VZelTerminal*, const std::string& data, bool) {
    if (Controller) Controller->SendTerminalText(data);
  });

  FormOptions = std::make_unique<TFormOptions>(*VZelLanguage1, *VZelTerminal1);
  LanguageForms->SetLangCombo(FormOptions->ComboLanguage);
  FormAbout = std::make_unique<TFormAbout>(*VZelAppInfo1, *VZelLanguage1);
  ModelServices services;
  services.mainWindow = this;
  services.options = FormOptions.get();
  SetModelServices(services);
  BuildControls();
  FormMsgBox = std::make_unique<TFormMsgBox>();
  FormProgress = std::make_unique<TFormProgress>(this);
  FormProgress->OnCancel.Set(this, [this] { BtnPrerusitClick(); });

  VZelLanguage1->OnChangeLanguage.Set(this, [this] { ApplyCaptions(); });
  VZelLanguage1->Start();
  ApplyCaptions();
  SetSaved(true);
  VZelAppInfo1->OnOwnerFirstShow.Set(this, [this](VZelAppInfo*) {
    loadPCcfg1();
    SetSaved(true);
  });
  VZelAppInfo1->OnApplRunning.Set(this, [this](VZelAppInfo*) { StartRunning(); });
  VZelAppInfo1->Loaded();
}

TFormMain::~TFormMain()
{
  Timer1->stop();
  if (Controller) {
    Controller->FreeModules();
    Controller.reset();
  }
  VZelTopDistributor1->DeleteChannel(NilChannelKey);
  VZelTopDistributor1->SetComHandler(nullptr);
  VZSComm321->Close();
  ModelServices none;
  if (GetModelServices().mainWindow == this) SetModelServices(none);
}

void TFormMain::BuildControls()
{
  setFixedSize(632, 418);
  MainMenu = new QMenuBar(this);
  MainMenu->setObjectName("MainMenu");
  MainMenu->setGeometry(0, 0, 632, 22);
  QMenu* file = MainMenu->addMenu(QString());
  Caption("MenuFile", "&Soubor", [file](const QString& t) { file->setTitle(t); });
  file->setObjectName("MenuFile");
  auto item = [this](QMenu* menu, const char* name, const char* key, const char* def, auto handler) {
    QAction* a = menu->addAction(QString());
    Caption(key, def, [a](const QString& t) { a->setText(t); });
    a->setObjectName(name);
    connect(a, &QAction::triggered, this, handler);
    return a;
  };
  item(file, "MenuFileLoadDevCfg", "MenuFileLoadDevCfg", "Načíst konfiguraci ze souboru...", [this] { MenuFileLoadDevCfgClick(); });
  item(file, "MenuFileSaveDevCfg", "MenuFileSaveDevCfg", "Uložit konfiguraci do souboru...", [this] { MenuFileSaveDevCfgClick(); });
  item(file, "MenuSaveReport", "MenuSaveReport", "Uložit protokol nastavení...", [this] { MenuSaveReportClick(); });
  MenuCreateNew = file->addMenu(QString());
  Caption("MenuCreateNew", "Vytvořit novou konfiguraci", [m = MenuCreateNew](const QString& t) { m->setTitle(t); });
  MenuCreateNew->setObjectName("MenuCreateNew");
  item(file, "MenuClearCurrent", "MenuClearCurrent", "Vymazat konfiguraci", [this] { MenuClearCurrentClick(); });
  file->addSeparator();
  item(file, "MenuFileExit", "MenuFileExit", "Konec", [this] { close(); });
  QAction* options = MainMenu->addAction(QString());
  options->setObjectName("ItemNastaveni");
  Caption("ItemNastaveni", "&Nastavení", [options](const QString& t) { options->setText(t); });
  connect(options, &QAction::triggered, this, [this] {
    FormOptions->show();
    FormOptions->raise();
  });
  QMenu* help = MainMenu->addMenu(QString());
  help->setObjectName("MenuHelp");
  Caption("MenuHelp", "Nápověda", [help](const QString& t) { help->setTitle(t); });
  item(help, "MenuAbout", "MenuAbout", "O programu...", [this] {
    FormAbout->setWindowModality(Qt::ApplicationModal);
    FormAbout->show();
  });

  auto button = [this](const char* name, const char* key, const char* def, QRect r, auto handler) {
    auto* b = new QPushButton(this);
    if (key) Caption(key, def, [b](const QString& t) { b->setText(t); });
    b->setObjectName(name);
    b->setGeometry(r);
    connect(b, &QPushButton::clicked, this, handler);
    return b;
  };
  ReadEEPROM = button("ReadEEPROM", "BtnRead", "Načíst", {8, 30, 90, 28}, [this] { ReadEEPROMClick(); });
  WriteEEPROM = button("WriteEEPROM", "BtnWrite", "Zapsat", {104, 30, 90, 28}, [this] { WriteEEPROMClick(); });
  ReadEEPROM->setEnabled(false);
  WriteEEPROM->setEnabled(false);
  BtnConnect = button("BtnConnect", nullptr, nullptr, {200, 30, 90, 28}, [this] { BtnConnectClick(); });
  BtnPrerusit = button("BtnPrerusit", "BtnPrerusit", "Přerušit", {296, 30, 80, 28}, [this] { BtnPrerusitClick(); });
  BtnPrerusit->hide();
  BtnDisCon = button("BtnDisCon", nullptr, nullptr, {296, 30, 80, 28}, [this] { BtnDisConClick(); });
  BtnDisCon->hide();
  BtnConnect->setText("Connect");

  auto* labComm = new QLabel(this);
  Caption("LabComm", "Port:", [labComm](const QString& t) { labComm->setText(t); });
  labComm->setObjectName("LabComm");
  labComm->setGeometry(384, 28, 40, 16);
  ComboComm = new QComboBox(this);
  ComboComm->setObjectName("ComboComm");
  ComboComm->setEditable(true);
  ComboComm->addItems({"COM1", "COM2", "COM3", "COM4"});
  ComboComm->setGeometry(384, 44, 130, 22);
  connect(ComboComm, &QComboBox::currentTextChanged, this, [this](const QString& t) { ComboCommChange(U(t)); });
  LabelComm = new QLabel(this);
  LabelComm->setObjectName("LabelComm");
  LabelComm->setGeometry(520, 44, 104, 22);

  auto* memory = new QGroupBox(this);
  Caption("GroupMemoryInfo", "Paměť", [memory](const QString& t) { memory->setTitle(t); });
  memory->setObjectName("GroupMemoryInfo");
  memory->setGeometry(8, 340, 300, 70);
  auto label = [](QWidget* parent, const char* name, QRect r) {
    auto* l = new QLabel(parent);
    l->setObjectName(name);
    l->setGeometry(r);
    return l;
  };
  LabelMemLenTotal = label(memory, "LabelMemLenTotal", {8, 18, 284, 15});
  LabelMemLenCfg = label(memory, "LabelMemLenCfg", {8, 34, 284, 15});
  LabelMemLenFree = label(memory, "LabelMemLenFree", {8, 50, 284, 15});
  auto* device = new QGroupBox(this);
  Caption("GroupDeviceInfo", "Zařízení", [device](const QString& t) { device->setTitle(t); });
  device->setObjectName("GroupDeviceInfo");
  device->setGeometry(316, 340, 308, 70);
  LabelID = label(device, "LabelID", {8, 18, 292, 15});
  LabelVersion = label(device, "LabelVersion", {8, 36, 292, 15});

  LabelMainMessage = new QLabel(this);
  LabelMainMessage->setObjectName("LabelMainMessage");
  LabelMainMessage->setGeometry(8, 72, 616, 260);
  LabelMainMessage->setAlignment(Qt::AlignCenter);
  LabelMainMessage->setWordWrap(true);
  QFont big = LabelMainMessage->font();
  big.setPixelSize(27);
  LabelMainMessage->setFont(big);
  Caption("StartHint", "Začněte volbou Soubor - Vytvořit novou konfiguraci, nebo připojte zařízení a stiskněte tlačítko Připojit",
          [l = LabelMainMessage](const QString& t) { l->setText(t); });
  LabelMainMessage->hide();
}

std::string TFormMain::Texts(const std::string& key, const char* defaultUtf8) { return VUniModule::Text(key, defaultUtf8); }

void TFormMain::Caption(const char* key, const char* defaultUtf8, std::function<void(const QString&)> set)
{
  Captions.push_back({key, defaultUtf8, std::move(set)});
}

void TFormMain::ApplyCaptions()
{
  for (const CaptionEntry& c : Captions) c.set(Q(Texts(c.key, c.defaultUtf8)));
  ApplyCaption();
  ShowChannelState();
  if (FormAbout) FormAbout->UpdateTexts();
  if (FormOptions) FormOptions->UpdateTexts();
}

void TFormMain::ErrorBox(const std::string& text)
{
  if (Unattended_) {
    // An unattended run never waits for a box; the text goes to the message window's queue.
    FormMsgBox->AddMessage(text, ApplicationName(), platform::MB_ICONERROR);
    return;
  }
  VZelAppInfo1->MessageBox(text, platform::MB_ICONERROR);
}

// --- language -----------------------------------------------------------------------------------

std::string TFormMain::GetText(const std::string& section, const std::string& key, const std::string& def)
{
  return VZelLanguage1->GetText(section, key, def);
}

std::string TFormMain::GetSuffixedText(const std::string& section, const std::string& key, const std::string& def)
{
  return VZelLanguage1->GetSuffixedText(section, key, def);
}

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

void TFormMain::SetSerialSignals()
{
  VZSComm32Signals& s = VZSComm321->GetSignals();
  s.SetCTSHandshake(false);
  s.SetDTRControl(VZelSignalControl_DTREnable);
  s.SetDTR(false);
  s.SetRTSControl(VZelSignalControl_RTSEnable);
  s.SetRTS(true);
}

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

void TFormMain::ApplyCaption()
{
  std::string caption = VZelLanguage1 ? VZelLanguage1->GetSuffixedText("FormMain", "FormMain", "KX Init") : "KX Init";
  if (!Saved) caption += " (" + Texts("ConfigurationChangedInCaption", "změněno") + ")";
  setWindowTitle(Q(caption));
}

void TFormMain::SetBrandVariant(int variant, const std::string& typeHex, bool remember)
{
  if (remember) BrandVariant = variant;
  else variant = BrandVariant;
  FormAbout->AboutVariant = variant;
  std::string suffix;
  if (variant == 1 || variant == 2) suffix = typeHex.empty() ? "BRV" : "BRV." + typeHex;
  else if (variant == 3) suffix = typeHex.empty() ? "PNX" : "PNX." + typeHex;
  else suffix = typeHex;
  if (suffix == VZelLanguage1->GetAllFormsSuffix()) return;
  VZelLanguage1->SetAllFormsSuffix(suffix);
  if (!remember) LanguageForms->TranslateAllForms(*VZelLanguage1);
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

int TFormMain::AppMessageBox(const std::string& text, int flags) { return VZelAppInfo1->MessageBox(text, uint32_t(flags)); }

bool TFormMain::ConfirmDiscard()
{
  if (Saved) return true;
  const std::string text = Texts("CfgChanged", "Konfigurace zařízení byla změněna. Chcete ji uložit do souboru") + "\n" +
                           Join(SaveDir, SaveName) + " ?";
  const int answer = VZelAppInfo1->MessageBox(text, platform::MB_YESNOCANCEL | platform::MB_ICONQUESTION);
  if (answer == platform::IDCANCEL) return false;
  if (answer == platform::IDYES) SaveConfigFile(Join(SaveDir, SaveName));
  else SetSaved(true);
  return true;
}

void TFormMain::AttachFrame(QObject* frame)
{
  if (AttachedFrame && AttachedFrame != frame) AttachedFrame->hide();
  auto* w = qobject_cast<QWidget*>(frame);
  AttachedFrame = w;
  if (!w) return;
  w->setParent(this);
  w->setGeometry(LabelMainMessage->geometry());
  w->show();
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
  return CommandLine.Value(prefixUpper, value);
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

std::string TFormMain::PhoneNumber()
{
  const TStation* station = FormOptions->FocusedStation();
  return station ? station->Phone : std::string();
}

std::string TFormMain::Password()
{
  const TStation* station = FormOptions->FocusedStation();
  return station ? station->Password : std::string();
}

bool TFormMain::EditPhoneNumber(std::string& number)
{
  bool ok = false;
  const QString text = QInputDialog::getText(this, Q(ApplicationName()), Q(Texts("EditPhoneNumber", "Telefonní číslo:")),
                                             QLineEdit::Normal, Q(PhoneNumber()), &ok);
  if (!ok) return false;
  number = U(text);
  FormOptions->SetFocusedPhone(number);
  return true;
}

bool TFormMain::EditPassword(std::string& password)
{
  bool ok = false;
  const QString text = QInputDialog::getText(this, Q(ApplicationName()), Q(Texts("EditPassword", "Heslo:")),
                                             QLineEdit::Password, QString(), &ok);
  if (!ok) return false;
  password = U(text);
  FormOptions->SetFocusedPassword(password);
  return true;
}

// --- files --------------------------------------------------------------------------------------

bool TFormMain::LoadConfigFile(const std::string& fileName, bool report)
{
  const TConfigFileKind kind = ConfigFileKindOf(fileName);
  if (kind == TConfigFileKind::Unknown) {
    ErrorBox(Texts("UnknownSuffix", "Neznámá přípona konfiguračního souboru ") + fileName);
    return false;
  }
  if (!Controller) return false;
  QFile file(Q(fileName));
  if (!file.exists()) {
    if (report) ErrorBox(Texts("CfgNotFound", "Nelze nalézt konfigurační soubor ") + fileName);
    return false;
  }
  bool ok = file.open(QIODevice::ReadOnly);
  if (ok) ok = kind == TConfigFileKind::Xml ? Controller->LoadXml(file) : Controller->LoadEep(file);
  if (!ok) {
    ErrorBox(Texts("CannotReadCfg", "Chyba při čtení souboru ") + fileName);
    return false;
  }
  if (kind == TConfigFileKind::Eep) SetSaved(true);
  return true;
}

bool TFormMain::EnsureDirectory(const std::string& path)
{
  const QString p = Q(path);
  if (p.isEmpty() || QFileInfo(p).isDir()) return true;
  // Level by level, so the box names the first level that cannot be made.
  const QStringList parts = QDir::cleanPath(QDir(p).absolutePath()).split('/');
  QString prefix;
  for (const QString& part : parts) {
    prefix += part + "/";
    if (part.isEmpty() || QFileInfo(prefix).isDir()) continue;
    if (!QDir().mkdir(prefix)) {
      ErrorBox(Texts("CannotCreateDir", "Nelze vytvořit adresář ") + U(prefix));
      return false;
    }
  }
  return true;
}

void TFormMain::SaveConfigFile(const std::string& fileName)
{
  const TConfigFileKind kind = ConfigFileKindOf(fileName);
  if (kind == TConfigFileKind::Unknown) {
    ErrorBox(Texts("UnknownSuffix", "Neznámá přípona konfiguračního souboru ") + fileName);
    return;
  }
  if (!EnsureDirectory(FolderOf(fileName)) || !Controller) return;
  bool ok = false;
  if (kind == TConfigFileKind::Xml) {
    ok = Controller->SaveXml(fileName);
  } else {
    QFile file(Q(fileName));
    ok = file.open(QIODevice::WriteOnly | QIODevice::Truncate) && Controller->SaveEep(file);
  }
  if (ok) SetSaved(true);
  else ErrorBox(Texts("CannotWriteEep", "Chyba při zápisu nastavení"));
}

void TFormMain::MenuFileLoadDevCfgClick()
{
  EnsureDirectory(SaveDir);
  platform::FileDialog dialog(platform::FileDialog::Kind::Open, this);
  dialog.setObjectName("OpenDialog1");
  dialog.Filter = "*.xml;*.eep|*.xml;*.eep|*.eep;*.xml|*.eep;*.xml";
  dialog.InitialDir = Q(SaveDir);
  dialog.FileName = Q(SaveName);
  if (!dialog.Execute(this)) return;
  const std::string chosen = U(dialog.FileName);
  if (LoadConfigFile(chosen, true)) {
    SaveDir = FolderOf(chosen);
    SaveName = NameOf(chosen);
  }
}

void TFormMain::MenuFileSaveDevCfgClick()
{
  EnsureDirectory(SaveDir);
  platform::FileDialog dialog(platform::FileDialog::Kind::Save, this);
  dialog.setObjectName("SaveDialog1");
  dialog.Filter = "*.xml|*.xml|*.eep|*.eep";
  dialog.InitialDir = Q(SaveDir);
  dialog.FileName = Q(SaveName);
  if (!dialog.Execute(this)) return;
  const std::string chosen = U(dialog.FileName);
  SaveDir = FolderOf(chosen);
  SaveName = NameOf(chosen);
  SaveConfigFile(chosen);
}

void TFormMain::MenuSaveReportClick()
{
  if (!Controller || !Controller->CurrentModule()) return;
  VPluggedMemoryMap* module = Controller->CurrentModule();
  platform::FileDialog dialog(platform::FileDialog::Kind::Save, this);
  dialog.setObjectName("SaveDialog2");
  dialog.Filter = "*.htm;*.html|*.htm;*.html";
  dialog.InitialDir = Q(ReportDir.empty() ? DefaultDir : ReportDir);
  dialog.FileName = Q(module->DefaultFileName() + ".html");
  if (!dialog.Execute(this)) return;
  const QString chosen = dialog.FileName;
  ReportDir = FolderOf(U(chosen));
  std::vector<std::string> lines;
  if (module->Report) {
    Controller->UpdateXml();
    module->Report->Generate(Controller->GetXml(), lines, *VZelLanguage1);
  } else {
    lines = {"<html><head><title>KX Init Settings Report</title></head>",
             "<body>Unsupported device, please contact <a href=\"mailto:info@zel.example\">ZEL s.r.o.</a></body></html>"};
  }
  QFile out(chosen);
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
    ErrorBox(Texts("CannotWriteEep", "Chyba při zápisu nastavení"));
    return;
  }
  for (const std::string& line : lines) out.write((line + "\r\n").c_str());
  out.close();
  // The desktop's default handler, never a shell.
  QDesktopServices::openUrl(QUrl::fromLocalFile(chosen));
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
  if (Controller) Controller->Write();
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

// --- start-up -----------------------------------------------------------------------------------

void TFormMain::CreateController()
{
  if (Controller) return;
  ControllerServices services;
  services.window = this;
  services.messages = FormMsgBox.get();
  services.progress = FormProgress.get();
  services.options = this;
  Controller = std::make_unique<TKXADCdect>(VZSComm321.get(), services, Classes);
  ModelServices model = GetModelServices();
  model.controller = Controller.get();
  SetModelServices(model);
  Controller->Start();
}

void TFormMain::loadPCcfg1()
{
  SetBrandVariant(0, "", true);
  LanguageForms->SelectStoredLanguage(*VZelAppInfo1);
  const std::string port = VZelAppInfo1->ReadString(kGeneral, "CommPort", "COM1");
  {
    const QSignalBlocker block(ComboComm);
    ComboComm->setCurrentText(Q(port));
  }
  VZSComm321->SetCommPort(port);
  CommPortChanged = false;
  CreateController();
}

void TFormMain::StartRunning()
{
  CreateController();
  FirstTime = VZelAppInfo1->ReadInteger(kOptions, "FirstTime", 1) != 0;
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  DefaultDir = documents.isEmpty()
                   ? U(QCoreApplication::applicationDirPath())
                   : Join(U(documents), VZelAppInfo1->ReadString(kGeneral, "DefaultSaveDir", "ZEL/KX Init/"));
  SaveDir = DefaultDir;
  SaveName = VZelAppInfo1->ReadString(kGeneral, "DefaultSaveFile", "KX Init.xml");
  const std::string writeFile = CommandLine.WriteFile();
  Unattended_ = CommandLine.Has("/WRITE=") || CommandLine.Has("/READ=");

  // Options and files.
  FormOptions->RGroupExpLevel->SetItemIndex(VZelAppInfo1->ReadInteger(kGeneral, "UserExpLevel", 0));
  FormOptions->RGroupTerminal->SetItemIndex(VZelAppInfo1->ReadInteger(kGeneral, "Terminal", 0));
  FormOptions->CheckCheckEEREAD->setChecked(VZelAppInfo1->ReadInteger(kProject, "ReadEEPtwice", 1) != 0);
  FormOptions->CheckWriteFull->setChecked(VZelAppInfo1->ReadInteger(kProject, "WriteFull", 0) != 0);
  FormOptions->CheckSpoilCRC->setChecked(false);
  ReportDir = VZelAppInfo1->ReadString(kProject, "DirectoryReport", DefaultDir);
  const std::string config = VZelAppInfo1->ReadString(kProject, "ConfigFile", Join(SaveDir, SaveName));
  SaveDir = FolderOf(config);
  SaveName = NameOf(config);
  FormOptions->DefaultPassword = VZelAppInfo1->ReadString(kOptions, "DefaultPassword", "9573");
  FormOptions->LoadStations(*VZelAppInfo1);
  bool loaded = !writeFile.empty() && LoadConfigFile(writeFile, true);
  if (!loaded)
    for (const std::string& f : CommandLine.Files()) loaded = LoadConfigFile(f, true) || loaded;
  if (!loaded && !LoadConfigFile(Join(SaveDir, SaveName), false) && Controller)
    Controller->NewIfSingleModule();

  Timer1->start();
  FormOptions->RGroupLevelsClick();
  Running = true;
  if (CloseRequested) {
    CloseRequested = false;
    close();
    return;
  }
  std::string port;
  for (const std::string& p : CommandLine.All())
    if (TCommandLine::SwitchOf(p) == "/PORT=") {
      port = p.substr(6);
      ComboComm->setCurrentText(Q(port));
      ComboCommChange(port);
    }
  for (const std::string& p : CommandLine.All()) {
    const std::string s = TCommandLine::SwitchOf(p);
    const bool connecting = Controller && Controller->GetMetaState() == StateConnecting_;
    if (s == "/WRITE=") {
      if (!connecting) WriteEEPROMClick();
      ExitCode = ExitInterrupted;
    } else if (s == "/READ=") {
      if (!connecting) BtnConnectClick();
      ExitCode = ExitInterrupted;
    } else if (s == "/WRITE2=") {
      if (!connecting) WriteEEPROMClick();
      ExitCode = ExitInterrupted;
    }
  }
  if (!AttachedFrame) LabelMainMessage->show();
}

void TFormMain::MainTick()
{
  if (FirstTime) {
    // A user's first run opens the options; beside the main window, so the tick goes on.
    FirstTime = false;
    if (!Unattended_) FormOptions->show();
  }
  if (InTick) return;
  InTick = true;
  try {
    if (Controller) Controller->Tick();
  } catch (const std::exception& e) {
    qWarning("main tick: %s", e.what());
  }
  InTick = false;
  if (CloseRequested) close();
}

void TFormMain::SaveOptions()
{
  if (Unattended_) return;
  if (CommPortChanged) VZelAppInfo1->WriteString(kGeneral, "CommPort", VZSComm321->CommPort());
  LanguageForms->StoreLanguage(*VZelAppInfo1);
  VZelAppInfo1->WriteInteger(kGeneral, "UserExpLevel", FormOptions->RGroupExpLevel->ItemIndex());
  VZelAppInfo1->WriteInteger(kGeneral, "Terminal", FormOptions->RGroupTerminal->ItemIndex());
  VZelAppInfo1->WriteInteger(kProject, "ReadEEPtwice", FormOptions->CheckCheckEEREAD->isChecked());
  VZelAppInfo1->WriteInteger(kProject, "WriteFull", FormOptions->CheckWriteFull->isChecked());
  VZelAppInfo1->WriteInteger(kProject, "WriteBadCRC", FormOptions->CheckSpoilCRC->isChecked());
  VZelAppInfo1->WriteString(kProject, "DirectoryReport", ReportDir);
  VZelAppInfo1->WriteString(kProject, "ConfigFile", Join(SaveDir, SaveName));
  FormOptions->SaveStations(*VZelAppInfo1);
}

void TFormMain::closeEvent(QCloseEvent* e)
{
  if (Closed) return e->accept();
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
      SaveOptions();
    } catch (const std::exception&) {
      ErrorBox(Texts("CannotWriteCfg", "Nelze zapsat konfiguraci programu"));
      try {
        SaveOptions();
      } catch (const std::exception&) {
        // Reported once; the program still closes.
      }
    }
    CloseRequested = true;
    if (Controller) Controller->Shutdown();
    VZelAppInfo1->WriteInteger(kOptions, "FirstTime", 0);
    return;
  }
  if (Controller && !Controller->Shutdown()) return;
  if (VZSComm321->IsOpen()) {
    VZSComm321->Close();
    return;
  }
  Timer1->stop();
  Closed = true;
  FormMsgBox->hide();
  FormProgress->hide();
  FormOptions->hide();
  FormAbout->hide();
  e->accept();
}
