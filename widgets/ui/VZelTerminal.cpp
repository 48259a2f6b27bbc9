/*
 * Shows coloured traffic in a read-only view, sends what the user types, and keeps its form
 * floating or docked as a tab page. Text to show goes through AddChars, where secrets_ processes
 * it before the view, raw log and logger get it. The send line and the hex line mirror each other,
 * with echo_ stopping the loop, and the bytes sent are read from the hex line. docked_ holds the
 * wish and GetDocked the fact; ApplyDocking brings them together. Closing can release the form, so
 * methods check form_ before using it.
 */
#include "widgets/ui/VZelTerminal.h"

#include "foundation/HexText.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelUtils.h"
#include "foundation/ui/VZelAppInfo.h"
#include "foundation/ui/ZelFormUtils.h"
#include "platform/Clock.h"
#include "platform/Registry.h"
#include "platform/UiText.h"
#include "platform/ui/RadioGroup.h"
#include "platform/ui/Screen.h"
#include "widgets/ZelLogger.h"

#include <algorithm>

#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// The view shows line breaks of the traffic as paragraph breaks.
QString ViewText(const std::string& bytes)
{
  QString s = platform::UiToQString(bytes);
  // Pairs must be replaced first, or the next step would make two breaks of each.
  s.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

QColor Rgb(uint32_t rgb) { return QColor::fromRgb(static_cast<QRgb>(rgb)); }

} // namespace

// ---------------------------------------------------------------------------------------------
// VZelTerminalForm

VZelTerminalForm::VZelTerminalForm(VZelTerminal& terminal, QObject* owner) : platform::Form(nullptr, owner), terminal_(terminal)
{
  // Floating, it stays open beside the main window, clear of its menu and buttons.
  SetPlacement(platform::Placement::BesideMain);
  View = new QTextEdit(this);
  View->setReadOnly(true);
  View->setLineWrapMode(QTextEdit::NoWrap);
  View->setAcceptRichText(false);
  View->setUndoRedoEnabled(false); // a traffic log has nothing to undo
  View->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
  ManualLine = new QComboBox(this);
  ManualLine->setEditable(true);
  // SendLine alone decides what enters the history, so the combo box must not insert on Enter.
  ManualLine->setInsertPolicy(QComboBox::NoInsert);
  // Completion could extend a typed command with the rest of an earlier one.
  ManualLine->setCompleter(nullptr);
  ManualLine->setDuplicatesEnabled(true);
  HexManualLine = new QLineEdit(this);
  HexManualLine->hide();
  SendLinebutton = new QPushButton(QString::fromUtf8("Odeslat"), this);
  SendLinebutton->setToolTip(QString::fromUtf8("Odeslat s odřádkováním"));
  BtnDirect = new QPushButton(QString::fromUtf8("Přímo"), this);
  BtnDirect->setToolTip(QString::fromUtf8("Odeslat bez odřádkování"));
  Clear = new QPushButton(QString::fromUtf8("Vymazat"), this);
  Clear->setToolTip(QString::fromUtf8("Vymazat historii"));
  BtnUndock = new QPushButton(QString::fromUtf8("Uvolnit okno"), this);
  BtnUndock->setToolTip(QString::fromUtf8("Uvolnit okno terminálu"));
  RGroupMode = new platform::RadioGroup(this);
  RGroupMode->setTitle(QString::fromUtf8("Režim"));
  RGroupMode->hide();
  DebugInTime = new QLineEdit(this);
  DebugInTime->setReadOnly(true);
  DebugInTime->hide();
  DebugOutTime = new QLineEdit(this);
  DebugOutTime->setReadOnly(true);
  DebugOutTime->hide();
  for (QWidget* w : {static_cast<QWidget*>(View), static_cast<QWidget*>(ManualLine), static_cast<QWidget*>(HexManualLine),
                     static_cast<QWidget*>(SendLinebutton), static_cast<QWidget*>(BtnDirect), static_cast<QWidget*>(this)})
    w->installEventFilter(this);
  // The editor inside the combo box is a widget of its own and gets the keys, so it needs the
  // filter too.
  ManualLine->lineEdit()->installEventFilter(this);
  resize(400, 450);
}

