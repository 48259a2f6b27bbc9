/*
 * Edits the program's options and station list with a way back. The widgets and StationList hold
 * the state being edited, the Saved fields the accepted one, taken when the form shows and again
 * on OK. Closing always puts the Saved values back, so OK first copies the edits into them and
 * Cancel merely closes. The tree asks for station names by index, and FocusedStation maps its
 * focused node to the entry the edit fields change. Filling is above zero while code writes those
 * fields, so their signals do not write back. LoadStations and SaveStations exchange the list with
 * the registry, without passwords.
 */
#include "controller/ui/TFormOptions.h"

#include "controller/VUniModule.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelLanguage.h"
#include "foundation/ui/VZelAppInfo.h"
#include "platform/MessageBox.h"
#include "platform/Registry.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"
#include "platform/ui/RadioGroup.h"
#include "widgets/ui/VZelTerminal.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <algorithm>

namespace {
QString T(const char* key, const char* def) { return platform::UiToQString(VUniModule::Text(key, def)); }
// Station data is plain UTF-8, unlike the interface texts, which need UiToQString; mixing the two
// conversions would spoil accented letters.
QString QUtf8(const std::string& s) { return QString::fromStdString(s); }
std::string UUtf8(const QString& s) { return s.toStdString(); }

// Names are one whatever their form (a letter composed or decomposed) and their letters' case, as
// the settings store takes its keys.
bool SameStationName(const std::string& a, const std::string& b)
{
  return QUtf8(a).normalized(QString::NormalizationForm_C).compare(QUtf8(b).normalized(QString::NormalizationForm_C),
                                                                   Qt::CaseInsensitive) == 0;
}

// No separator is added between the path and the application's name, so the path has to bring its
// own.
std::string KeyOf(const VZelAppInfo& info, const std::string& section)
{
  return info.GetRegistryPath() + info.GetAppName() + "\\" + section;
}
} // namespace

