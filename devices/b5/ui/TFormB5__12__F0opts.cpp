/*
 * Builds and runs the modal dialog in which the user picks a base variant and an expansion board.
 * Init asks b5::OptsDialogInit for the choices to offer and sets the controls from them;
 * BtnOkClick turns the chosen positions back into a letter and texts through b5::OptsDialogOk.
 * ShowModal runs its own event loop until Finish clears running_ or the window is no longer
 * visible, so Init has to come before it. The chooser at the end does this sequence on one fresh
 * dialog per call.
 */
#include "devices/b5/ui/TFormB5__12__F0opts.h"

#include "devices/pages/ui/PageControls.h"
#include "devices/b5/VPluggedMemoryMapB5__12__F0.h"
#include "model/ModelServices.h"
#include "platform/UiText.h"
#include "platform/ui/RadioGroup.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEventLoop>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// The battery and memory controls are created hidden, and Init resets them with the rest; the tab
// order leaves them out.
TFormB5__12__F0opts::TFormB5__12__F0opts(QWidget* owner) : platform::Form(owner)
{
  setObjectName("FormB5__12__F0opts");
  setWindowFlags(Qt::Dialog);
  setWindowTitle("FormB5__12__F0opts");
  SetBorderStyle(platform::BorderStyle::bsDialog);
  QFont f = font();
  f.setFamily("MS Shell Dlg 2");
  f.setPixelSize(11);
  setFont(f);
  setFixedSize(297, 219);

  LabelCaption = pagectl::Make<QLabel>(this, "LabelCaption", 8, 0, 273, 25);
  LabelCaption->setText("Select installed options");
  LabelCaption->setAlignment(Qt::AlignCenter);
  QFont bold = LabelCaption->font();
  bold.setBold(true);
  bold.setPixelSize(16);
  LabelCaption->setFont(bold);
  // Room for the three variants of version 3.
  RGroupBase = pagectl::Make<platform::RadioGroup>(this, "RGroupBase", 16, 32, 129, 85);
  RGroupBase->setTitle(" Base variant ");
  RGroupBase->SetItems({"KX9-A", "KX9-D"});
  CheckBattery = pagectl::Make<QCheckBox>(this, "CheckBattery", 152, 32, 121, 17);
  CheckBattery->setText("Battery present");
  CheckBattery->hide();
  LabelMemory = pagectl::Make<QLabel>(this, "LabelMemory", 152, 64, 129, 13);
  LabelMemory->setText("Memory size:");
  LabelMemory->hide();
  ComboMemory = pagectl::Make<QComboBox>(this, "ComboMemory", 152, 80, 97, 21);
  ComboMemory->addItems({"No memory", "64 KB", "128 KB", "256 KB", "512 KB", "1024 KB", "2048 KB"});
  ComboMemory->hide();
  LabelBrdex = pagectl::Make<QLabel>(this, "LabelBrdex", 16, 124, 129, 15);
  LabelBrdex->setText("Expansion board:");
  ComboBrdex = pagectl::Make<QComboBox>(this, "ComboBrdex", 16, 140, 129, 21);
  ComboBrdex->addItems({"(not present)", "KX9-EXP"});
  BtnOk = pagectl::Make<QPushButton>(this, "BtnOk", 120, 172, 81, 25);
  BtnOk->setText("OK");
  BtnOk->setDefault(true);
  BtnCancel = pagectl::Make<QPushButton>(this, "BtnCancel", 208, 172, 73, 25);
  BtnCancel->setText("Cancel");
  connect(BtnOk, &QPushButton::clicked, this, [this] { BtnOkClick(); });
  connect(BtnCancel, &QPushButton::clicked, this, [this] { BtnCancelClick(); });
  // A negative index means that no variant is chosen; OK stays disabled then, so a click cannot
  // pass such an index on.
  connect(RGroupBase, &platform::RadioGroup::ItemIndexChanged, this, [this](int index) { BtnOk->setEnabled(index >= 0); });
  setTabOrder(RGroupBase, ComboBrdex);
  setTabOrder(ComboBrdex, BtnOk);
  setTabOrder(BtnOk, BtnCancel);
}

