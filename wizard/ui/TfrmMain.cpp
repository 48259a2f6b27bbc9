/*
 * Runs a setup wizard in one window: it collects a device, a language, a phone number, a name, an
 * access code and an output path, then writes an XML configuration from a template and can start
 * the configuration tool on it. The constructor builds the pages, connects their events and loads
 * the starting values. The device id picks the texts, the proposed file name and the template, so
 * a new choice of device reaches all three. Leaving a page refreshes what later pages show. Finish
 * builds and saves the file before anything is started, and CloseLock keeps the window open when
 * that fails.
 */
#include "wizard/ui/TfrmMain.h"

#include "foundation/Utf8Text.h"
#include "foundation/ZelFormat.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/VZelLanguageForms.h"
#include "foundation/ui/ZelFormUtils.h"
#include "platform/DebugNote.h"
#include "platform/FilePath.h"
#include "platform/MessageBox.h"
#include "platform/QuotedCharacters.h"
#include "platform/SaveFile.h"
#include "platform/UiText.h"
#include "platform/ui/FileDialog.h"
#include "platform/ui/Wizard.h"
#include "wizard/WizardDevices.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QVBoxLayout>

namespace {

// The name field starts with this text and ConfirmEscape compares the field against it, so both
// must keep using this one constant. Otherwise an untouched field would count as typed input.
const char* const kSampleUserName = "Jan Novák";

QLabel* NewLabel(QWidget* parent, const char* name, const char* textUtf8, bool wrap = true)
{
  auto* label = new QLabel(QString::fromUtf8(textUtf8), parent);
  label->setObjectName(name);
  label->setWordWrap(wrap);
  return label;
}

// Makes a label with NewLabel and scales its own font, so the title follows the user's font size:
// a 10 point font gives a 13 point title.
QLabel* NewTitle(QWidget* parent, const char* name, const char* textUtf8)
{
  QLabel* label = NewLabel(parent, name, textUtf8);
  QFont font = label->font();
  font.setBold(true);
  font.setPointSizeF(font.pointSizeF() * 1.3);
  label->setFont(font);
  return label;
}

QLineEdit* NewEdit(QWidget* parent, const char* name, const QString& text)
{
  auto* edit = new QLineEdit(text, parent);
  edit->setObjectName(name);
  return edit;
}

// Giving the layout the page body as its parent also installs it there, so call this once for a
// page and add the widgets to the returned column.
QVBoxLayout* BodyColumn(platform::TbsWizardPage* page)
{
  auto* column = new QVBoxLayout(page->Body());
  column->setContentsMargins(20, 16, 20, 12);
  return column;
}

} // namespace

// The order matters. LanguageForms is built on VZelLanguage1, and SetLangCombo needs the combo box
// that BuildPages creates. The event handlers are set before Loaded and Start. FormCreate comes
// last because it uses the pages, the language and the settings together. The starter is kept by
// reference and must outlive the window.
TfrmMain::TfrmMain(const std::vector<std::string>& params, wizard::IProgramStarter& starter, QWidget* parent)
    : platform::Form(parent), Starter(starter)
{
  setObjectName("frmMain");
  setWindowTitle(QString::fromUtf8("KXA7 - První konfigurace"));
  resize(600, 420);
  VZelLanguage1 = std::make_unique<VZelLanguage>(this);
  VZelLanguage1->setObjectName("VZelLanguage1");
  VZelLanguage1->DefaultSection = "Texts";
  LanguageForms = std::make_unique<VZelLanguageForms>(*VZelLanguage1, this);
  VZelAppInfo1 = new VZelAppInfo(this);
  VZelAppInfo1->setObjectName("VZelAppInfo1");
  // The configuration tool's settings: its language is the wizard's.
  VZelAppInfo1->SetAppName("KX Init");
  VZelAppInfo1->SetRegistryPath("Software\\ZEL s.r.o.\\");
  // BtnSaveConfigClick calls this function without knowing what is behind it. A replacement must
  // return false when nothing was chosen and put the chosen path into its argument otherwise.
  PickOutputFile = [this](QString& path) { return DefaultPickOutputFile(path); };
  BuildPages();
  LanguageForms->SetLangCombo(ComboLanguage);
  // A language change asks for the Next caption in the new language whatever the page, which fits
  // because ComboLanguage sits on the welcome page.
  VZelLanguage1->OnChangeLanguage.Set(this, [this] { UpdateNextCaption(true); });
  VZelAppInfo1->OnOwnerFirstShow.Set(this, [this](VZelAppInfo*) { VZelAppInfo1OwnerFirstShow(); });
  VZelAppInfo1->Loaded();
  VZelLanguage1->Start();
  FormCreate(params);
}