void VZelTerminalForm::LayoutControls()
{
  const int w = width(), h = height();
  const bool hex = terminal_.ShowHexEdit();
  // Rows are measured from the bottom edge. With h = 450 the send line is at 358; with the hex
  // line shown it moves up to 335 and the hex line takes 358.
  const int sendY = hex ? h - 92 - 23 : h - 92;
  ManualLine->setGeometry(2, sendY, w - 4, 21);
  HexManualLine->setGeometry(2, h - 92, w - 4, 21);
  HexManualLine->setVisible(hex);
  View->setGeometry(0, 0, w - 2, sendY - 2);
  // The buttons are as wide as "Uvolnit okno", the longest of their captions.
  SendLinebutton->setGeometry(8, h - 62, 87, 25);
  BtnDirect->setGeometry(100, h - 62, 87, 25);
  Clear->setGeometry(8, h - 30, 87, 25);
  BtnUndock->setGeometry(100, h - 30, 87, 25);
  // Four or more modes take two columns. The group then grows from 81 to 121 wide, and the time
  // boxes move right by 40 and shrink by 40, so their right edge stays at 390.
  const int columns = RGroupMode->Items().size() >= 4 ? 2 : 1;
  RGroupMode->setGeometry(192, h - 69, 40 * columns + 41, 61);
  const int shift = 40 * (columns - 1);
  DebugInTime->setGeometry(274 + shift, h - 61, 116 - shift, 21);
  DebugOutTime->setGeometry(274 + shift, h - 29, 116 - shift, 21);
}

void VZelTerminalForm::resizeEvent(QResizeEvent* e)
{
  platform::Form::resizeEvent(e);
  LayoutControls();
  // Docked, the size belongs to the tab page and must not replace the remembered floating size.
  if (isWindow() && !terminal_.GetDocked()) {
    terminal_.formWidth_ = width();
    terminal_.formHeight_ = height();
  }
}

void VZelTerminalForm::moveEvent(QMoveEvent* e)
{
  platform::Form::moveEvent(e);
  // Inside a page x and y are relative to the page, so only a floating position is remembered.
  if (isWindow()) {
    terminal_.formLeft_ = x();
    terminal_.formTop_ = y();
  }
}

void VZelTerminalForm::closeEvent(QCloseEvent* e)
{
  bool accept = true;
  // This may schedule the form for deletion and clear form_, yet the form itself lives on until
  // the event loop runs again.
  terminal_.FormClosing(accept);
  if (accept) e->accept();
  else e->ignore();
}

void VZelTerminalForm::changeEvent(QEvent* e)
{
  platform::Form::changeEvent(e);
  if (e->type() != QEvent::ActivationChange) return;
  // Losing activation saves the history.
  if (!isActiveWindow()) terminal_.FormDeactivated();
  else if (isWindow()) KeepCaptionOnScreen(this, 10);
}

bool VZelTerminalForm::eventFilter(QObject* watched, QEvent* e)
{
  if (e->type() != QEvent::KeyPress) return platform::Form::eventFilter(watched, e);
  try {
    auto* key = static_cast<QKeyEvent*>(e);
    // Key events can arrive through the combo box or through its inner editor, and both count as
    // the send line.
    const bool inSendLine = watched == ManualLine || watched == ManualLine->lineEdit();
    const bool plain = !(key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    const bool popupOpen = ManualLine->view() && ManualLine->view()->isVisible();
    QScrollBar* bar = View->verticalScrollBar();

    if (watched == HexManualLine) {
      if (key->key() == Qt::Key_Escape) {
        // Clearing this line empties the send line as well, through HexLineChanged.
        HexManualLine->clear();
        ManualLine->setFocus();
        return true;
      }
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // Enter in the hex line sends the bytes as they stand, with no terminator and no history
        // entry.
        terminal_.SendDirect();
        return true;
      }
    }
    if (inSendLine) {
      if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
        // SendLine may rebuild the list, so the popup is closed before that.
        ManualLine->hidePopup();
        terminal_.SendLine();
        return true;
      }
      if (key->key() == Qt::Key_Z && (key->modifiers() & Qt::ControlModifier)) {
        // Ctrl+Z sends the line with the control code 26 as its terminator. The code holds for one
        // send, as SendBytes sets the terminator back to 0.
        terminal_.SetNextTerminator(26);
        terminal_.SendLine();
        return true;
      }
      // While the popup is open, Escape is passed on and does not send anything.
      if (key->key() == Qt::Key_Escape && !popupOpen) {
        terminal_.SetNextTerminator(27);
        terminal_.SendLine();
        return true;
      }
    }
    // The send button is left out, so arrow and page keys keep their usual meaning there.
    if (plain && watched != SendLinebutton) {
      switch (key->key()) {
      case Qt::Key_PageUp: bar->triggerAction(QAbstractSlider::SliderPageStepSub); return true;
      case Qt::Key_PageDown: bar->triggerAction(QAbstractSlider::SliderPageStepAdd); return true;
      case Qt::Key_Up:
      case Qt::Key_Down:
        if (inSendLine) {
          ManualLine->showPopup();
        } else {
          bar->triggerAction(key->key() == Qt::Key_Up ? QAbstractSlider::SliderSingleStepSub
                                                      : QAbstractSlider::SliderSingleStepAdd);
        }
        return true;
      default: break;
      }
    }
    // Typing while the view or a send button has the focus goes to the send line.
    const bool typingTarget = watched == View || watched == SendLinebutton || watched == BtnDirect;
    if (typingTarget) {
      if (key->key() == Qt::Key_Space && watched != View) return false; // presses the button
      if (key->key() == Qt::Key_Backspace) {
        // The focus is not in the send line, so the deletion is done by hand; the hex line follows
        // through ManualLineChanged.
        QString t = ManualLine->currentText();
        t.chop(1);
        ManualLine->setEditText(t);
        return true;
      }
      const QString text = key->text();
      // Shortcuts with Ctrl or Alt and keys without a printable character are not typed into the
      // line.
      if (!text.isEmpty() && text.at(0).isPrint() && !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        ManualLine->setEditText(ManualLine->currentText() + text);
        return true;
      }
    }
  } catch (const std::exception& ex) {
    // Qt does not support exceptions leaving an event handler, so the error is noted and the key
    // counts as handled.
    DebugNote(std::string("terminal key: ") + ex.what());
    return true;
  }
  return platform::Form::eventFilter(watched, e);
}

