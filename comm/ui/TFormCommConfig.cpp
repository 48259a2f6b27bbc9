/*
 * Builds a serial port settings dialog and runs it as a blocking question. The constructor lays
 * out boxes whose items carry the numeric setting as item data, while translated wording is filled
 * in separately so that it can follow the language. Execute loads the caller's values, spins a
 * local event loop until Finish stops it, and writes the choices back after OK. Install hooks this
 * into the serial channel, with a new form for each call.
 */
#include "comm/ui/TFormCommConfig.h"

#include "foundation/ZelLanguage.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEventLoop>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace {

// Speeds on offer. Execute looks the stored speed up among these, so a value missing here, say
// 12345, leaves the box without a selection.
constexpr uint32_t kSpeeds[] = {110,   300,   600,   1200,  2400,   4800,   9600,   14400,  19200,
                                28800, 38400, 56000, 57600, 115200, 128000, 230400, 256000, 460800};

QString Q(const std::u16string& s) { return QString::fromUtf16(s.data(), qsizetype(s.size())); }

// Selects the item whose data is `value`; an unknown value selects nothing.
void SelectData(QComboBox* combo, int value) { combo->setCurrentIndex(combo->findData(value)); }

} // namespace

TFormCommConfig::TFormCommConfig(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormCommConfig");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
  setWindowModality(Qt::ApplicationModal);

  auto* grid = new QGridLayout(this);
  LabelPort = new QLabel(this);
  LabelPort->setObjectName("LabelPort");
  QFont bold = LabelPort->font();
  bold.setBold(true);
  LabelPort->setFont(bold);
  grid->addWidget(LabelPort, 0, 0, 1, 2);
  int row = 1;
  // Adds one labelled row and advances `row`, captured by reference, so the order of the calls
  // below is the order on screen. UpdateTexts finds the label again by the object name built here:
  // "DTR" gives LabelDTR.
  auto combo = [&](const char* name) {
    auto* label = new QLabel(this);
    label->setObjectName(QString("Label") + name);
    auto* c = new QComboBox(this);
    c->setObjectName(QString("Combo") + name);
    // As wide as the longest item of the language in force.
    c->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    label->setBuddy(c);
    grid->addWidget(label, row, 0);
    grid->addWidget(c, row, 1);
    ++row;
    return c;
  };
  ComboBaud = combo("Baud");
  for (uint32_t s : kSpeeds) ComboBaud->addItem(QString::number(s), int(s));
  ComboDataBits = combo("DataBits");
  for (int bits = 5; bits <= 8; ++bits) ComboDataBits->addItem(QString::number(bits), bits);
  ComboParity = combo("Parity");
  // Parity, DTR and RTS items start blank. UpdateTexts sets their wording by index, so the item
  // counts here must match its arrays.
  for (int p = 0; p <= 4; ++p) ComboParity->addItem(QString(), p);
  ComboStopBits = combo("StopBits");
  // The data is a code, not the number shown: 0 means 1 stop bit, 1 means 1.5 and 2 means 2.
  ComboStopBits->addItem("1", 0);
  ComboStopBits->addItem("1.5", 1);
  ComboStopBits->addItem("2", 2);
  ComboDTR = combo("DTR");
  for (int c = 0; c <= 2; ++c) ComboDTR->addItem(QString(), c);
  ComboRTS = combo("RTS");
  for (int c = 0; c <= 3; ++c) ComboRTS->addItem(QString(), c);
  CheckXOnOffTransmit = new QCheckBox(this);
  CheckXOnOffTransmit->setObjectName("CheckXOnOffTransmit");
  grid->addWidget(CheckXOnOffTransmit, row++, 0, 1, 2);
  CheckXOnOffReceive = new QCheckBox(this);
  CheckXOnOffReceive->setObjectName("CheckXOnOffReceive");
  grid->addWidget(CheckXOnOffReceive, row++, 0, 1, 2);

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  BtnOK = new QPushButton(this);
  BtnOK->setObjectName("BtnOK");
  BtnOK->setDefault(true);
  BtnCancel = new QPushButton(this);
  BtnCancel->setObjectName("BtnCancel");
  buttons->addWidget(BtnOK);
  buttons->addWidget(BtnCancel);
  grid->addLayout(buttons, row, 0, 1, 2);
  connect(BtnOK, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { Finish(false); });
  // Language is still unset here, so these first texts come from the process language or the
  // built-in Czech. Execute sets them again with the real port name.
  UpdateTexts("");
}

// Tries the form's own language, then the process language, and returns the Czech wording when
// neither exists. Language is a guarded pointer: once its object is destroyed it reads as null and
// the process language takes over.
std::u16string TFormCommConfig::Text(const std::string& key, const std::u16string& czech) const
{
  VZelLanguage* language = Language ? Language.data() : VZelLanguage::ProcessLanguage();
  return language ? language->GetTextW("FormCommConfig", key, czech) : czech;
}