TfrmMain::~TfrmMain()
{
  // The handler is taken off first, so nothing done while the language objects go away can call
  // back into this half-destroyed window. LanguageForms then goes before VZelLanguage1, which it
  // was built on.
  VZelLanguage1->OnChangeLanguage.ClearIfSetBy(this);
  LanguageForms.reset();
}

// Creates the pages with their default texts and connects the events. It sets no device, language
// or access code: FormCreate does that once all the widgets exist.
void TfrmMain::BuildPages()
{
  bsWizard1 = new platform::TbsWizard(this);
  bsWizard1->setObjectName("bsWizard1");
  auto* whole = new QVBoxLayout(this);
  whole->setContentsMargins(0, 0, 0, 0);
  whole->addWidget(bsWizard1);
  bsWizard1->BackButton()->setText(QString::fromUtf8("< &Zpět"));
  bsWizard1->CancelButton()->setText(QString::fromUtf8("Z&rušit"));

  wpWelcome = new platform::TbsWizardPage(platform::WizardPageKind::Welcome);
  wpWelcome->setObjectName("wpWelcome");
  {
    QVBoxLayout* c = BodyColumn(wpWelcome);
    c->addWidget(NewTitle(wpWelcome->Body(), "lblWelcomeTitle", "Vítejte v průvodci první konfigurací"));
    c->addWidget(NewLabel(wpWelcome->Body(), "lblWelcomeText",
                          "Průvodce připraví první konfiguraci vašeho zařízení: zeptá se na telefonní číslo, "
                          "jméno a přístupový kód, uloží konfiguraci do souboru a otevře ji v konfiguračním "
                          "nástroji KX Init."));
    c->addSpacing(12);
    c->addWidget(NewLabel(wpWelcome->Body(), "lblLanguage", "Jazyk:"));
    ComboLanguage = new QComboBox(wpWelcome->Body());
    ComboLanguage->setObjectName("ComboLanguage");
    c->addWidget(ComboLanguage);
    c->addWidget(NewLabel(wpWelcome->Body(), "lblDevice", "Vyberte typ zařízení:"));
    ComboDevice = new QComboBox(wpWelcome->Body());
    ComboDevice->setObjectName("ComboDevice");
    // The entries are added in table order, so a combo box index is also the list index that
    // DeviceListIndex and DeviceIdOfListIndex work with. Sorting the box or adding an entry here
    // alone would select the wrong device.
    for (const wizard::WizardDevice& d : wizard::Devices()) ComboDevice->addItem(QString::fromUtf8(d.listEntry));
    c->addWidget(ComboDevice);
    c->addStretch(1);
  }

  wpStep1User = new platform::TbsWizardPage(platform::WizardPageKind::Interior);
  wpStep1User->setObjectName("wpStep1User");
  {
    QVBoxLayout* c = BodyColumn(wpStep1User);
    QWidget* b = wpStep1User->Body();
    c->addWidget(NewTitle(b, "lblUserTitle", "Uživatel zařízení"));
    c->addWidget(NewLabel(b, "lblUserText",
                          "Zadejte telefonní číslo, ze kterého budete zařízení ovládat a na které bude posílat "
                          "zprávy, své jméno a přístupový kód."));
    auto* grid = new QGridLayout;
    edtPhoneNumber = NewEdit(b, "edtPhoneNumber", QString());
    edtUserName = NewEdit(b, "edtUserName", QString::fromUtf8(kSampleUserName));
    edtACode = NewEdit(b, "edtACode", QString());
    // The captions in the grid do not wrap, unlike the paragraphs around them, so each stays on
    // one line beside its field.
    grid->addWidget(NewLabel(b, "lblPhoneNumber", "Telefonní číslo:", false), 0, 0);
    grid->addWidget(edtPhoneNumber, 0, 1);
    grid->addWidget(NewLabel(b, "lblUserName", "Jméno:", false), 1, 0);
    grid->addWidget(edtUserName, 1, 1);
    grid->addWidget(NewLabel(b, "lblACode", "Přístupový kód:", false), 2, 0);
    grid->addWidget(edtACode, 2, 1);
    c->addLayout(grid);
    c->addWidget(NewLabel(b, "lblACodeText",
                          "Přístupový kód uvádíte na začátku každé zprávy, kterou zařízení ovládáte; "
                          "má 1 až 20 číslic."));
    c->addStretch(1);
  }
  wpStep1User->OnValidate.Set(this, [this](bool& accept, std::string& error) { wpStep1UserValidate(accept, error); });

  wpStep2DIn = new platform::TbsWizardPage(platform::WizardPageKind::Interior);
  wpStep2DIn->setObjectName("wpStep2DIn");
  // The page starts hidden, but BuildConfiguration still reads its check boxes. Their initial
  // state is therefore real input to the file: with nothing changed, input 1 is on and inputs 2 to
  // 8 are off.
  wpStep2DIn->PageVisible = false;
  {
    QVBoxLayout* c = BodyColumn(wpStep2DIn);
    c->addWidget(NewTitle(wpStep2DIn->Body(), "lblDInTitle", "Hlášení vstupů"));
    for (int i = 0; i < 8; ++i) {
      chkDIn[i] = new QCheckBox(QString::fromUtf8("Vstup %1").arg(i + 1), wpStep2DIn->Body());
      chkDIn[i]->setObjectName(QString("chkDIn%1").arg(i + 1));
      chkDIn[i]->setChecked(i == 0);
      c->addWidget(chkDIn[i]);
    }
    c->addStretch(1);
  }

  wpStep3DOut = new platform::TbsWizardPage(platform::WizardPageKind::Interior);
  wpStep3DOut->setObjectName("wpStep3DOut");
  wpStep3DOut->PageVisible = false;
  {
    QVBoxLayout* c = BodyColumn(wpStep3DOut);
    QWidget* b = wpStep3DOut->Body();
    c->addWidget(NewTitle(b, "lblDOutTitle", "Ovládání výstupů"));
    c->addWidget(NewLabel(b, "lblDOutText", "Výstupy zařízení ovládáte zprávami SMS, například:"));
    // The example labels start empty because their texts contain the code and the phone number.
    // bsWizard1Changing fills them, together with lblExample4 on the last page, when the user
    // leaves wpStep1User.
    lblExample1 = NewLabel(b, "lblExample1", "");
    lblExample2 = NewLabel(b, "lblExample2", "");
    lblExample3 = NewLabel(b, "lblExample3", "");
    for (QLabel* l : {lblExample1, lblExample2, lblExample3}) c->addWidget(l);
    c->addStretch(1);
  }

  wpSaveTo = new platform::TbsWizardPage(platform::WizardPageKind::Interior);
  wpSaveTo->setObjectName("wpSaveTo");
  {
    QVBoxLayout* c = BodyColumn(wpSaveTo);
    QWidget* b = wpSaveTo->Body();
    c->addWidget(NewTitle(b, "lblSaveToTitle", "Uložení konfigurace"));
    c->addWidget(NewLabel(b, "lblSaveToText", "Konfigurace se uloží do tohoto souboru:"));
    edtSaveTo = NewEdit(b, "edtSaveTo", QString());
    BtnSaveConfig = new QPushButton(QString::fromUtf8("Procházet"), b);
    BtnSaveConfig->setObjectName("BtnSaveConfig");
    BtnSaveConfig->setAutoDefault(true);
    auto* row = new QHBoxLayout;
    row->addWidget(edtSaveTo, 1);
    row->addWidget(BtnSaveConfig);
    c->addLayout(row);
    c->addStretch(1);
    connect(BtnSaveConfig, &QPushButton::clicked, this, [this] { BtnSaveConfigClick(); });
  }

  wpFinish = new platform::TbsWizardPage(platform::WizardPageKind::Completion);
  wpFinish->setObjectName("wpFinish");
  {
    QVBoxLayout* c = BodyColumn(wpFinish);
    QWidget* b = wpFinish->Body();
    c->addWidget(NewTitle(b, "lblFinishTitle", "Dokončení první konfigurace"));
    c->addWidget(NewLabel(b, "lblFinishText",
                          "Konfigurace je připravena. Tlačítkem Konec ji uložíte; konfigurační nástroj KX Init "
                          "ji pak otevře a může ji hned zapsat do zařízení."));
    lblExample4 = NewLabel(b, "lblExample4", "");
    c->addWidget(lblExample4);
    c->addStretch(1);
    CheckBox11 = new QCheckBox(QString::fromUtf8("Spustit konfigurační nástroj KX Init."), b);
    CheckBox11->setObjectName("CheckBox11");
    CheckBox11->setChecked(true);
    c->addWidget(CheckBox11);
  }

  // The pages are added in the order in which the wizard goes through them.
  for (platform::TbsWizardPage* p : {wpWelcome, wpStep1User, wpStep2DIn, wpStep3DOut, wpSaveTo, wpFinish})
    bsWizard1->AddPage(p);
  bsWizard1->OnChanging.Set(this, [this](platform::TbsWizardPage* from, platform::TbsWizardPage* to, bool& allow) {
    bsWizard1Changing(from, to, allow);
  });
  bsWizard1->OnChange.Set(this, [this] { bsWizard1Change(); });
  bsWizard1->OnFinish.Set(this, [this] { bsWizard1Finish(); });
  // Cancelling releases the lock that a failed Finish may have set; otherwise closeEvent would
  // refuse to close. The flag passed in is left alone, so this handler does not veto the cancel.
  bsWizard1->OnCanceling.Set(this, [this](bool&) { CloseLock = false; });
  bsWizard1->OnEscape.Set(this, [this](bool& allow) { allow = ConfirmEscape(); });
  bsWizard1->OnCancel.Set(this, [this] { bsWizard1Cancel(); });
  // The activated signal comes only from a choice by the user, not from setCurrentIndex.
  // FormCreate can therefore preselect the device without running ComboDeviceChange.
  connect(ComboDevice, &QComboBox::activated, this, [this](int index) { ComboDeviceChange(index); });
}