// ---------------------------------------------------------------------------------------------
// VZelTerminal

VZelTerminal::VZelTerminal(QObject* owner, const QString& name) : QObject(owner)
{
  lines_.ShowOptions = vztsoShowTimes;
  // The form's parent is the owner and not this object, so the destructor has to delete it itself.
  form_ = new VZelTerminalForm(*this, owner);
  VZelTerminalForm* f = form_;
  // FormClosing decides what a close means, so Qt must not delete the form on its own.
  f->setAttribute(Qt::WA_DeleteOnClose, false);
  connect(f->SendLinebutton, &QPushButton::clicked, this, [this] {
    // An exception from the send handler must not travel through Qt's signal delivery.
    try {
      SendLine();
    } catch (const std::exception& e) {
      DebugNote(e.what());
    }
  });
  connect(f->BtnDirect, &QPushButton::clicked, this, [this] {
    try {
      SendDirect();
    } catch (const std::exception& e) {
      DebugNote(e.what());
    }
  });
  connect(f->Clear, &QPushButton::clicked, this, [this] { ClearView(); });
  connect(f->BtnUndock, &QPushButton::clicked, this, [this] { Undock(); });
  connect(f->ManualLine, &QComboBox::editTextChanged, this, [this] { ManualLineChanged(); });
  connect(f->HexManualLine, &QLineEdit::textChanged, this, [this] { HexLineChanged(); });
  connect(f->RGroupMode, &platform::RadioGroup::ItemIndexChanged, this, [this](int i) { modeIndex_ = i; });
  // The form must exist by now, since SetName names its controls as well.
  SetName(name);
  SetCaption(caption_);
  f->setGeometry(formLeft_, formTop_, formWidth_, formHeight_);
  ApplyWindowFlags();
  ApplyHexEditLayout();
  // Starting 2000 ticks in the past makes the first displayed delay 2000 or more.
  lastTraffic_ = platform::TickCount() - 2000;
  ApplyDocking();
}

VZelTerminal::~VZelTerminal()
{
  if (log_) log_->close();
  logger_.reset();
  pageControl_ = nullptr;
  // The form keeps a reference to this object and calls it from its event handlers, so it must not
  // outlive it. Docked, it is a child of the page and goes first.
  delete form_.data();
  if (page_) delete page_.data();
}

