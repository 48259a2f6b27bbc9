/*
 * Lets the user pick an action kind from a short list, with a help text for the focused row below
 * it. A fixed table holds the texts, and a row's index in the tree is also its index in the table.
 * Choose sets how many rows are offered, the tree then asks for each caption through OnGetText,
 * and FocusChanged swaps the help.
 */
#include "lists/ui/TFormChooseActionKindV2.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
struct KindText {
  const char* kindKey;
  const char* kindDefault;
  const char* infoKey;
  const char* infoDefault;
};
// The order matters: Choose hands back the row index as the kind, so moving an entry changes what
// callers get.
constexpr KindText Kinds[] = {
    {"ActionSMSkind", "Standardní SMS", "ActionSMSinfo", "Standardní SMS"},
    {"ActionDTMFkind", "DTMF (tónové) volání", "ActionDTMFinfo", "DTMF (tónové) volání"},
    {"ActionDominoKind", "Dominové volání + SMS", "ActionDominoInfo",
     "Pošle SMS a zavolá prvnímu uživateli. Pokud hovor nepřijme, pošle se SMS a zavolá se dalšímu uživateli. "
     "Po zavolání všem se akce ukončí."},
};
constexpr int KindCount = int(std::size(Kinds));

QString Ui(const std::string& ansi) { return platform::UiToQString(ansi); }
} // namespace

TFormChooseActionKindV2::TFormChooseActionKindV2(QWidget* parent) : ChooserForm(parent)
{
  setObjectName("FormChooseActionKindV2");
  setWindowTitle(Ui(modelsvc::UiDefaultLossy("Druh akce")));
  VirtualStringTree1->AddColumn(modelsvc::UiDefaultLossy("Akce"), 260);
  VirtualStringTree1->OnGetText.Set(this, [](platform::VirtualNode* node, int, platform::TextType, std::string& text) {
    // A row past the table leaves text as it came.
    if (node && int(node->Index) < KindCount)
      text = modelsvc::Text("EEPROM", Kinds[node->Index].kindKey, Kinds[node->Index].kindDefault);
  });
  LabelHelp = new QLabel(this);
  LabelHelp->setObjectName("LabelHelp");
  LabelHelp->setWordWrap(true);
  LabelHelp->setMinimumHeight(60);
  Body->addWidget(LabelHelp);
  resize(320, 240);
}

void TFormChooseActionKindV2::FocusChanged(platform::VirtualNode* node)
{
  ChooserForm::FocusChanged(node);
  // Losing the focus keeps the last help text on screen.
  if (!node) return;
  if (int(node->Index) < KindCount)
    LabelHelp->setText(Ui(modelsvc::Text("EEPROM", Kinds[node->Index].infoKey, Kinds[node->Index].infoDefault)));
  else
    LabelHelp->setText(
        Ui(modelsvc::Text("EEPROM", "ActionChooseKindInfo", "Vyberte akci, která se má provést.")));
}

// The clamp keeps each offered row inside Kinds: 5 becomes 3 and -1 becomes 0.
int TFormChooseActionKindV2::Choose(int kindCount) { return RunChoose(std::clamp(kindCount, 0, KindCount)); }

#include "moc_TFormChooseActionKindV2.cpp"