// Sets the starting state from the command line and the stored settings. The device is settled
// first because the language suffix and the selected list entry depend on it, and the suffix is
// set before the stored language is selected.
void TfrmMain::FormCreate(const std::vector<std::string>& params)
{
  FitFormToWorkArea(this);
  bsWizard1->SetActivePage(wpWelcome);
  const wizard::CommandLineDevice device = wizard::DeviceFromCommandLine(params);
  DeviceId = device.deviceId;
  NoDeviceGiven = device.noDeviceGiven;
  VZelLanguage1->SetAllFormsSuffix(DeviceId);
  LanguageForms->SelectStoredLanguage(*VZelAppInfo1);
  ComboDevice->setCurrentIndex(wizard::DeviceListIndex(DeviceId));
  // A stored code is used only when it is 1 to 20 digits: "1234" is taken as it is, while "12a4"
  // or an empty value gives "9573".
  edtACode->setText(QString::fromStdString(
      wizard::FirstUserCodeOf(VZelAppInfo1->ReadMachineOrUserString("Options\\Project", "FirstUserCode",
                                                                     wizard::kDefaultFirstUserCode))));
  // Read back from the field rather than from the setting, so ConfirmEscape later compares the
  // field with exactly what it showed at the start.
  PresetCode = edtACode->text();
  UpdateNextCaption(true);
}