void VZelTerminal::SetName(const QString& name)
{
  // The object name is also part of the registry key of the history, so it must be set before
  // Loaded reads that history.
  setObjectName(name);
  if (!form_) return;
  VZelTerminalForm* f = form_;
  f->setObjectName(name + "_Form");
  f->View->setObjectName(name + "_RichEdit");
  f->ManualLine->setObjectName(name + "_ManualLine");
  f->HexManualLine->setObjectName(name + "_HexManualLine");
  f->SendLinebutton->setObjectName(name + "_SendLinebutton");
  f->BtnDirect->setObjectName(name + "_BtnDirect");
  f->Clear->setObjectName(name + "_Clear");
  f->BtnUndock->setObjectName(name + "_BtnUndock");
  f->RGroupMode->setObjectName(name + "_RGroupMode");
  f->DebugInTime->setObjectName(name + "_DebugInTime");
  f->DebugOutTime->setObjectName(name + "_DebugOutTime");
}

void VZelTerminal::Loaded()
{
  if (!form_) return;
  VZelTerminalForm* f = form_;
  // Meant to be called once the properties are set: the stored values are applied to the form
  // again, and the history is read last.
  if (f->isWindow()) f->setGeometry(formLeft_, formTop_, formWidth_, formHeight_);
  ApplyDocking();
  SetVisible(visible_);
  SetDebugWindowsVisible(debugWindowsVisible_);
  ApplyHexEditLayout();
  SetModeIndex(modeIndex_);
  if (f->isWindow()) {
    if (const std::optional<QRect> area = platform::CurrentScreenLayout().workArea) {
      QRect g = f->geometry();
      // The size is cut to the work area first, so that the clamps below get a lower bound no
      // greater than the upper one.
      g.setSize(g.size().boundedTo(area->size()));
      // right() is the last column inside, hence the + 1: in an area of columns 0 to 1919, a
      // window 400 wide may start at 1520 at most.
      g.moveLeft(std::clamp(g.left(), area->left(), area->right() + 1 - g.width()));
      g.moveTop(std::clamp(g.top(), area->top(), area->bottom() + 1 - g.height()));
      f->setGeometry(g);
    }
  }
  // The font is set before OnFormCreate, so the handler can still replace it.
  if (auto* owner = qobject_cast<QWidget*>(parent())) f->setFont(owner->font());
  OnFormCreate(this, f, f->View);
  ReadHistory();
}

void VZelTerminal::SetCaption(const QString& caption)
{
  // The caption is stored even without a form or a tab; ApplyDocking uses it when it adds the
  // page.
  caption_ = caption;
  if (!form_) return;
  form_->setWindowTitle(caption);
  if (pageControl_ && page_) pageControl_->setTabText(pageControl_->indexOf(page_), caption);
}

// ----- adding text

void VZelTerminal::AddData(std::string_view text, int lineType) { AddChars(text, lineType); }

void VZelTerminal::AddLine(std::string_view text, int lineType)
{
  // AddLine closes the line after its text, while AddData leaves it open for further pieces.
  AddChars(text, lineType);
  secrets_.End(lineType);
  EndLine();
}

void VZelTerminal::AddChars(std::string_view bytes, int lineType)
{
  if (bytes.empty() || IgnoreAddChars) return;
  // From here on only the result of secrets_ is used, so neither the view nor a log receives the
  // raw bytes.
  const std::string shown = secrets_.Next(bytes, lineType);
  if (lineType >= 0 && lineType < VZelTerminal_lt_NoType) {
    if (form_) {
      // lines_ turns the text into coloured runs, which may differ in length from the input; so
      // the trimming below is given the length of the runs.
      const std::vector<TerminalRun> runs =
          lines_.Add(shown, lineType, platform::Now(), ZelFormatSettings().TimeSeparator);
      long long n = 0;
      for (const TerminalRun& r : runs) n += static_cast<long long>(r.Text.size());
      // The order matters: PrepareAppend saves the reader's place and trims old lines, the
      // insertion follows, and RestoreAfterAppend corrects the saved place by what was trimmed.
      PrepareAppend(n);
      InsertRuns(runs);
      std::string rendered;
      for (const TerminalRun& r : runs) rendered += r.Text;
      AppendLog(rendered);
      RestoreAfterAppend();
    } else {
      // Without a form nothing is rendered, but the type of the open line is still recorded.
      lines_.SetOpenType(lineType);
    }
  }
  // The logger works without a form too. The NoType value is kept for EndLine, which uses it to
  // mark the end of a line.
  if (logger_ && !logger_->LogPath().empty() && lineType != VZelTerminal_lt_NoType) logger_->Write(lineType, shown);
  // Types 0 to 5 count as traffic. The box of the matching direction shows the ticks since the
  // last traffic in either direction.
  if (lineType < 6 && lineType >= 0) {
    const uint32_t now = platform::TickCount();
    if (form_) {
      QLineEdit* edit = IsIncomingLineType(lineType) ? form_->DebugInTime : form_->DebugOutTime;
      edit->setText(QString::number(now - lastTraffic_));
    }
    lastTraffic_ = now;
  }
}