// Builds the widgets, mostly without captions; UpdateTexts at the end fills these in and can do so
// again for another language.
TFormOptions::TFormOptions(VZelLanguage& language, VZelTerminal& terminal, QWidget* parent)
    : platform::Form(parent), Language(language), Terminal(terminal)
{
  setObjectName("FormOptions");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setFixedSize(409, 400);
  LabelLanguage = new QLabel(this);
  LabelLanguage->setObjectName("LabelLanguage");
  LabelLanguage->setGeometry(8, 8, 66, 22);
  ComboLanguage = new QComboBox(this);
  ComboLanguage->setObjectName("ComboLanguage");
  ComboLanguage->setGeometry(76, 8, 122, 22);
  LabelLanguage->setBuddy(ComboLanguage);
  RGroupExpLevel = new platform::RadioGroup(this);
  RGroupExpLevel->setObjectName("RGroupExpLevel");
  // The empty items just create the three buttons for the levels 0 to 2.
  RGroupExpLevel->SetItems({"", "", ""});
  RGroupExpLevel->setGeometry(8, 38, 190, 96);
  RGroupTerminal = new platform::RadioGroup(this);
  RGroupTerminal->setObjectName("RGroupTerminal");
  RGroupTerminal->SetItems({"", ""});
  RGroupTerminal->setGeometry(206, 38, 195, 72);
  CheckCheckEEREAD = new QCheckBox(this);
  CheckCheckEEREAD->setObjectName("CheckCheckEEREAD");
  CheckCheckEEREAD->setChecked(true);
  CheckCheckEEREAD->setGeometry(8, 142, 190, 20);
  CheckSpoilCRC = new QCheckBox("Bad CRC", this);
  CheckSpoilCRC->setObjectName("CheckSpoilCRC");
  CheckSpoilCRC->setGeometry(8, 166, 190, 20);
  // Never shown by this form's code; it stays hidden, and WriteFullVisible reports that.
  CheckWriteFull = new QCheckBox(this);
  CheckWriteFull->setObjectName("CheckWriteFull");
  CheckWriteFull->hide();
  RGroupProtocol = new platform::RadioGroup(this);
  RGroupProtocol->setObjectName("RGroupProtocol");
  RGroupProtocol->SetItems({"", ""});
  RGroupProtocol->hide();
  BtnOK = new QPushButton("OK", this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setGeometry(240, 367, 75, 25);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  BtnCancel->setGeometry(326, 367, 75, 25);
  GroupStations = new QGroupBox(this);
  GroupStations->setObjectName("GroupStations");
  GroupStations->setGeometry(8, 192, 393, 168);
  VSTStations = new platform::VirtualStringTree(GroupStations);
  VSTStations->setObjectName("VSTStations");
  VSTStations->setGeometry(8, 20, 150, 110);
  VSTStations->AddColumn("", 130);
  VSTStations->setHeaderHidden(true);
  VSTStations->header()->setStretchLastSection(true);
  // The index is checked because the tree's node count and StationList are changed in separate
  // steps.
  VSTStations->OnGetText.Set(this, [this](platform::VirtualNode* node, int, platform::TextType, std::string& text) {
    // The tree takes interface texts; the list keeps its names in UTF-8.
    if (node && node->Index < StationList.size()) text = platform::Utf8ToUi(StationList[node->Index].Name);
  });
  VSTStations->OnFocusChanged.Set(this, [this](platform::VirtualNode*, int) { VSTStationsFocusChanged(); });
  BtnViaAdd = new QPushButton("+", GroupStations);
  BtnViaAdd->setObjectName("BtnViaAdd");
  BtnViaAdd->setGeometry(8, 136, 25, 25);
  BtnViaRem = new QPushButton("-", GroupStations);
  BtnViaRem->setObjectName("BtnViaRem");
  BtnViaRem->setGeometry(38, 136, 25, 25);
  connect(BtnViaAdd, &QPushButton::clicked, this, [this] { BtnViaAddClick(); });
  connect(BtnViaRem, &QPushButton::clicked, this, [this] { BtnViaRemClick(); });
  // Makes a label with its field below and returns the field; the label comes back through the
  // reference. The label's object name is derived: "EditPassword" gives "LabelPassword". Each pair
  // is 38 pixels high, so the calls step y by 40.
  const auto editor = [this](const char* name, int y, QLabel*& label) {
    label = new QLabel(GroupStations);
    label->setObjectName(QString::fromLatin1(name).replace(QLatin1String("Edit"), QLatin1String("Label")));
    label->setGeometry(166, y, 219, 16);
    auto* edit = new QLineEdit(GroupStations);
    edit->setObjectName(name);
    edit->setGeometry(166, y + 16, 219, 22);
    connect(edit, &QLineEdit::textChanged, this, [this] { EditStationNameChange(); });
    return edit;
  };
  EditStationName = editor("EditStationName", 18, LabelStationName);
  EditPhoneNumber = editor("EditPhoneNumber", 58, LabelPhoneNumber);
  EditPassword = editor("EditPassword", 98, LabelPassword);
  EditPassword->setEchoMode(QLineEdit::Password);
  ComboVia = new QComboBox(GroupStations);
  ComboVia->setObjectName("ComboVia");
  // Three entries for the values 0 to 2 of a station's Via, which is used directly as the index
  // here.
  ComboVia->addItems({"", "", ""});
  ComboVia->hide();
  connect(ComboVia, &QComboBox::currentIndexChanged, this, [this] { EditStationNameChange(); });
  connect(BtnOK, &QPushButton::clicked, this, [this] { BtnOKClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  connect(RGroupExpLevel, &platform::RadioGroup::ItemIndexChanged, this, [this] { RGroupLevelsClick(); });
  connect(RGroupTerminal, &platform::RadioGroup::ItemIndexChanged, this, [this] { RGroupLevelsClick(); });
  // The groups are already connected, so a change of index here runs RGroupLevelsClick, which uses
  // Terminal. The terminal must therefore be usable before this form is built.
  RGroupExpLevel->SetItemIndex(0);
  RGroupTerminal->SetItemIndex(0);
  UpdateTexts();
}

// The tree outlives the station list while the base class deletes the children.
TFormOptions::~TFormOptions()
{
  VSTStations->OnGetText.ClearIfSetBy(this);
  VSTStations->OnFocusChanged.ClearIfSetBy(this);
}

// Can be called again whenever the language changes. It also renames a default station that has
// not been stored yet.
void TFormOptions::UpdateTexts()
{
  setWindowTitle(T("FormOptions", "Nastavení"));
  RGroupExpLevel->setTitle(T("OptionsLevel", "Ovládání"));
  // The texts are matched to the buttons by position, and the loop's double limit guards against a
  // group with more or fewer buttons.
  const QList<QRadioButton*> levels = RGroupExpLevel->findChildren<QRadioButton*>();
  const char* levelKeys[][2] = {{"OptionsLevelBasic", "Základní"}, {"OptionsLevelAdvanced", "Pokročilé"}, {"OptionsLevelExpert", "Expert"}};
  for (int i = 0; i < levels.size() && i < 3; ++i) levels[i]->setText(T(levelKeys[i][0], levelKeys[i][1]));
  RGroupTerminal->setTitle(T("OptionsTerminal", "Terminál"));
  const QList<QRadioButton*> terminal = RGroupTerminal->findChildren<QRadioButton*>();
  const char* terminalKeys[][2] = {{"OptionsTerminalHide", "Skrýt"}, {"OptionsTerminalShow", "Zobrazit"}};
  for (int i = 0; i < terminal.size() && i < 2; ++i) terminal[i]->setText(T(terminalKeys[i][0], terminalKeys[i][1]));
  CheckCheckEEREAD->setText(T("OptionsVerifyReads", "Kontrolovat čtení"));
  CheckSpoilCRC->setText(T("OptionsBadCrc", "Bad CRC"));
  LabelLanguage->setText(T("OptionsLanguage", "Jazyk:"));
  RGroupProtocol->setTitle(T("OptionsProtocol", " Verze protokolu "));
  BtnCancel->setText(T("OptionsCancel", "Storno"));
  GroupStations->setTitle(T("OptionsStations", " Seznam stanic "));
  LabelStationName->setText(T("OptionsStationName", "Jméno stanice:"));
  LabelPhoneNumber->setText(T("OptionsPhoneNumber", "Telefonní číslo:"));
  // This label has two wordings, chosen by the password in the field, so it is not set directly.
  ShowPasswordKind();
  EditPassword->setToolTip(T("OptionsPasswordHint", "Heslo, kterým se program přihlásí k zařízení. Nová stanice má výrobní "
                                                    "heslo zařízení; bylo-li v zařízení změněno, zadejte nové."));
  ComboVia->setItemText(0, T("OptionsViaDirect", "Přímo"));
  ComboVia->setItemText(1, T("OptionsViaDialUp", "Vytáčené"));
  ComboVia->setItemText(2, T("OptionsViaTcp", "TCP/IP"));
  // The station made for an empty store is named in the language of the moment until it is stored.
  if (!UnstoredDefaultName.empty()) {
    // Both lists are renamed; with StationList alone, closing the form would find a difference and
    // bring back the old name. A station the user has renamed no longer matches and keeps its
    // name.
    const std::string name = DefaultStationName();
    for (std::vector<TStation>* list : {&StationList, &SavedStations}) {
      const auto made = std::find_if(list->begin(), list->end(), [this](const TStation& s) { return s.Name == UnstoredDefaultName; });
      if (made != list->end()) made->Name = name;
    }
    UnstoredDefaultName = name;
    // The name field shows a copy of the station's name, so it is filled again.
    VSTStationsFocusChanged();
    VSTStations->Repaint();
  }
}

// Turns the interface text into UTF-8, the form in which the list keeps its names.
std::string TFormOptions::DefaultStationName() { return UUtf8(platform::UiToQString(VUniModule::Text("OptionsDefaultStation", "Stanice"))); }

bool TFormOptions::ReadCheckChecked() { return CheckCheckEEREAD->isChecked(); }
// isHidden tells whether the widget itself was hidden, not whether it is on the screen, so this
// and the similar questions below are answered correctly while the form is closed.
bool TFormOptions::UserLevelVisible() { return !RGroupExpLevel->isHidden(); }
int TFormOptions::UserLevelIndex() { return RGroupExpLevel->ItemIndex(); }
bool TFormOptions::WriteFullChecked() { return CheckWriteFull->isChecked(); }
bool TFormOptions::WriteFullVisible() { return !CheckWriteFull->isHidden(); }
bool TFormOptions::SpoilCrcChecked() { return CheckSpoilCRC->isChecked(); }
bool TFormOptions::SpoilCrcVisible() { return !CheckSpoilCRC->isHidden(); }

// Applies the level at once, without waiting for OK; closeEvent calls it again to undo a preview.
// Level 1 and up offers the terminal choice and the read check, level 2 adds the CRC option and
// the debug windows.
void TFormOptions::RGroupLevelsClick()
{
  const bool levelShown = UserLevelVisible();
  const int level = RGroupExpLevel->ItemIndex();
  RGroupTerminal->setVisible(levelShown && level > 0);
  CheckCheckEEREAD->setVisible(levelShown && level > 0);
  CheckSpoilCRC->setVisible(levelShown && level == 2);
  // Called after the visibility is updated, so a listener asking SpoilCrcVisible gets the new
  // state.
  if (OnOptionsChanged) OnOptionsChanged();
  // The level overrules the choice: with "show" selected, going back to level 0 still hides the
  // terminal.
  const bool terminal = level > 0 && levelShown && RGroupTerminal->ItemIndex() == 1;
  if (Terminal.Visible() != terminal) Terminal.SetVisible(terminal);
  Terminal.SetDebugWindowsVisible(levelShown && level == 2);
}

void TFormOptions::showEvent(QShowEvent* e)
{
  // The state to return to is recorded before the user can change anything.
  SavedTerminal = RGroupTerminal->ItemIndex();
  SavedLevel = RGroupExpLevel->ItemIndex();
  SavedRead = CheckCheckEEREAD->isChecked();
  SavedSpoil = CheckSpoilCRC->isChecked();
  SavedLanguage = Language.GetLanguageName();
  SavedStations = StationList;
  RGroupLevelsClick();
  // Read before FillStationTree, which clears the tree and its nodes with it.
  const platform::VirtualNode* focused = VSTStations->FocusedNode();
  FillStationTree(focused ? int(focused->Index) : 0);
  platform::Form::showEvent(e);
}

void TFormOptions::BtnOKClick()
{
  // Station names are the keys they are stored under: two equal ones would lose one station.
  if (const int twice = DuplicateStation(); twice >= 0) {
    platform::MessageBox(VUniModule::Text("StationNameTwice", "Stanice tohoto jména již existuje: ") + platform::Utf8ToUi(StationList[twice].Name),
                         platform::QStringToUi(windowTitle()), platform::MB_OK | platform::MB_ICONWARNING);
    return;
  }
  // An empty name or one with a key separator would not come back from the store as it went in.
  for (const TStation& station : StationList)
    if (station.Name.empty() || station.Name.find_first_of("/\\") != std::string::npos) {
      platform::MessageBox(VUniModule::Text("StationNameBad", "Jméno stanice nesmí být prázdné ani obsahovat lomítko ani zpětné lomítko: ") +
                               platform::Utf8ToUi(station.Name),
                           platform::QStringToUi(windowTitle()), platform::MB_OK | platform::MB_ICONWARNING);
      return;
    }
  // This copy is what accepts the edits: close() runs closeEvent, which restores the Saved values
  // and now finds them equal to the current ones. The refusals above return earlier and leave the
  // form open with the edits intact.
  SavedStations = StationList;
  SavedTerminal = RGroupTerminal->ItemIndex();
  SavedLevel = RGroupExpLevel->ItemIndex();
  SavedRead = CheckCheckEEREAD->isChecked();
  SavedSpoil = CheckSpoilCRC->isChecked();
  SavedLanguage = Language.GetLanguageName();
  close();
}

// Nothing to undo here: closeEvent does it, so the window's close button cancels in the same way.
void TFormOptions::BtnCancelClick() { close(); }

void TFormOptions::closeEvent(QCloseEvent* e)
{
  // Runs on every close. After OK these lines set what is already there; otherwise they discard
  // the edits.
  RGroupTerminal->SetItemIndex(SavedTerminal);
  RGroupExpLevel->SetItemIndex(SavedLevel);
  CheckCheckEEREAD->setChecked(SavedRead);
  CheckSpoilCRC->setChecked(SavedSpoil);
  // The check boxes are not connected to RGroupLevelsClick, so this call is what reports their
  // restored values through OnOptionsChanged.
  RGroupLevelsClick();
  if (Language.GetLanguageName() != SavedLanguage) Language.SelectLanguageByName(SavedLanguage);
  if (StationList != SavedStations) {
    const platform::VirtualNode* focused = VSTStations->FocusedNode();
    const int index = focused ? int(focused->Index) : 0;
    // Replaces the entries, so the tree is filled again. The focus stays at its position if the
    // restored list has one there, otherwise it goes to the first station.
    StationList = SavedStations;
    FillStationTree(index);
  }
  platform::Form::closeEvent(e);
}

void TFormOptions::keyPressEvent(QKeyEvent* e)
{
  // A field or list that takes Escape itself (an open edit, a dropped list) keeps it.
  if (e->key() == Qt::Key_Escape) BtnCancelClick();
  else platform::Form::keyPressEvent(e);
}

// --- stations -----------------------------------------------------------------------------------

TStation* TFormOptions::FocusedStation()
{
  // The pointer leads into StationList and holds only until the list is replaced, extended or
  // shortened. It is null without a focused node or when the node is past the end.
  const platform::VirtualNode* node = VSTStations->FocusedNode();
  return node && node->Index < StationList.size() ? &StationList[node->Index] : nullptr;
}

// Rebuilds the tree from StationList and focuses the given position; one out of range, such as -1,
// becomes 0. An empty list gets no focus.
void TFormOptions::FillStationTree(int focusIndex)
{
  // A counter, not a flag: setting the focus may run VSTStationsFocusChanged, which raises and
  // lowers it within this section.
  ++Filling;
  VSTStations->Clear();
  VSTStations->SetRootNodeCount(uint32_t(StationList.size()));
  if (!StationList.empty()) {
    if (focusIndex < 0 || focusIndex >= int(StationList.size())) focusIndex = 0;
    platform::VirtualNode* node = VSTStations->Child(nullptr, uint32_t(focusIndex));
    VSTStations->SetFocusedNode(node);
    VSTStations->SetSelected(node, true);
  }
  --Filling;
  // Called explicitly, so that the fields are also cleared for an empty list, where no node gets
  // the focus.
  VSTStationsFocusChanged();
}

void TFormOptions::VSTStationsFocusChanged()
{
  const TStation* station = FocusedStation();
  // setText signals a change, and EditStationNameChange stores all the fields together. Without
  // this guard, setting the name would write the previous station's phone and password into the
  // newly focused one.
  ++Filling;
  BtnViaRem->setEnabled(station != nullptr);
  EditStationName->setText(station ? QUtf8(station->Name) : QString());
  // -1 leaves the box without a choice when there is no station.
  ComboVia->setCurrentIndex(station ? station->Via : -1);
  EditPhoneNumber->setText(station ? QUtf8(station->Phone) : QString());
  EditPassword->setText(station ? QUtf8(station->Password) : QString());
  for (QWidget* w : {static_cast<QWidget*>(EditStationName), static_cast<QWidget*>(ComboVia),
                     static_cast<QWidget*>(EditPhoneNumber), static_cast<QWidget*>(EditPassword)})
    w->setEnabled(station != nullptr);
  // Must follow the filling of the password field, whose text it compares.
  ShowPasswordKind();
  --Filling;
}

// Compares the field's text, so the label follows the typing: it changes as soon as the password
// differs from the factory one, and back if that is typed again.
void TFormOptions::ShowPasswordKind()
{
  // The dots of a new station are the device's factory password, which the user never typed.
  const bool factory = FocusedStation() && UUtf8(EditPassword->text()) == DefaultPassword;
  LabelPassword->setText(factory ? T("OptionsPasswordFactory", "Výrobní heslo:") : T("OptionsPassword", "Heslo:"));
}

void TFormOptions::EditStationNameChange()
{
  TStation* station = FocusedStation();
  // Ignores changes made by code while Filling is above zero, and typing with no station to
  // receive it.
  if (Filling > 0 || !station) return;
  station->Name = UUtf8(EditStationName->text());
  // Via must stay a valid index, so a box without a choice is stored as 0.
  station->Via = ComboVia->currentIndex() < 0 ? 0 : ComboVia->currentIndex();
  station->Phone = UUtf8(EditPhoneNumber->text());
  station->Password = UUtf8(EditPassword->text());
  ShowPasswordKind();
  // The tree holds no names of its own; the repaint makes it ask for the changed one.
  VSTStations->Repaint();
}

void TFormOptions::BtnViaAddClick()
{
  // Numbered by the count before the addition: with one station in the list the new one is
  // "Stanice 1". A clash with an existing name is not looked for here; BtnOKClick refuses it.
  const std::string name = FormatArgs(VUniModule::Text("OptionsNewStation", "Stanice %1"), {int(StationList.size())});
  StationList.push_back({UUtf8(platform::UiToQString(name)), 0, "", DefaultPassword});
  FillStationTree(int(StationList.size()) - 1);
  if (EditStationName->isVisible()) EditStationName->setFocus();
}

void TFormOptions::BtnViaRemClick()
{
  const platform::VirtualNode* node = VSTStations->FocusedNode();
  if (!node || node->Index >= StationList.size()) return;
  const int index = int(node->Index);
  StationList.erase(StationList.begin() + index);
  // Focus goes to the station that moved into the gap, or to the new last one: removing index 2 of
  // three focuses 1. Removing the sole station passes -1, which does no harm as the list is empty.
  FillStationTree(index < int(StationList.size()) ? index : index - 1);
}

// Writes the number into the saved list as well; otherwise the next close would take it for an
// unaccepted edit and undo it. Does nothing without a focused station.
void TFormOptions::SetFocusedPhone(const std::string& phone)
{
  TStation* station = FocusedStation();
  if (!station) return;
  // The pointer leads into StationList, so the difference is the station's position, used for the
  // same entry in SavedStations.
  const size_t index = size_t(station - StationList.data());
  station->Phone = phone;
  if (index < SavedStations.size()) SavedStations[index].Phone = phone;
  VSTStationsFocusChanged();
}

void TFormOptions::SetFocusedPassword(const std::string& password)
{
  TStation* station = FocusedStation();
  if (!station) return;
  const size_t index = size_t(station - StationList.data());
  station->Password = password;
  // A station added since the last save of the list has no counterpart there, hence the size
  // check.
  if (index < SavedStations.size()) SavedStations[index].Password = password;
  VSTStationsFocusChanged();
}

// Compares each name with those before it and returns the later one of the first pair found: "A",
// "B", "a" gives 2. -1 means the names all differ.
int TFormOptions::DuplicateStation() const
{
  for (size_t i = 0; i < StationList.size(); ++i)
    for (size_t j = 0; j < i; ++j)
      if (SameStationName(StationList[i].Name, StationList[j].Name)) return int(i);
  return -1;
}

// Reads the stations from the registry and makes them both the edited and the accepted list. A key
// that cannot be opened counts as an empty store, and the list ends up with at least one station
// in any case.
void TFormOptions::LoadStations(const VZelAppInfo& info)
{
  ++Filling;
  StationList.clear();
  platform::Registry reg;
  if (reg.OpenKeyReadOnly(KeyOf(info, "Options\\Stations")))
    // Names and data as the file holds them: a name in decomposed form stays the key it is stored under.
    for (const QString& name : reg.GetValueNamesText()) {
      // Data: kind;password;phone. A password found here (older files) is not taken over, so
      // the next save leaves none in clear.
      const std::string data = UUtf8(reg.ReadTextNamed(name).value_or(QString()));
      TStation station{UUtf8(name), 0, "", ""};
      // For "1;;123456" the text before the first separator gives Via 1, and the text after the
      // second gives the phone.
      const size_t first = data.find(';');
      try {
        // Without a separator the whole text is tried. stoi throws on an empty or non-numeric
        // text, and the station is then kept with Via 0.
        station.Via = std::stoi(data.substr(0, first));
      } catch (const std::exception&) {
        station.Via = 0;
      }
      // Via is used as an index into ComboVia, which has three entries.
      if (station.Via < 0 || station.Via > 2) station.Via = 0;
      if (first != std::string::npos) {
        const size_t second = data.find(';', first + 1);
        if (second != std::string::npos) station.Phone = data.substr(second + 1);
      }
      StationList.push_back(station);
    }
  UnstoredDefaultName.clear();
  if (StationList.empty()) {
    // Remembered so that UpdateTexts can recognise this station and rename it when the language
    // changes.
    UnstoredDefaultName = DefaultStationName();
    StationList.push_back({UnstoredDefaultName, 0, "", DefaultPassword});
  }
  // A RemotePhoneNumber in the store takes precedence over the first station's own phone, which is
  // the default here. Index 0 is valid because the list was given a station above if it was empty.
  StationList[0].Phone = UUtf8(platform::UiToQString(
      info.ReadString("Options\\General", "RemotePhoneNumber", platform::Utf8ToUi(StationList[0].Phone))));
  SavedStations = StationList;
  --Filling;
  // The stored index may no longer fit the list; FillStationTree then takes the first station.
  FillStationTree(info.ReadInteger("Options", "StationIndex", 0));
}

void TFormOptions::SaveStations(const VZelAppInfo& info)
{
  // From now on the name is a stored key, so it no longer follows the language.
  UnstoredDefaultName.clear();
  platform::Registry reg;
  if (reg.OpenKey(KeyOf(info, "Options\\Stations"), true)) {
    // The old values go first: a removed or renamed station would otherwise stay in the store and
    // return at the next load.
    for (const QString& name : reg.GetValueNamesText()) reg.DeleteValueNamed(name);
    for (const TStation& station : StationList)
      reg.WriteTextNamed(QUtf8(station.Name), QUtf8(std::to_string(station.Via) + ";;" + station.Phone));
  }
  // Without a focused node the index stored earlier is left as it is.
  if (const platform::VirtualNode* node = VSTStations->FocusedNode())
    info.WriteInteger("Options", "StationIndex", int(node->Index));
  platform::Registry general;
  // The number now stands in the station's own entry. Left in place, the old value would replace
  // the first station's phone at the next LoadStations.
  if (general.OpenKey(KeyOf(info, "Options\\General"), false)) general.DeleteValue("RemotePhoneNumber");
}

#include "moc_TFormOptions.cpp"