// The result is in the language's 8-bit code page, not in UTF-8, so it must go through UiToQString
// before a widget shows it. For the same reason user input that is merged into such a text is
// converted with QStringToUi first.
std::string TfrmMain::Text(const std::string& section, const std::string& key, const char* defaultUtf8)
{
  return VZelLanguage1->GetText(section, key, VZelLanguage::WideToStr(Utf8ToWide(defaultUtf8), -1));
}

QString TfrmMain::QText(const std::string& section, const std::string& key, const char* defaultUtf8)
{
  return platform::UiToQString(Text(section, key, defaultUtf8));
}

// The missing device is found during construction, but the warning waits until the window is first
// shown. DeviceId holds the default device by then, so the text is looked up in the section
// "Texts.B5_12_F0_A".
void TfrmMain::VZelAppInfo1OwnerFirstShow()
{
  if (!NoDeviceGiven) return;
  VZelAppInfo1->MessageBoxCaption(
      Text("Texts", "CaptionNoDevSpecified", "Chyba"),
      Text("Texts." + DeviceId, "NoDevSpecified",
           "Nebylo zadáno zařízení. Spusťte průvodce s parametrem /DEV= a modelem zařízení (například /DEV=KXA7); "
           "nyní se nabízí KX9-A."),
      platform::MB_OK | platform::MB_ICONWARNING);
}