void VZelTerminal::InsertRuns(const std::vector<TerminalRun>& runs)
{
  // A separate cursor is used, so the insertion does not depend on where the user has clicked or
  // selected.
  QTextCursor c(form_->View->document());
  c.movePosition(QTextCursor::End);
  // One edit block lets the document handle all runs as a single change.
  c.beginEditBlock();
  for (const TerminalRun& r : runs) {
    QTextCharFormat format;
    format.setForeground(Rgb(r.Color));
    c.insertText(ViewText(r.Text), format);
  }
  c.endEditBlock();
  // Repainting at once shows the text next to its delay without waiting for the event loop.
  if (debugWindowsVisible_) form_->View->viewport()->repaint();
}

void VZelTerminal::EndLine()
{
  const std::string end = lines_.EndLine();
  // lines_ returns nothing when no line end is due, and then view and raw log stay unchanged.
  if (!end.empty() && form_) {
    PrepareAppend(2);
    QTextCursor c(form_->View->document());
    c.movePosition(QTextCursor::End);
    // The view needs one paragraph break, while the raw log gets the bytes that lines_ returned.
    c.insertText(QStringLiteral("\n"));
    RestoreAfterAppend();
    AppendLog(end);
  }
  // The logger is told of the line end even when the view had none to add.
  if (logger_) logger_->Write(VZelTerminal_lt_NoType, {});
}

void VZelTerminal::ClearView()
{
  if (form_) form_->View->clear();
  // lines_ is reset along with the view, so the next text does not continue a line that is gone.
  lines_.Clear();
}

void VZelTerminal::PrepareAppend(long long n)
{
  QTextEdit* view = form_->View;
  // RestoreAfterAppend relies on this flag, and on the saved positions when it is set.
  hadFocus_ = view->hasFocus();
  // Only a reader holding the focus keeps the place; otherwise the view follows the traffic.
  if (hadFocus_) {
    view->clearFocus();
    const QTextCursor sel = view->textCursor();
    savedAnchor_ = sel.anchor();
    savedPosition_ = sel.position();
    // Lines do not wrap, so the block at the top left corner is the first visible line.
    savedFirstLine_ = view->cursorForPosition(QPoint(0, 0)).blockNumber();
  }
  QTextDocument* doc = view->document();
  // The count includes the final paragraph separator, which is not text.
  const long long length = doc->characterCount() - 1;
  trimmedLines_ = TerminalLinesToTrim(doc->blockCount(), length, n, maxLines_, maxChars_,
                                      [doc](int i) { return static_cast<long long>(doc->findBlockByNumber(i).length()); });
  trimmedChars_ = 0;
  if (trimmedLines_ > 0) {
    QTextCursor c(doc);
    c.movePosition(QTextCursor::Start);
    // This is the first line that stays. With trimmedLines_ = 3 the selection runs from the start
    // to block 3 and removes blocks 0 to 2 with their breaks; with no such block everything goes.
    const QTextBlock keep = doc->findBlockByNumber(trimmedLines_);
    if (keep.isValid()) c.setPosition(keep.position(), QTextCursor::KeepAnchor);
    else c.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    // Kept so that saved positions can be moved back by the same number of characters.
    trimmedChars_ = c.selectionEnd();
    c.removeSelectedText();
  }
}

void VZelTerminal::RestoreAfterAppend()
{
  QTextEdit* view = form_->View;
  QTextDocument* doc = view->document();
  if (hadFocus_) {
    const int first = std::max(0, savedFirstLine_ - trimmedLines_);
    QTextCursor c(doc);
    // Setting the anchor first and then the position with KeepAnchor restores the selection in its
    // original direction.
    c.setPosition(std::max(0, savedAnchor_ - trimmedChars_));
    c.setPosition(std::max(0, savedPosition_ - trimmedChars_), QTextCursor::KeepAnchor);
    view->setTextCursor(c);
    const QTextBlock block = doc->findBlockByNumber(first);
    if (block.isValid()) {
      const int y = static_cast<int>(doc->documentLayout()->blockBoundingRect(block).top());
      // The scroll bar counts pixels, so the top of the block is used. It is set after the cursor,
      // because setTextCursor may scroll.
      view->verticalScrollBar()->setValue(y);
    }
    if (form_->isVisible()) view->setFocus();
  } else {
    // Without a focused reader the cursor goes to the end and the view follows the new text.
    QTextCursor c(doc);
    c.movePosition(QTextCursor::End);
    view->setTextCursor(c);
    view->ensureCursorVisible();
  }
}

