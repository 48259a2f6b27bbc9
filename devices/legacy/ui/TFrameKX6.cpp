/*
 * Lays out the KX6 pages on top of what the TOlderPageFrame constructor has already made, so the
 * sheets used here exist before this constructor's body runs. The general options, the hidden
 * virtual-inputs page and the international number form come first, then the group captions and
 * the renamed negation captions, and docking is connected last. The existing column captions are
 * looked up by object name, which ties this code to the names the base pages use. CurrentFrameKX6
 * points to the frame made last, for as long as that frame lives.
 */
#include "devices/legacy/ui/TFrameKX6.h"

#include "devices/pages/ui/FramePages.h"
#include "devices/pages/ui/PageControls.h"
#include "platform/ui/TabPages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

#include <tuple>

TFrameKX6* TFrameKX6::CurrentFrameKX6 = nullptr;

namespace {

QString Kx6Text(const char* utf8) { return QString::fromUtf8(utf8); }

} // namespace

TFrameKX6::TFrameKX6(QWidget* owner, const PageFrameWindows& windows)
    : TOlderPageFrame(owner, windows, {"PageControlKX6", false, false, true, 100, true, true})
{
  setObjectName(QStringLiteral("FrameKX6"));
  PageControlKX6 = Pages;
  CurrentFrameKX6 = this;
  BuildGeneralKX6();
  SheetVDins = new QWidget;
  SheetVDins->setObjectName(QStringLiteral("SheetVDins"));
  // The index is taken before the insertion, so the new page gets the outputs' place and the
  // outputs move one to the right: with the outputs at 3, this page becomes 3 and they become 4.
  Pages->insertTab(Pages->indexOf(SheetDOuts), SheetVDins, Kx6Text("Virtuální vstupy"));
  platform::SetPageShown(*Pages, SheetVDins, false);

  // The international form lives on the phone page here.
  QWidget* p = SheetNumbers;
  pagectl::Label(p, "LabelInternationalPrefix", "Mezinárodní předvolba", 320, 78, 150);
  EditInternationalPrefix = pagectl::Edit(p, kRows, "EditInternationalPrefix", 475, 76, 70, 10);
  CheckAlwaysInterNumber = pagectl::Check(p, "CheckAlwaysInterNumber", "Vždy mezinárodní tvar čísel", 320, 104, 280);
  BuildColumnGroupsKX6();
  // Comes after the pages are in place: a docked window's tab is moved to the end only at the
  // moment it docks, so a page appended later would stand behind it.
  InitDocking(Pages);
}

TFrameKX6::~TFrameKX6()
{
  // A newer frame may have taken over the pointer already; clearing it unconditionally would lose
  // that frame.
  if (CurrentFrameKX6 == this) CurrentFrameKX6 = nullptr;
}

