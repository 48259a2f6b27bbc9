/*
 * Runs a modal choice on an event loop of its own. A descendant calls RunChoose, which sizes the
 * tree, shows the window and waits; OK, Cancel, a double click or closing the window clears
 * running_ and so ends the wait. ok_ tells acceptance from the other endings, and the chosen row
 * is read from the tree's focus once the window is hidden.
 */
#include "lists/ui/ChooserForm.h"

#include "model/ModelServices.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"
#include "platform/ui/VirtualTree.h"

#include <QCloseEvent>
#include <algorithm>
#include <QEventLoop>
#include <QHeaderView>
#include <QPushButton>
#include <QVBoxLayout>

ChooserForm::ChooserForm(QWidget* parent) : platform::Form(parent)
{
  VirtualStringTree1 = new platform::VirtualStringTree(this);
  VirtualStringTree1->setObjectName("VirtualStringTree1");
  VirtualStringTree1->header()->setStretchLastSection(true);
  VirtualStringTree1->OnFocusChanged.Set(this, [this](platform::VirtualNode* node, int) { FocusChanged(node); });
  VirtualStringTree1->OnDblClick.Set(this, [this] {
    if (VirtualStringTree1->FocusedNode()) Finish(true);
  });
  BtnOk = new QPushButton("OK", this);
  BtnOk->setObjectName("BtnOk");
  BtnCancel = new QPushButton(platform::UiToQString(modelsvc::UiDefaultLossy("Zrušit")), this);
  BtnCancel->setObjectName("BtnCancel");
  connect(BtnOk, &QPushButton::clicked, this, [this] { Finish(true); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { Finish(false); });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(VirtualStringTree1, 1);
  Body = new QVBoxLayout;
  layout->addLayout(Body);
  layout->addLayout(platform::Row({platform::kStretch, BtnOk, BtnCancel}));
}

void ChooserForm::FocusChanged(platform::VirtualNode* node) { BtnOk->setEnabled(node != nullptr); }

int ChooserForm::RunChoose(int rowCount)
{
  // A negative count becomes 0.
  VirtualStringTree1->SetRootNodeCount(uint32_t(std::max(rowCount, 0)));
  if (!VirtualStringTree1->FocusedNode() && VirtualStringTree1->GetFirst()) {
    VirtualStringTree1->SetFocusedNode(VirtualStringTree1->GetFirst());
    VirtualStringTree1->ClearSelection();
    VirtualStringTree1->SetSelected(VirtualStringTree1->GetFirst(), true);
  }
  FocusChanged(VirtualStringTree1->FocusedNode());
  // Cleared on each run, or closing the window could repeat an earlier OK.
  ok_ = false;
  running_ = true;
  setWindowModality(Qt::ApplicationModal);
  show();
  QEventLoop loop;
  while (running_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  running_ = false;
  hide();
  platform::VirtualNode* focused = VirtualStringTree1->FocusedNode();
  // Both are needed: OK with the focus on index 2 gives 2, while Cancel there gives -1.
  return ok_ && focused ? int(focused->Index) : -1;
}

void ChooserForm::Finish(bool ok)
{
  ok_ = ok;
  running_ = false;
  hide();
}

void ChooserForm::closeEvent(QCloseEvent* event)
{
  // ok_ stays false from the start of RunChoose, so closing the window counts as cancelling.
  running_ = false;
  platform::Form::closeEvent(event);
}

#include "moc_ChooserForm.cpp"