// ----- sending

void VZelTerminal::ManualLineChanged()
{
  // A raised echo_ means the other line is being written by code. Without this test the two
  // handlers would keep answering each other and could rewrite what the user is typing.
  if (echo_ > 0 || !form_) return;
  ++echo_;
  // The line goes to the modem as the code page's bytes, so its hex form shows those.
  form_->HexManualLine->setText(QString::fromLatin1(BytesToHexSpaced(platform::QStringToUiLossy(form_->ManualLine->currentText()))));
  --echo_;
}

void VZelTerminal::HexLineChanged()
{
  if (echo_ > 0 || !form_) return;
  ++echo_;
  // The reverse direction: the bytes 41 and 54 typed as hex appear as AT in the send line.
  form_->ManualLine->setEditText(platform::UiToQString(HexTextToBytes(platform::QStringToUi(form_->HexManualLine->text()))));
  --echo_;
}

std::vector<std::string> VZelTerminal::History() const
{
  std::vector<std::string> items;
  if (!form_) return items;
  // The combo box's list is the history, so without a form it is empty.
  for (int i = 0; i < form_->ManualLine->count(); ++i) items.push_back(platform::QStringToUi(form_->ManualLine->itemText(i)));
  return items;
}

void VZelTerminal::SendLine()
{
  if (!form_) return;
  QComboBox* combo = form_->ManualLine;
  const QString line = combo->currentText();
  // An empty line is still sent, with its terminator, but leaves no history entry.
  if (!line.isEmpty()) {
    std::vector<std::string> items = History();
    if (PushTerminalHistory(items, platform::QStringToUi(line))) {
      // Clearing the combo box also empties its editor. Without the guard ManualLineChanged would
      // then empty the hex line, from which the bytes are read below.
      ++echo_;
      combo->clear();
      for (const std::string& item : items) combo->addItem(platform::UiToQString(item));
      --echo_;
      historyChanged_ = true;
    }
  }
  const char terminator = terminator_;
  // Bytes for the modem: a character the code page lacks has no byte to go as.
  SendBytes(TerminalSendBytes(platform::QStringToUiLossy(form_->HexManualLine->text()), true, terminator), true);
}

void VZelTerminal::SendDirect()
{
  // Unlike SendLine this adds no terminator and leaves the history alone.
  if (!form_) return;
  // Bytes for the modem, as in SendLine.
  SendBytes(TerminalSendBytes(platform::QStringToUiLossy(form_->HexManualLine->text()), false, 0), false);
}

void VZelTerminal::SendBytes(std::string bytes, bool includesCr)
{
  // The handler gets the bytes first; the terminator and both lines are reset afterwards, ready
  // for the next input.
  if (OnTermSendData) OnTermSendData(this, bytes, includesCr);
  terminator_ = 0;
  // Checked again here, since the handler may have closed the form.
  if (form_) {
    form_->HexManualLine->clear();
    form_->ManualLine->setEditText(QString());
  }
}

void VZelTerminal::CaretToEnd()
{
  if (!form_) return;
  QLineEdit* line = form_->ManualLine->lineEdit();
  // The selection is dropped so that further typing appends and does not replace the text.
  line->deselect();
  line->end(false);
  form_->HexManualLine->deselect();
  form_->HexManualLine->end(false);
}

// ----- window properties

bool VZelTerminal::Visible() const { return visible_; }

void VZelTerminal::SetVisible(bool visible)
{
  visible_ = visible;
  if (!form_) return;
  // Docked, the form stays shown inside its page: true brings its tab to the front, false only
  // records the wish for later floating.
  if (GetDocked()) {
    if (visible && pageControl_ && page_) pageControl_->setCurrentWidget(page_);
    form_->setVisible(true);
  } else {
    form_->setVisible(visible);
  }
}

// Looks at the real parent, so it can differ from docked_, for example while there is no tab
// widget to dock into.
bool VZelTerminal::GetDocked() const { return form_ && page_ && form_->parentWidget() == page_.data(); }

void VZelTerminal::SetDocked(bool docked)
{
  if (docked == docked_) return;
  docked_ = docked;
  // Without a tab widget the wish is kept and takes effect once SetParentPageControl supplies one.
  ApplyDocking();
}