void TFormB5__12__F0opts::Init(bool allowT, char variant, const std::string& expansion)
{
  const b5::TB5OptsDialogState s = b5::OptsDialogInit(allowT, variant, expansion);
  QStringList items;
  for (const std::string& item : s.VariantItems) items << QString::fromStdString(item);
  // The list is replaced before the index is set, because the index counts positions in the new
  // list.
  if (RGroupBase->Items() != items) RGroupBase->SetItems(items);
  RGroupBase->SetItemIndex(s.VariantIndex);
  // Set here as well as by the signal, so the button is right even if setting the index changes
  // nothing.
  BtnOk->setEnabled(s.VariantIndex >= 0);
  // The variants' group takes the height its items need (version 3 has three); what lies below follows.
  RGroupBase->resize(RGroupBase->width(), std::max(65, RGroupBase->minimumSizeHint().height()));
  // With a group 65 high at y 32 the bottom is 96 and below is 104: the combo lands at 120, the
  // buttons at 152 and the form is 219 high. A group of 85 moves all of that down by 20.
  const int below = RGroupBase->geometry().bottom() + 8;
  LabelBrdex->move(LabelBrdex->x(), below);
  ComboBrdex->move(ComboBrdex->x(), below + 16);
  BtnOk->move(BtnOk->x(), below + 48);
  BtnCancel->move(BtnCancel->x(), below + 48);
  setFixedSize(width(), below + 115);
  // Cancel leaves this letter in place, and the chooser hands it out in that case too.
  VariantLetter = s.VariantLetter;
  ComboMemory->setCurrentIndex(0);
  CheckBattery->setChecked(false);
  BoardText.clear();
  ExpansionText.clear();
  ComboBrdex->setEnabled(s.ExpansionEnabled);
  ComboBrdex->setCurrentIndex(s.ExpansionIndex);
}

void TFormB5__12__F0opts::showEvent(QShowEvent* e)
{
  // The form translator leaves list items alone; the first item has a text of its own.
  ComboBrdex->setItemText(0, platform::UiToQString(modelsvc::Text("FormB5__12__F0opts", "ComboBrdex_0", "(not present)")));
  platform::Form::showEvent(e);
}

void TFormB5__12__F0opts::BtnOkClick()
{
  const b5::TB5OptsResult r = b5::OptsDialogOk(RGroupBase->ItemIndex(), ComboBrdex->currentIndex());
  VariantLetter = r.VariantLetter;
  BoardText = r.BoardText;
  ExpansionText = r.ExpansionText;
  Finish(b5::kModalOk);
}

void TFormB5__12__F0opts::BtnCancelClick() { Finish(b5::kModalCancel); }

void TFormB5__12__F0opts::keyPressEvent(QKeyEvent* event)
{
  // Escape takes the Cancel path so that Finish records a result and ends the loop in ShowModal.
  if (event->key() == Qt::Key_Escape) BtnCancelClick();
  else platform::Form::keyPressEvent(event);
}

// Both loop conditions of ShowModal end here: running_ becomes false and the window is hidden.
void TFormB5__12__F0opts::Finish(int result)
{
  ModalResult = result;
  running_ = false;
  hide();
}

int TFormB5__12__F0opts::ShowModal()
{
  // Zero stands for undecided. A window closed by its frame never reaches Finish, so the zero
  // remains and is returned as kModalCancel.
  ModalResult = 0;
  if (QWidget* over = QApplication::activeWindow())
    move(over->geometry().center() - QPoint(width() / 2, height() / 2));
  // Qt applies a change of modality when the window is next shown, so this must precede show().
  setWindowModality(Qt::ApplicationModal);
  running_ = true;
  show();
  QEventLoop loop;
  while (running_ && isVisible()) loop.processEvents(QEventLoop::WaitForMoreEvents);
  running_ = false;
  hide();
  return ModalResult == 0 ? b5::kModalCancel : ModalResult;
}

B5OptionsChooser MakeB5OptionsChooser()
{
  // The fields are copied whatever the outcome, so the caller has to look at the returned modal
  // result before using them.
  return [](bool allowT, char variant, const std::string& expansion, b5::TB5OptsResult& result) {
    TFormB5__12__F0opts dialog;
    dialog.Init(allowT, variant, expansion);
    const int modal = dialog.ShowModal();
    result.VariantLetter = dialog.VariantLetter;
    result.BoardText = dialog.BoardText;
    result.ExpansionText = dialog.ExpansionText;
    return modal;
  };
}

#include "moc_TFormB5__12__F0opts.cpp"