// The suffix must change before the forms are translated again, or they would keep the texts of
// the previous device. An index outside the table gives kOutsideListDeviceId, so DeviceId is never
// left empty here.
void TfrmMain::ComboDeviceChange(int index)
{
  DeviceId = wizard::DeviceIdOfListIndex(index);
  VZelLanguage1->SetAllFormsSuffix(DeviceId);
  LanguageForms->TranslateAllForms(*VZelLanguage1);
  UpdateNextCaption(true);
}

// With force the caption is Next on whatever page is active. Without it the active page decides,
// and wpFinish alone gets the Finish caption.
void TfrmMain::UpdateNextCaption(bool force)
{
  if (force || bsWizard1->ActivePage() != wpFinish) bsWizard1->SetNextCaption(QText("Texts", "WizardNext", "&Další >"));
  else bsWizard1->SetNextCaption(QText("Texts", "WizardFinish", "&Konec"));
}

// Joins the documents folder, a fixed subfolder and a file name that depends on device and
// language, for example "/home/u/Documents" and "ZEL/KX Init/kxa7_moje_konfigurace.xml". An empty
// result means that the system reports no documents folder. Only the text is built; no folder is
// created here.
QString TfrmMain::DefaultOutputPath()
{
  const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
  if (documents.isEmpty()) return {};
  return QDir(documents).filePath("ZEL/KX Init/" +
                                  platform::UiToQString(Text("Texts." + DeviceId, "DefaultCfg", "kxa7_moje_konfigurace.xml")));
}

void TfrmMain::bsWizard1Changing(platform::TbsWizardPage* from, platform::TbsWizardPage*, bool& allow)
{
  // The examples are filled again each time this page is left, so they follow later edits. Index 0
  // to 3 gives the keys LNG_EXAMPLE1 to LNG_EXAMPLE4. In each text "%ACODE%" becomes the trimmed
  // code, so " 9573 " appears as "9573".
  if (from == wpStep1User) {
    QLabel* const examples[] = {lblExample1, lblExample2, lblExample3, lblExample4};
    for (int i = 0; i < 4; ++i)
      examples[i]->setText(platform::UiToQString(wizard::FillExamplePlaceholders(
          Text("Texts", "LNG_EXAMPLE" + std::to_string(i + 1), ""), platform::QStringToUi(edtACode->text()),
          platform::QStringToUi(edtPhoneNumber->text()))));
  }
  // The proposal follows the device and the language until the user picks or types a path of his own.
  if (from == wpWelcome && !OutputChosen && (edtSaveTo->text().isEmpty() || edtSaveTo->text() == ProposedPath)) {
    // ProposedPath must hold exactly the text put into the field, native separators included. If
    // it kept "C:/a.xml" while the field showed "C:\a.xml", the comparison above would take the
    // proposal for a typed path and stop updating it.
    const QString path = DefaultOutputPath();
    // Without a documents folder the path stays as it was and the user is told why.
    if (path.isEmpty())
      VZelAppInfo1->MessageBox(Text("Texts", "NoDocumentsFolder", "Nepodařilo se zjistit složku Dokumenty."),
                               platform::MB_OK | platform::MB_ICONERROR);
    else edtSaveTo->setText(ProposedPath = QDir::toNativeSeparators(path));
  }
  // This handler only prepares later pages and blocks no change; bad answers are stopped by
  // wpStep1UserValidate.
  allow = true;
}