void VZelTerminal::SetParentPageControl(QTabWidget* tabs)
{
  if (tabs == pageControl_.data()) return;
  // The page must leave the old tabs before the pointer changes. Undock also clears docked_, so
  // the form then floats until docking is asked for again.
  if (GetDocked()) Undock();
  pageControl_ = tabs;
  ApplyDocking();
}

void VZelTerminal::ApplyDocking()
{
  if (!form_) return;
  VZelTerminalForm* f = form_;
  if (pageControl_ && docked_) {
    // Already on a tab of this widget, so there is nothing to do.
    if (GetDocked() && pageControl_->indexOf(page_) >= 0) return;
    // The floating position is kept for undocking; the size was stored by resizeEvent.
    if (f->isWindow()) {
      formLeft_ = f->x();
      formTop_ = f->y();
    }
    // Ends a minimised state, which would make no sense inside a page.
    f->showNormal();
    auto* page = new QWidget;
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    // Qt::Widget takes away the window flags. Changing the parent also hides the form, hence the
    // show below.
    f->setParent(page, Qt::Widget);
    layout->addWidget(f);
    f->show();
    page_ = page;
    pageControl_->addTab(page, caption_);
  } else if (GetDocked()) {
    // The form must leave the page before the page is deleted, because a widget deletes its
    // children.
    f->setParent(nullptr);
    if (page_) {
      if (pageControl_) pageControl_->removeTab(pageControl_->indexOf(page_));
      page_->deleteLater();
      page_ = nullptr;
    }
    // Docking removed the window flags, so they are set again now that the form is a window. This
    // comes before the geometry and visibility are restored.
    ApplyWindowFlags();
    f->setGeometry(formLeft_, formTop_, formWidth_, formHeight_);
    f->setVisible(visible_);
  }
  f->BtnUndock->setEnabled(GetDocked());
}

void VZelTerminal::Undock()
{
  // Undocking also makes the terminal visible, so the form does not vanish when its tab goes.
  docked_ = false;
  visible_ = true;
  ApplyDocking();
}

void VZelTerminal::FormClosing(bool& accept)
{
  switch (TermCloseAction) {
  case trmcaDock:
    // Docking replaces closing, but without a tab widget there is nowhere to dock and the form
    // closes as usual.
    accept = false;
    if (pageControl_) {
      docked_ = true;
      ApplyDocking();
    } else {
      accept = true;
      visible_ = false;
    }
    break;
  case trmcaHide:
    // The close goes ahead and merely hides the form, since deletion on close is switched off.
    visible_ = false;
    break;
  case trmcaFree:
    visible_ = false;
    // The call comes from the form's own closeEvent, so deletion has to wait. Clearing form_ at
    // once makes the other methods treat it as gone.
    form_->deleteLater();
    form_ = nullptr;
    break;
  case trmcaMinimize:
    accept = false;
    form_->showMinimized();
    break;
  }
}

void VZelTerminal::SetDebugWindowsVisible(bool visible)
{
  debugWindowsVisible_ = visible;
  if (!form_) return;
  form_->DebugInTime->setVisible(visible);
  form_->DebugOutTime->setVisible(visible);
}

void VZelTerminal::SetShowHexEdit(bool show)
{
  if (show == showHexEdit_) return;
  showHexEdit_ = show;
  ApplyHexEditLayout();
}

void VZelTerminal::ApplyHexEditLayout()
{
  if (form_) form_->LayoutControls();
}

void VZelTerminal::LayoutModeGroup()
{
  platform::RadioGroup* group = form_->RGroupMode;
  group->setVisible(!group->Items().isEmpty());
  // A group with items has one selected, the first by default; an empty group is hidden.
  if (!group->Items().isEmpty() && group->ItemIndex() < 0) group->SetItemIndex(0);
  modeIndex_ = group->ItemIndex();
  // The number of items decides the number of columns, so the controls are placed again.
  form_->LayoutControls();
}

void VZelTerminal::SetModeItems(const QStringList& items)
{
  if (!form_ || items == form_->RGroupMode->Items()) return;
  form_->RGroupMode->SetItems(items);
  LayoutModeGroup();
}

void VZelTerminal::SetModeIndex(int index)
{
  if (!form_) return;
  const int count = form_->RGroupMode->Items().size();
  // -1 means no selection. Without items the range is -1 to -1, so any index becomes -1.
  index = std::clamp(index, -1, count - 1);
  form_->RGroupMode->SetItemIndex(index);
  modeIndex_ = index;
}

