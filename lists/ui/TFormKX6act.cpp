/*
 * Extends the user picker with the text of an action: a memo and a button above the user lists.
 * TFormKX6actBase rearranges the top of the inherited grid, and the SMS and tone windows supply
 * the memo and the row under it. The SMS window can also insert a macro at the caret.
 * ActionPickerFormClass turns a class name into a factory for the matching window.
 */
#include "lists/ui/TFormKX6act.h"

#include "foundation/ZelUtils.h"
#include "lists/MacroTable.h"
#include "lists/ui/ActionHost.h"
#include "lists/ui/TActionMemo.h"
#include "lists/ui/TFormChooseMacro.h"
#include "lists/ui/VKX6UserList2Form.h"
#include "model/ModelServices.h"
#include "model/ui/FormHelpers.h"
#include "platform/UiText.h"
#include "platform/ui/FormBuilder.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTextCursor>
#include <QVBoxLayout>

TFormKX6actBase::TFormKX6actBase(QWidget* parent) : TFormKX6UserList(parent)
{
  LabelMain->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void TFormKX6actBase::SetInitialFocus()
{
  // Called virtually, so the focus goes to the memo of the derived window, which may be missing.
  if (TActionMemo* m = Memo()) m->setFocus();
}

void TFormKX6actBase::PlaceTop(TActionMemo* memo, QWidget* below)
{
  // The cast holds because the TFormKX6UserList constructor installs a QGridLayout. LabelMain must
  // leave its cell first, as the new container takes the same cell and span.
  auto* grid = static_cast<QGridLayout*>(layout());
  grid->removeWidget(LabelMain);
  auto* top = new QWidget(this);
  auto* box = new QVBoxLayout(top);
  box->setContentsMargins(0, 0, 0, 0);
  LabelMain->setParent(top);
  box->addWidget(LabelMain);
  box->addWidget(memo);
  box->addWidget(below);
  grid->addWidget(top, 0, 0, 1, 3);
}

TFormKX6actSMS::TFormKX6actSMS(QWidget* parent) : TFormKX6actBase(parent)
{
  setObjectName("FormKX6actSMS");
  Memo1 = new TActionMemo(this);
  Memo1->setObjectName("Memo1");
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  Memo1->setFixedHeight(90);
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  // Built on row, not on the window, so the buttons belong to the strip that PlaceTop puts under
  // the memo.
  const platform::FormBuilder ui = formhelpers::Builder(row);
  BtnPreview = ui.Button("BtnPreview", "Náhled");
  BtnPreview->setEnabled(false);
  BBtnMacro = ui.Button("BBtnMacro", "Vložit makro...");
  h->addWidget(BBtnMacro);
  h->addStretch();
  h->addWidget(BtnPreview);
  PlaceTop(Memo1, row);
  ui.OnClick(BBtnMacro, "TFormKX6actSMS.BBtnMacroClick", [this] { BBtnMacroClick(); });
}

QAbstractButton* TFormKX6actSMS::ActionButton() const { return BtnPreview; }

void TFormKX6actSMS::BBtnMacroClick()
{
  TFormChooseMacro* chooser = MacroChooser();
  MacroRow row{};
  // A cancelled choice leaves the memo as it was.
  if (!chooser || chooser->Choose(row) < 0) return;
  QTextCursor c = Memo1->textCursor();
  // Works on a copy of the cursor: the caret position stays, only the selection is dropped.
  c.clearSelection();
  // The memo's caret counts characters of the text without CR.
  std::string plain;
  // With "ab\r\ncd" and the caret before c, the memo says 3 while the string with CR would need 4;
  // without CR both agree.
  for (char ch : Memo1->GetText())
    if (ch != '\r') plain += ch;
  const MacroInsertion ins = InsertMacro(plain, c.position(), row);
  Memo1->SetText(ins.Text);
  // The cursor is fetched again because SetText replaced the text. The first setPosition sets the
  // anchor, the second drags the caret: start 10 and length 4 select 10 to 14.
  c = Memo1->textCursor();
  c.setPosition(ins.SelStart);
  c.setPosition(ins.SelStart + ins.SelLength, QTextCursor::KeepAnchor);
  Memo1->setTextCursor(c);
  Memo1->setFocus();
}

TFormKX6actDTMF::TFormKX6actDTMF(QWidget* parent) : TFormKX6actBase(parent)
{
  setObjectName("FormKX6actDTMF");
  Memo2 = new TActionMemo(this);
  Memo2->setObjectName("Memo2");
  Memo2->MaxLength = MaxTones;
  Memo2->setFixedHeight(40);
  auto* row = new QWidget(this);
  auto* h = new QHBoxLayout(row);
  h->setContentsMargins(0, 0, 0, 0);
  const platform::FormBuilder ui = formhelpers::Builder(row);
  LabelExplain = ui.Label("LabelExplain", "Povolené znaky: 0,1,2,3,4,5,6,7,8,9,A,B,C,D,*,#  ; pro pauzu použijte znak ,");
  BBtnPlay = ui.Button("BBtnPlay", "Přehrát");
  BBtnPlay->setEnabled(false);
  h->addWidget(LabelExplain, 1);
  h->addWidget(BBtnPlay);
  PlaceTop(Memo2, row);
}

QAbstractButton* TFormKX6actDTMF::ActionButton() const { return BBtnPlay; }

// Differs from the DTMF window only in its object name and in the class name it answers to.
TFormKX6actDomino::TFormKX6actDomino(QWidget* parent) : TFormKX6actDTMF(parent) { setObjectName("FormKX6actDomino"); }

TPickerFormClass ActionPickerFormClass(const std::string& name)
{
  // The strings must match those in IsFormClass. The windows are created without a parent, and an
  // unknown name gets the plain picker.
  if (name == "TFormKX6actSMS") return {name, [] { return new TFormKX6actSMS; }};
  if (name == "TFormKX6actDTMF") return {name, [] { return new TFormKX6actDTMF; }};
  if (name == "TFormKX6actDomino") return {name, [] { return new TFormKX6actDomino; }};
  return PlainPickerFormClass();
}

#include "moc_TFormKX6act.cpp"