// Runs with the new page already active, so the focus and the caption are chosen for the page the
// user has arrived at.
void TfrmMain::bsWizard1Change()
{
  if (bsWizard1->ActivePage() == wpStep1User) edtPhoneNumber->setFocus();
  UpdateNextCaption(false);
}

// Checks the phone number, the name and the code in that order and stops at the first failure,
// with the focus in the field at fault. When all pass, accept is left as the caller set it.
void TfrmMain::wpStep1UserValidate(bool& accept, std::string& error)
{
  // The phone checks take UTF-8, hence toStdString here, while the code check below takes the text
  // from QStringToUi. An empty field is refused too, since a number needs at least one digit.
  if (const std::string phone = edtPhoneNumber->text().toStdString(); !wizard::PhoneNumberAccepted(phone)) {
    accept = false;
    // The message goes from general to specific, and each later one replaces the one before: first
    // the general rule, then a known reason with a non-empty key, and last the refused characters
    // if there are any.
    error = Text("Texts", "LNG_PHONE_NUMBER_ERROR",
                 "Telefonní číslo smí mít nejvýš 20 číslic, na začátku + nebo 00; mezery, pomlčky, tečky, lomítka a "
                 "závorky se vynechají.");
    // Why it is no number to call, in the words the configuration tool uses.
    if (const PhoneFaultReason why = PhoneFaultReasonOf(wizard::PhoneNumberFault(phone)); *why.key)
      error = FormatArgs(Text("Texts", "LNG_PHONE_NUMBER_FAULT_ERROR", "Telefonní číslo nelze převzít: %1."),
                         {Text("Texts", why.key, why.textUtf8)});
    // The characters at fault are named, as the configuration tool names those a dial refuses.
    if (const std::string refused = wizard::PhoneNumberRefusedCharacters(phone); !refused.empty()) {
      const std::string quoted = platform::QuotedCharacters(QString::fromStdString(refused).toStdU16String());
      error = FormatArgs(Text("Texts", "LNG_PHONE_NUMBER_CHARS_ERROR",
                              "Telefonní číslo obsahuje znaky, které zařízení neuloží: %1. Smí mít nejvýš 20 číslic, "
                              "na začátku + nebo 00; mezery, pomlčky, tečky, lomítka a závorky se vynechají."),
                         {quoted});
    }
    edtPhoneNumber->setFocus();
    return;
  }
  // The device would get another letter than the user wrote: the user picks the letter.
  if (const std::u16string lacking = wizard::LettersTheDeviceLacks(edtUserName->text().toStdU16String());
      !lacking.empty()) {
    accept = false;
    error = FormatArgs(Text("Texts", "LNG_NAME_LETTER_ERROR",
                            "Zařízení neumí ve jménu uchovat tyto znaky: %1. Napište místo nich jiné, "
                            "například písmena bez znamének."),
                       {platform::WideToUi(lacking)});
    edtUserName->setFocus();
    return;
  }
  // The check trims the code and so does BuildConfiguration, so " 12 " passes here and is saved as
  // "12".
  if (!wizard::AccessCodeAccepted(platform::QStringToUi(edtACode->text()))) {
    accept = false;
    error = Text("Texts", "LNG_ACODE_ERROR", "");
    edtACode->setFocus();
  }
}

// The path is both the dialog's starting value and its result. It is written only after the dialog
// was accepted, so a cancelled dialog leaves the caller's value unchanged.
bool TfrmMain::DefaultPickOutputFile(QString& path)
{
  platform::FileDialog dialog(platform::FileDialog::Kind::Save, this);
  dialog.setObjectName("SaveDialog1");
  dialog.DefaultExt = "xml";
  dialog.Title = QText("frmMain", "SaveDialog1", "Kam uložit výsledek ...");
  dialog.Filter = QText("frmMain", "SaveDialog1Filter", "Konfigurační soubor (*.xml)|*.xml");
  dialog.FileName = path;
  if (!dialog.Execute(this)) return false;
  path = dialog.FileName;
  return true;
}