void VZelTerminal::ApplyWindowFlags()
{
  if (!form_ || !form_->isWindow()) return;
  // setWindowFlags hides the window, so a visible one has to be shown again afterwards.
  const bool wasVisible = form_->isVisible();
  // A tool window has no taskbar button of its own.
  Qt::WindowFlags flags = showOnTaskbar_ ? Qt::Window : Qt::Tool;
  if (formOnTop_) flags |= Qt::WindowStaysOnTopHint;
  form_->setWindowFlags(flags);
  if (wasVisible) form_->show();
}

// ----- history, raw log, logger

namespace {

std::string HistoryKey(const VZelAppInfo& app, const QString& name)
{
  return app.GetRegistryPath() + app.GetAppName() + "\\ZelTerminalHistory\\" + name.toStdString();
}

} // namespace

void VZelTerminal::ReadHistory()
{
  if (!appInfo_ || !form_) return;
  platform::Registry reg;
  if (!reg.OpenKeyReadOnly(HistoryKey(*appInfo_, objectName()))) return;
  // Written as "0", "1", ... in list order; the store lists names alphabetically.
  std::vector<std::string> names = reg.GetValueNames();
  // Comparing lengths first gives numeric order: "2" comes before "10", which plain alphabetical
  // order would reverse.
  std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    return a.size() != b.size() ? a.size() < b.size() : a < b;
  });
  // Filling the list changes the editor's text, which must not reach the hex line.
  ++echo_;
  form_->ManualLine->clear();
  for (const std::string& name : names)
    if (std::optional<std::string> line = reg.ReadString(name)) {
      // A code stored by an older version is dropped, and the store rewritten without it.
      if (TerminalLineHoldsSecret(*line)) historyChanged_ = true;
      else form_->ManualLine->addItem(platform::UiToQString(*line));
    }
  // The first item added to an empty combo box becomes the current text, so the editor is cleared
  // again.
  form_->ManualLine->setEditText(QString());
  --echo_;
  // Closed before WriteHistory opens the same key for writing.
  reg.CloseKey();
  if (historyChanged_) WriteHistory();
}

void VZelTerminal::WriteHistory()
{
  if (!appInfo_ || !historyChanged_) return;
  platform::Registry reg;
  // If the key cannot be opened the changed flag stays set, and the next write tries again.
  if (!reg.OpenKey(HistoryKey(*appInfo_, objectName()), true)) return;
  // Old values go first, or a shorter list would leave stale entries behind.
  for (const std::string& name : reg.GetValueNames()) reg.DeleteValue(name);
  const std::vector<std::string> items = History();
  for (size_t i = 0; i < items.size(); ++i) reg.WriteString(std::to_string(i), items[i]);
  historyChanged_ = false;
}

void VZelTerminal::FormDeactivated() { WriteHistory(); }

void VZelTerminal::SetLogFileName(const QString& path)
{
  // The previous file is closed first, so an empty path, or one that cannot be opened, leaves
  // logging off.
  if (log_) log_->close();
  log_.reset();
  if (path.isEmpty()) return;
  auto file = std::make_unique<QFile>(path);
  if (!file->open(QIODevice::ReadWrite)) return; // logging stays off
  // Existing content is kept; the blank lines set the new session apart from it.
  file->seek(file->size());
  file->write("\r\n\r\n");
  log_ = std::move(file);
}

void VZelTerminal::AppendLog(const std::string& bytes)
{
  if (!log_ || bytes.empty()) return;
  log_->seek(log_->size());
  log_->write(bytes.data(), static_cast<qint64>(bytes.size()));
  if (LogFileMaxLen > 0 && log_->size() > LogFileMaxLen) {
    // Keeps the newest nine tenths, so that a full file is not rewritten at each append: a limit
    // of 1000 leaves 900 bytes. A limit of 0 turns trimming off.
    const qint64 keep = LogFileMaxLen / 10 * 9;
    log_->seek(log_->size() - keep);
    const QByteArray tail = log_->read(keep);
    log_->seek(0);
    // The tail overwrites the start of the file, and the resize then cuts off what remains of the
    // old content.
    log_->write(tail);
    log_->resize(tail.size());
  }
  log_->flush();
}

VZelLogger& VZelTerminal::Logger()
{
  // Created on first request; until then AddChars and EndLine skip the logger.
  if (!logger_) logger_ = std::make_unique<VZelLogger>();
  return *logger_;
}

#include "moc_VZelTerminal.cpp"
