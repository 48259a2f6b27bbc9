#include "lists/ui/TFormChooseActionKindV2.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"
#include "platform/ui/VirtualTree.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {
struct KindText {
  const char* kindKey;
  const char* kindDefault;
  const char* infoKey;
  const char* infoDefault;
};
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

TFormChooseActionKindV2::TFormChooseActionKindV2(QWidget* parent) : platform::Form(parent)
{
  setObjectName("FormChooseActionKindV2");
  setWindowTitle(Ui(modelsvc::UiDefault("Druh akce")));
  VirtualStringTree1 = new platform::VirtualStringTree(this);
  VirtualStringTree1->setObjectName("VirtualStringTree1");
  VirtualStringTree1->AddColumn(modelsvc::UiDefault("Akce"), 260);
  VirtualStringTree1->OnGetText.Set(this, [](platform::VirtualNode* node, int, platform::TextType, std::string& text) {
    if (node && int(node->Index) < KindCount)
      text = modelsvc::Text("EEPROM", Kinds[node->Index].kindKey, Kinds[node->Index].kindDefault);
  });
  VirtualStringTree1->OnFocusChanged.Set(this,
                                         [this](platform::VirtualNode* node, int) { VirtualStringTree1FocusChanged(node); });
  VirtualStringTree1->OnDblClick.Set(this, [this] {
    if (VirtualStringTree1->FocusedNode()) Finish(true);
  });
  LabelHelp = new QLabel(this);
  LabelHelp->setObjectName("LabelHelp");
  LabelHelp->setWordWrap(true);
  LabelHelp->setMinimumHeight(60);
  BtnOk = new QPushButton("OK", this);
  BtnOk->setObjectName("BtnOk");
  BtnCancel = new QPushButton(Ui(modelsvc::UiDefault("Zrušit")), this);
  BtnCancel->setObjectName("BtnCancel");
  connect(BtnOk, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { Finish(false); });

  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(BtnOk);
  buttons->addWidget(BtnCancel);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VirtualStringTree1, 1);
  layout->addWidget(LabelHelp);
  layout->addLayout(buttons);
  resize(320, 240);
}

void TFormChooseActionKindV2::VirtualStringTree1FocusChanged(platform::VirtualNode* node)
{
  BtnOk->setEnabled(node != nullptr);
  if (!node) return;
  if (int(node->Index) < KindCount)
    LabelHelp->setText(Ui(modelsvc::Text("EEPROM", Kinds[node->Index].infoKey, Kinds[node->Index].infoDefault)));
  else
    LabelHelp->setText(
        Ui(modelsvc::Text("EEPROM", "ActionChooseKindInfo", "Vyberte akci, která se má provést.")));
}

int TFormChooseActionKindV2::Choose(int kindCount)
{
  VirtualStringTree1->SetRootNodeCount(uint32_t(std::clamp(kindCount, 0, KindCount)));
  if (!VirtualStringTree1->FocusedNode() && VirtualStringTree1->GetFirst()) {
    VirtualStringTree1->SetFocusedNode(VirtualStringTree1->GetFirst());
    VirtualStringTree1->ClearSelection();
    VirtualStringTree1->SetSelected(VirtualStringTree1->GetFirst(), true);
  }
  VirtualStringTree1FocusChanged(VirtualStringTree1->FocusedNode());
  ok_ = false;
  running_ = true;
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  while (running_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  running_ = false;
  hide();
  platform::VirtualNode* focused = VirtualStringTree1->FocusedNode();
  return ok_ && focused ? int(focused->Index) : -1;
}

void TFormChooseActionKindV2::Finish(bool ok)
{
  ok_ = ok;
  running_ = false;
  hide();
}

void TFormChooseActionKindV2::closeEvent(QCloseEvent* event)
{
  running_ = false;
  platform::Form::closeEvent(event);
}