void TFrameKX6::BuildGeneralKX6()
{
  QWidget* g = SheetGeneral;
  grbInit = pagectl::Make<QGroupBox>(g, "grbInit", 4, 4, 300, 80);
  grbInit->setTitle(Kx6Text(" Inici"));
  // The unit takes neither the SMS centre nor the modem inits; their controls stay hidden and unbound.
  QLabel* sca = InitRows("PIN:", 110, 120, 172);
  QLabel* inits = pagectl::Label(grbInit, "LabelModemInits", "Inicializace modemu:", 8, 100, 110);
  MemoModemInits = pagectl::Make<QPlainTextEdit>(grbInit, "MemoModemInits", 120, 98, 172, 40);
  // An explicit hide() lasts when the parent is shown later, so these four stay out of sight with
  // the page open. The memo's position, 98 down in a box 80 high, therefore does not matter.
  for (QWidget* hidden : std::initializer_list<QWidget*>{sca, ComboSCA, inits, MemoModemInits}) hidden->hide();

  grbOther = pagectl::Make<QGroupBox>(g, "grbOther", 310, 4, 298, 212);
  grbOther->setTitle(Kx6Text(" Ostatní"));
  CheckStateToT0 = pagectl::Check(grbOther, "CheckStateToT0", "Posílat stav vždy i na T1", 8, 20, 282);
  CheckPINAuth = pagectl::Check(grbOther, "CheckPINAuth", "Vyžadovat autentifikaci PINem", 8, 40, 282);
  auto* line = pagectl::Make<QFrame>(grbOther, "BevelOther", 8, 64, 282, 2);
  line->setFrameShape(QFrame::HLine);
  line->setFrameShadow(QFrame::Sunken);
  // Each pair of messages stands under its one caption; its two boxes say which way it goes.
  const auto message = [this](QCheckBox*& check, QLineEdit*& edit, const char* checkName, const char* caption,
                              const char* editName, int y) {
    check = pagectl::Check(grbOther, checkName, caption, 20, y + 1, 136);
    // The edit starts 2 past the check box (20 + 136 = 156) and ends at 158 + 132 = 290, flush
    // with the captions, which run from 8 for 282.
    edit = pagectl::Edit(grbOther, kRows, editName, 158, y, 132, 253);
  };
  pagectl::Label(grbOther, "LabelMainPwrKX6", "Změně napájení", 8, 72, 282);
  message(CheckMainPwrOn, EditACOnMsg, "CheckMainPwrOnKX6", "obnovení", "EditMainPwrOnMsg", 90);
  message(CheckMainPwrOff, EditACOffMsg, "CheckMainPwrOffKX6", "výpadek", "EditMainPwrOffMsg", 114);
  pagectl::Label(grbOther, "LabelDevicePwrKX6", "Zapnutí/vypnutí", 8, 140, 282);
  message(CheckSendOnMsg, EditOnMsg, "CheckSendOnMsgKX6", "zapnutí", "EditOnMsg", 158);
  message(CheckSendOffMsg, EditOffMsg, "CheckSendOffMsgKX6", "vypnutí", "EditOffMsg", 182);
  // The short captions make sense only under their group's label, so the hints spell out the whole
  // event.
  CheckMainPwrOn->setToolTip(Kx6Text("Zpráva při obnovení napájení"));
  CheckMainPwrOff->setToolTip(Kx6Text("Zpráva při výpadku napájení"));
  CheckSendOnMsg->setToolTip(Kx6Text("Zpráva při zapnutí"));
  CheckSendOffMsg->setToolTip(Kx6Text("Zpráva před vypnutím"));
}

void TFrameKX6::BuildColumnGroupsKX6()
{
  // The state texts and the event messages each carry a caption over their columns, in the row
  // above the column captions that the turned captions leave free.
  const auto group = [](QWidget* page, const char* name, const char* caption, const char* first, const char* last) {
    // Both captions must already be on the page under these names, because the results are used
    // without a null test.
    const QWidget* from = page->findChild<QWidget*>(QString::fromLatin1(first));
    const QWidget* to = page->findChild<QWidget*>(QString::fromLatin1(last));
    // QRect::right() is the last pixel inside the rectangle, hence the + 1. With the first caption
    // at 100 and the last one at 180 and 40 wide, right() is 219 and the group caption is 120
    // wide.
    QLabel* l = pagectl::Label(page, name, caption, from->x(), 4, to->geometry().right() + 1 - from->x(), 16);
    l->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
  };
  group(SheetDIns, "LabelDInState", "--- Stav ---", "LabelDinStateL", "LabelDinStateH");
  group(SheetDIns, "LabelDInEvent", "--- Událost ---", "LabelDinMessLH", "LabelDinMessHL");
  // This unit names the negation column "Negace".
  for (auto [page, from, to] : {std::tuple{SheetDIns, "LabelDinCpl", "LabelDinNegate"},
                                std::tuple{SheetDOuts, "LabelDoutCpl", "LabelDoutNegate"}}) {
    auto* l = page->findChild<QLabel*>(QString::fromLatin1(from));
    // The language files translate controls by object name, so the new name selects this unit's
    // wording and the text below is the Czech one. From here on a search for the old name finds
    // nothing.
    l->setObjectName(QString::fromLatin1(to));
    l->setText(Kx6Text("Negace"));
  }
}

#include "moc_TFrameKX6.cpp"