void TfrmMain::BtnSaveConfigClick()
{
  QString path = edtSaveTo->text();
  if (!PickOutputFile(path)) return;
  // From here on OutputChosen stops bsWizard1Changing from replacing the path. ConfirmedPath
  // covers exactly this text: if the user edits the field afterwards, the two differ and
  // BuildConfiguration asks about an existing file again.
  edtSaveTo->setText(path);
  OutputChosen = true;
  // The save dialog has asked about replacing it already.
  ConfirmedPath = path;
}

// Loads the template, fills it in memory, checks the target and only then writes. It returns false
// as soon as the user gives up or the target is a folder. The document is local, so another Finish
// starts from a fresh template with the current answers.
bool TfrmMain::BuildConfiguration()
{
  // The language picks the template as well as the texts: Czech, id 1029, has its own, and every
  // other language shares the "ENU_" one.
  const std::string resource = wizard::TemplateResourceName(VZelLanguage1->GetLanguageId(), DeviceId);
  std::unique_ptr<VZelXmlNode> doc;
  for (;;) {
    std::string error;
    doc = wizard::LoadTemplate(resource, error);
    if (doc) break;
    if (platform::MessageBox(FormatArgs(Text("Texts", "CannotOpenTemplate",
                                             "Nepodařilo se otevřít vzorový soubor %1, opakovat?"),
                                        {resource}),
                             Text("Texts", "Error", "Chyba"), platform::MB_YESNO | platform::MB_ICONERROR) !=
        platform::IDYES)
      return false;
  }
  wizard::Answers answers;
  // What was checked is what is saved: the number and the code without the blanks around them.
  answers.phone = edtPhoneNumber->text().trimmed();
  answers.name = edtUserName->text();
  answers.code = edtACode->text().trimmed();
  // Array index 0 stands for the box labelled input 1.
  for (int i = 0; i < 8; ++i) answers.inputs[size_t(i)] = chkDIn[i]->isChecked();
  // The texts the configuration tool sets by its language go into the file in this language, so the
  // tool finds nothing to change on the hand-over.
  for (const wizard::LanguagePlace& p : wizard::LanguagePlaces(resource))
    answers.languageTexts.emplace_back(p.place, QText(p.section, p.key, p.czech.c_str()));
  wizard::FillConfiguration(*doc, answers);
  // Two forms of the same field: path is for the file access, and shown is in the encoding of the
  // message texts.
  const std::string path = platform::PathFromQString(edtSaveTo->text());
  const std::string shown = platform::QStringToUi(edtSaveTo->text());
  // A folder is no file to replace: refused before any question about replacing it.
  if (QFileInfo(edtSaveTo->text()).isDir()) {
    const platform::SaveFaultText why = platform::TextOf(platform::SaveFault::IsFolder);
    platform::MessageBox(FormatArgs(Text("Texts", "CannotUseOutput", "Do %1 nelze uložit: %2."),
                                    {shown, Text("Texts", why.key, why.czech)}),
                         Text("Texts", "Error", "Chyba"), platform::MB_OK | platform::MB_ICONERROR);
    return false;
  }
  // The question comes only for a file that exists and was not confirmed in the save dialog. A
  // path typed by hand is therefore asked about here, while one picked with the button is not
  // asked about twice.
  if (QFileInfo::exists(edtSaveTo->text()) && edtSaveTo->text() != ConfirmedPath &&
      platform::MessageBox(FormatArgs(Text("Texts", "ReplaceOutput", "Soubor %1 už existuje. Chcete ho nahradit?"),
                                      {shown}),
                           Text("Texts", "ReplaceOutputTitle", "Soubor existuje"),
                           // Enter keeps the file: replacing it takes a choice.
                           platform::MB_YESNO | platform::MB_ICONWARNING | platform::MB_DEFBUTTON2) != platform::IDYES)
    return false;
  std::string reason;
  platform::SaveFault fault = platform::SaveFault::Other;
  // Each Yes tries the same document and path again without repeating the replace question. The
  // technical reason goes to the debug note, and the user sees translated words chosen by the
  // fault.
  while (!doc->SaveToFile(path, &reason, &fault)) {
    DebugNote("wizard save: " + reason);
    const std::string why = platform::SaveFaultWords(fault, [this](const char* key, const char* czech) { return Text("Texts", key, czech); });
    if (platform::MessageBox(
            FormatArgs(Text("Texts", "CannotWriteOutput", "Soubor %1 se nepodařilo uložit: %2. Opakovat?"), {shown, why}),
            Text("Texts", "Error", "Chyba"), platform::MB_YESNO | platform::MB_ICONERROR) != platform::IDYES)
      return false;
  }
  return true;
}