// Rewrites the wording in place without clearing a box, so selections and item data survive a
// change of language. The port name is kept for showEvent.
void TFormCommConfig::UpdateTexts(const std::string& port)
{
  port_ = port;
  setWindowTitle(Q(Text("FormCommConfig", u"Nastavení portu")));
  LabelPort->setText(Q(Text("Port", u"Port:")) + " " + QString::fromStdString(port));
  const std::pair<const char*, const char16_t*> labels[] = {
      {"LabelBaud", u"Bity za sekundu:"}, {"LabelDataBits", u"Datové bity:"}, {"LabelParity", u"Parita:"},
      {"LabelStopBits", u"Stop bity:"},   {"LabelDTR", u"Řízení DTR:"},       {"LabelRTS", u"Řízení RTS:"}};
  // The same string serves as object name and as translation key, so renaming a label in the
  // constructor would leave its text unset.
  for (const auto& [name, czech] : labels)
    if (auto* l = findChild<QLabel*>(name)) l->setText(Q(Text(name, czech)));
  const char16_t* parity[] = {u"Žádná", u"Lichá", u"Sudá", u"Značka", u"Mezera"};
  // The key carries the item index: item 2, "Sudá", is looked up as ComboParity_2.
  for (int i = 0; i < 5; ++i) ComboParity->setItemText(i, Q(Text("ComboParity_" + std::to_string(i), parity[i])));
  const char16_t* dtr[] = {u"Vypnuto", u"Zapnuto", u"Řízení toku"};
  for (int i = 0; i < 3; ++i) ComboDTR->setItemText(i, Q(Text("ComboDTR_" + std::to_string(i), dtr[i])));
  const char16_t* rts[] = {u"Vypnuto", u"Zapnuto", u"Řízení toku", u"Při vysílání"};
  for (int i = 0; i < 4; ++i) ComboRTS->setItemText(i, Q(Text("ComboRTS_" + std::to_string(i), rts[i])));
  CheckXOnOffTransmit->setText(Q(Text("CheckXOnOffTransmit", u"XON/XOFF při vysílání")));
  CheckXOnOffReceive->setText(Q(Text("CheckXOnOffReceive", u"XON/XOFF při příjmu")));
  BtnOK->setText(Q(Text("BtnOK", u"OK")));
  BtnCancel->setText(Q(Text("BtnCancel", u"Storno")));
  adjustSize();
}

// Returns only after the user has answered, though events are still processed meanwhile. On cancel
// `values` stays untouched.
bool TFormCommConfig::Execute(const std::string& port, TCommConfigValues& values)
{
  // Must come before the size is fixed below, since the width needed depends on the texts.
  UpdateTexts(port);
  SelectData(ComboBaud, int(values.BaudRate));
  // Byte size 4 is kept for stored settings only; the port runs it as 8.
  SelectData(ComboDataBits, values.ByteSize == 4 ? 8 : values.ByteSize);
  SelectData(ComboParity, values.Parity);
  SelectData(ComboStopBits, values.StopBits);
  SelectData(ComboDTR, values.DTRControl);
  SelectData(ComboRTS, values.RTSControl);
  CheckXOnOffTransmit->setChecked(values.XOnOffTransmit);
  CheckXOnOffReceive->setChecked(values.XOnOffReceive);
  adjustSize();
  setFixedSize(size());
  // If the loop ends without Finish, as when the application exits, the result counts as cancel.
  ok_ = false;
  QEventLoop loop;
  loop_ = &loop;
  show();
  raise();
  loop.exec();
  // The loop lives in this stack frame. Clearing the pointer keeps a later close event from
  // reaching a dead object.
  loop_ = nullptr;
  hide();
  if (!ok_) return false;
  // A box without a choice gives -1, which the channel leaves as it was.
  values.BaudRate = uint32_t(ComboBaud->currentData().toInt());
  values.ByteSize = ComboDataBits->currentIndex() < 0 ? -1 : ComboDataBits->currentData().toInt();
  // Without the index test an empty box would read as 0, which is a real choice here: the first
  // parity item.
  values.Parity = ComboParity->currentIndex() < 0 ? -1 : ComboParity->currentData().toInt();
  values.StopBits = ComboStopBits->currentIndex() < 0 ? -1 : ComboStopBits->currentData().toInt();
  values.DTRControl = ComboDTR->currentIndex() < 0 ? -1 : ComboDTR->currentData().toInt();
  values.RTSControl = ComboRTS->currentIndex() < 0 ? -1 : ComboRTS->currentData().toInt();
  values.XOnOffTransmit = CheckXOnOffTransmit->isChecked();
  values.XOnOffReceive = CheckXOnOffReceive->isChecked();
  return true;
}

void TFormCommConfig::Install(VZelLanguage* language)
{
  // The handler may outlive the language object, so it captures a guarded pointer rather than a
  // raw one.
  QPointer<VZelLanguage> lang(language);
  TVZSComm32::CommConfigDialog() = [lang](const std::string& port, TCommConfigValues& values) {
    TFormCommConfig form;
    form.Language = lang;
    return form.Execute(port, values);
  };
}

void TFormCommConfig::showEvent(QShowEvent* e)
{
  UpdateTexts(port_);
  platform::Form::showEvent(e);
}

// Common end of both buttons and the window's close box. Outside Execute there is no loop and just
// the flag changes.
void TFormCommConfig::Finish(bool ok)
{
  ok_ = ok;
  if (loop_) loop_->quit();
}

void TFormCommConfig::closeEvent(QCloseEvent* e)
{
  Finish(false);
  platform::Form::closeEvent(e);
}

#include "moc_TFormCommConfig.cpp"