// The file is saved before the tool is started, because the tool receives its path as an argument.
void TfrmMain::bsWizard1Finish()
{
  if (!BuildConfiguration()) {
    // The lock makes closeEvent ignore a close after the failure, so the window stays and the user
    // can correct the path or try again.
    CloseLock = true;
    return;
  }
  if (CheckBox11->isChecked()) {
    // The answer only decides what ToolArguments asks of the tool. On No the tool is still
    // started, without the request to write to the device.
    const bool writeAtOnce =
        VZelAppInfo1->MessageBoxCaption(
            Text("Texts", "ReallyWriteTitle", "Are you sure?"),
            Text("Texts", "ReallyWriteText", "The sample configuration will be saved into the device."),
            // Return keeps the device as it is: writing the sample into it takes a choice.
            platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) == platform::IDYES;
    const QString program = wizard::ToolProgramPath();
    // A failed start is reported but does not undo Finish: the configuration is already on disk,
    // the message says where, and the window closes as usual.
    if (!Starter.Start(program, wizard::ToolArguments(edtSaveTo->text(), writeAtOnce),
                       wizard::ToolEnvironment(VZelLanguage1->GetLanguageId())))
      VZelAppInfo1->MessageBox(FormatArgs(Text("Texts", "CannotStartTool",
                                               "Nepodařilo se spustit program %1. Konfigurace je uložena v souboru %2."),
                                          {platform::QStringToUi(QDir::toNativeSeparators(program)),
                                           platform::QStringToUi(QDir::toNativeSeparators(edtSaveTo->text()))}),
                               platform::MB_OK | platform::MB_ICONERROR);
  }
  // An earlier failed Finish may have left the lock set, and close() would then be ignored, so it
  // is cleared first.
  CloseLock = false;
  close();
}

bool TfrmMain::ConfirmEscape()
{
  // Escape is pressed by mistake more easily than Cancel: what the user typed is not dropped unasked.
  const bool typed = !edtPhoneNumber->text().isEmpty() || edtUserName->text() != QString::fromUtf8(kSampleUserName) ||
                     edtACode->text() != PresetCode || OutputChosen;
  // The preset code and the sample name do not count as typed. If the code field started with
  // "9573" and still shows it, Escape closes at once; after a change to "1234" the question
  // appears.
  if (!typed) return true;
  return VZelAppInfo1->MessageBoxCaption(
             Text("Texts", "ReallyCancelTitle", "Ukončit průvodce"),
             Text("Texts", "ReallyCancelText", "Zadané údaje se neuloží. Opravdu ukončit průvodce?"),
             // Return keeps the wizard open: leaving it takes a choice.
             platform::MB_YESNO | platform::MB_ICONQUESTION | platform::MB_DEFBUTTON2) == platform::IDYES;
}

// Closes without the question that Escape asks, as pressing Cancel is taken as a clear decision.
void TfrmMain::bsWizard1Cancel()
{
  CloseLock = false;
  close();
}

// Ignoring the event keeps the window open. The lock is not released here: cancelling or a
// successful Finish does that.
void TfrmMain::closeEvent(QCloseEvent* e)
{
  if (CloseLock) {
    e->ignore();
    return;
  }
  platform::Form::closeEvent(e);
}

#include "moc_TfrmMain.cpp"
