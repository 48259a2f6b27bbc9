/*
 * Binds a byte setting to a slider, a combo box, an indexed image or a three-state check box. The
 * bindings keep a current and an accepted state; ShowValue writes the current one to the control,
 * TakeFromControl reads the control back, and Accept and Revert move the state between the two.
 * The combo binding can hold just the bits in Mask, and GetValue then fills in the rest from the
 * parent byte. Value writes to the slider, combo and check box run under Guard, so that they are
 * not handled as user input. XML loading goes to the parent byte.
 */
#include "model/ui/VSettingByteControls.h"

#include "foundation/ZelUtils.h"
#include "foundation/ui/ZelFormUtils.h"
#include "model/BindingForms.h"
#include "model/ModelServices.h"
#include "model/ValueCodings.h"
#include "platform/UiText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QSlider>
#include <QStyledItemDelegate>
#include <algorithm>

void TImageList::Draw(QPainter& painter, int x, int y, int index) const
{
  // An index outside the list, such as -1 for no item, draws nothing.
  if (index >= 0 && index < int(Images.size())) painter.drawPixmap(x, y, Images[size_t(index)]);
}

// ---------------------------------------------------------------------------------------------

VSettingByte2TrackBar::VSettingByte2TrackBar(VSettingByte& byte, QSlider* trackBar, uint8_t mask,
                                             std::vector<uint8_t> table)
    : TControlBinding(byte), Mask(mask), Table(std::move(table))
{
  // A byte has 256 different values, so a longer table is cut.
  if (Table.size() > 256) Table.resize(256);
  if (!trackBar) return;
  Control_ = trackBar;
  TControlBinding::Hook(trackBar, TrackHooks);
  trackBar->setEnabled(true);
  trackBar->setVisible(true);
}

QSlider* VSettingByte2TrackBar::TrackBar() const { return ControlAs<QSlider>(); }

void VSettingByte2TrackBar::AttachControl(QSlider* trackBar)
{
  Rebind(trackBar, TrackHooks);
  if (!trackBar) return;
  // Shown while the bar may still be disabled; enabling comes last, when the bar already stands at
  // the value.
  ShowValue();
  ShowColour();
  trackBar->setEnabled(true);
}

bool VSettingByte2TrackBar::SetValue(uint8_t value)
{
  if (value == Current) return false;
  Current = value;
  // Fired after Current is stored, so a handler that reads the binding sees the new value.
  OnValueChange(*this, value);
  return true;
}

bool VSettingByte2TrackBar::Accept()
{
  if (AcceptedValue == Current) return false;
  AcceptedValue = Current;
  return true;
}

bool VSettingByte2TrackBar::Revert()
{
  if (Current == AcceptedValue) return false;
  Current = AcceptedValue;
  // Going back is a change of value as well, so the event fires; Accept leaves the value alone and
  // fires nothing.
  OnValueChange(*this, AcceptedValue);
  return true;
}

bool VSettingByte2TrackBar::ControlDiffers(bool)
{
  QSlider* bar = TrackBar();
  if (!bar) {
    SetErrorFlag(false);
    return false;
  }
  // The position is turned into a byte and compared as such, so Table and Mask count just as when
  // the position is taken.
  return ErrorFlag() || TrackPositionToValue(bar->value(), Current, Mask, Table) != Current;
}

bool VSettingByte2TrackBar::ShowValue()
{
  QSlider* bar = TrackBar();
  if (!bar) return false;
  // What the bar stood for before it is moved; the result compares this with Current.
  const uint8_t v = TrackPositionToValue(bar->value(), Current, Mask, Table);
  {
    // Moving the bar emits its change signal, which must not come back as user input.
    GuardScope g(Guard);
    bar->setValue(TrackValueToPosition(Current, Mask, Table));
  }
  VSettingByteDependant::ShowValue();
  return v != Current;
}

bool VSettingByte2TrackBar::TakeFromControl(bool&)
{
  QSlider* bar = TrackBar();
  // Without a bar there is nothing to read, and a pending error flag is all there is to report.
  if (!bar) return ErrorFlag();
  const uint8_t v = TrackPositionToValue(bar->value(), Current, Mask, Table);
  if (v == Current) return false;
  Current = v;
  OnValueChange(*this, v);
  return true;
}

void VSettingByte2TrackBar::EmptyControl(QWidget* control)
{
  // The cast gives null for a null pointer or another kind of widget, which is then left alone.
  if (auto* bar = qobject_cast<QSlider*>(control)) bar->setValue(0);
}

void VSettingByte2TrackBar::DetachControl()
{
  ReleaseControl();
  VSettingByteDependant::DetachControl();
}

bool VSettingByte2TrackBar::LoadFromXml()
{
  if (!XmlNode) return true;
  // Text that is not a whole number becomes -1 and is refused below.
  const int64_t n = WholeDecimalDef(XmlNode->GetText(), -1);
  // Only values listed in Table are accepted: with 5, 10 and 20 in it, 10 loads and 12 is
  // reported. The comparison is made in 64 bits, so 266 is not mistaken for 10.
  if (std::find(Table.begin(), Table.end(), n) == Table.end() || n < 0) {
    ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
    return false;
  }
  static_cast<VSettingByte&>(*Parent()).LoadValue(uint8_t(n));
  return true;
}

bool VSettingByte2TrackBar::SaveToXml()
{
  if (XmlNode) XmlNode->SetText(std::to_string(GetValue()));
  return true;
}

// ---------------------------------------------------------------------------------------------

namespace {

// Owner drawing of the items of a combo box's list.
class ComboItemDelegate : public QStyledItemDelegate {
public:
  // Holds references to the binding and its image list, so both must outlive the delegate or it
  // must be replaced first, as Unhook does.
  ComboItemDelegate(VSettingByte2TComboIndex& binding, const TImageList& images, QObject* parent)
      : QStyledItemDelegate(parent), binding_(binding), images_(images)
  {
  }
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    // DrawItem changes the font and the pen, which would otherwise carry over to the next row.
    painter->save();
    binding_.DrawItem(*painter, index.row(), option.rect, option.state & QStyle::State_Selected, false);
    painter->restore();
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
  {
    QSize s = QStyledItemDelegate::sizeHint(option, index);
    // Leaves room for the image and the 5 pixels by which DrawItemAs moves the text, and at least
    // 2 pixels of height beyond the image.
    return {s.width() + images_.Width + 5, std::max(s.height(), images_.Height + 2)};
  }

private:
  VSettingByte2TComboIndex& binding_;
  const TImageList& images_;
};

// The delegate a binding installs; none of ours when the combo box draws itself.
ComboItemDelegate* OurDelegate(QComboBox* combo)
{
  // The class is local to this file, so the cast succeeds only for delegates installed here.
  return dynamic_cast<ComboItemDelegate*>(combo->itemDelegate());
}

} // namespace

VSettingByte2TComboIndex::VSettingByte2TComboIndex(VSettingByte& byte, bool xmlNumber, QComboBox* combo, int offset,
                                                   std::string keyPrefix, uint8_t mask, const TImageList* imageList)
    : TControlBinding(byte), Offset(offset), Mask(mask), ImageList(imageList), XmlNumber(xmlNumber),
      KeyPrefix(std::move(keyPrefix))
{
  if (!combo) return;
  Control_ = combo;
  // Hook reads ImageList, which the initialisers have already set.
  Hook(combo);
  combo->setEnabled(true);
  combo->setVisible(true);
  ShowColour();
}

QComboBox* VSettingByte2TComboIndex::Combo() const { return ControlAs<QComboBox>(); }

void VSettingByte2TComboIndex::Hook(QComboBox* combo)
{
  TControlBinding::Hook(combo, ComboHooks);
  // The combo box is the delegate's parent and so destroys it along with itself.
  if (ImageList) combo->setItemDelegate(new ComboItemDelegate(*this, *ImageList, combo));
}

void VSettingByte2TComboIndex::Unhook(QComboBox* combo)
{
  TControlBinding::Unhook(combo);
  // Our delegate refers to this binding and must not paint for it after the release. A plain one
  // takes its place.
  if (combo && OurDelegate(combo)) combo->setItemDelegate(new QStyledItemDelegate(combo));
}

void VSettingByte2TComboIndex::AttachControl(QComboBox* combo)
{
  if (QComboBox* old = Combo(); old && IsHookedBy(old)) Unhook(old);
  Control_ = combo;
  if (!combo) return;
  combo->setVisible(true);
  Hook(combo);
  // With an image list the editable state stays as the form set it.
  if (!ImageList) combo->setEditable(false);
  ShowValue();
  ShowColour();
  // A language pass that came while no combo box was attached is made up for now.
  if (TranslationPending) {
    LanguageChanged();
    // Cleared after the call, because LanguageChanged sets the flag again when KeyPrefix is empty.
    TranslationPending = false;
  }
  combo->setEnabled(Enabled);
}

void VSettingByte2TComboIndex::AttachControlWithTexts(QComboBox* combo, const std::string& keyPrefix)
{
  // Set first, since attaching may translate the items with it.
  KeyPrefix = keyPrefix;
  AttachControl(combo);
}

void VSettingByte2TComboIndex::SetEnabled(bool enabled)
{
  // Remembered without a combo box too; AttachControl applies it.
  Enabled = enabled;
  if (QComboBox* combo = Combo()) combo->setEnabled(enabled);
}

void VSettingByte2TComboIndex::TakeHandler()
{
  if (Guard > 0) return;
  bool force = false;
  // A handler may set force to pass on a value that has not changed.
  if (!TakeFromControl(force) && !force) return;
  BaseChildChanged(force);
  // The byte's change event may have chosen another value.
  if (Byte().GetValue() != Current) {
    // Also brings back the bits outside Mask, which TakeFromControl dropped from Current.
    Current = Byte().GetValue();
    ShowValue();
  }
}

// With Mask 0x0F, a byte of 0x35 and Current 0x02, the result is 0x30 | 0x02 = 0x32.
uint8_t VSettingByte2TComboIndex::GetValue() { return uint8_t((Byte().GetValue() & ~Mask) | (Current & Mask)); }

bool VSettingByte2TComboIndex::SetValue(uint8_t value)
{
  // Only bits in Mask count as a change. With Mask 0x0F, going from 0x12 to 0x32 is none, and
  // Current stays 0x12.
  if ((Current & Mask) == (value & Mask)) return false;
  Current = value;
  OnValueChange(*this, value);
  return true;
}

// Bits outside Mask belong to the byte and are ignored here.
bool VSettingByte2TComboIndex::DiffersFromAccepted() { return (Current & Mask) != (AcceptedValue & Mask); }

bool VSettingByte2TComboIndex::Accept()
{
  if (!DiffersFromAccepted()) return false;
  AcceptedValue = Current;
  return true;
}

bool VSettingByte2TComboIndex::Revert()
{
  if (!DiffersFromAccepted()) return false;
  Current = AcceptedValue;
  OnValueChange(*this, AcceptedValue);
  return true;
}

bool VSettingByte2TComboIndex::ControlDiffers(bool)
{
  QComboBox* combo = Combo();
  if (!combo) {
    SetErrorFlag(false);
    return false;
  }
  // An item's value is its index plus Offset: index 2 with Offset 1 stands for 3.
  return ErrorFlag() || ((combo->currentIndex() + Offset) & Mask) != (Current & Mask);
}

bool VSettingByte2TComboIndex::ShowValue()
{
  QComboBox* combo = Combo();
  if (!combo) return false;
  // With nothing selected the index is -1; without the lower limit of 0, masking it would give all
  // bits of Mask.
  const int old = std::max(0, combo->currentIndex() + Offset);
  {
    GuardScope g(Guard);
    // The reverse of index plus Offset: 3 with Offset 1 selects index 2. A value of 0 with Offset
    // 1 gives -1, which selects nothing.
    combo->setCurrentIndex((Current & Mask) - Offset);
    // Only an editable combo box has a line edit.
    if (combo->lineEdit()) combo->lineEdit()->deselect();
  }
  VSettingByteDependant::ShowValue();
  return (old & Mask) != (Current & Mask);
}

bool VSettingByte2TComboIndex::TakeFromControl(bool&)
{
  QComboBox* combo = Combo();
  if (!combo) return ErrorFlag();
  const uint8_t d = uint8_t((combo->currentIndex() + Offset) & Mask);
  if (d == (Current & Mask)) return false;
  const uint8_t old = Current;
  // Current now holds the masked bits alone; GetValue adds the others from the byte.
  Current = d;
  // The item event comes before the value event and also gets the value before the change.
  OnItemChange(*this, d, old);
  OnValueChange(*this, d);
  return true;
}

void VSettingByte2TComboIndex::ShowColour()
{
  if (QComboBox* combo = Combo()) SetComboFontColor(combo, CurrentColour());
}

bool VSettingByte2TComboIndex::LanguageChanged()
{
  QComboBox* combo = Combo();
  if (combo && !KeyPrefix.empty()) {
    GuardScope g(Guard);
    // The selection is put back after the texts are replaced, all under the guard, so a change of
    // language chooses nothing.
    const int index = combo->currentIndex();
    for (int i = 0; i < combo->count(); ++i) {
      const std::string present = platform::QStringToUi(combo->itemText(i));
      // Row 0 with the prefix Mode looks up Mode_0. The present caption goes in as the default.
      const std::string text = modelsvc::TextOrUi("EEPROM", KeyPrefix + "_" + std::to_string(i), present);
      if (text != present) combo->setItemText(i, platform::UiToQString(text));
    }
    combo->setCurrentIndex(index);
  } else {
    // Remembered for AttachControl when there is no combo box or no key to translate with.
    TranslationPending = true;
  }
  return VSettingByteDependant::LanguageChanged();
}

void VSettingByte2TComboIndex::DetachControl()
{
  if (QComboBox* combo = Combo()) {
    // Unhooked before it is emptied, so that the emptying does not reach this binding as a choice.
    Unhook(combo);
    {
      GuardScope g(Guard);
      if (combo->isEditable()) combo->clearEditText();
      else combo->setCurrentIndex(-1);
    }
    // The widget is not destroyed, only disabled and hidden; it can be attached again.
    combo->setEnabled(false);
    combo->setVisible(false);
    Control_ = nullptr;
  }
  VSettingByteDependant::DetachControl();
}

bool VSettingByte2TComboIndex::LoadFromXml()
{
  if (!XmlNode) return true;
  // A number, or an item's caption in the interface's language.
  QComboBox* combo = Combo();
  // A number is read as plain text, a caption in the encoding that the combo box texts are
  // compared in.
  const std::string text = !combo || XmlNumber ? XmlNode->GetText() : XmlNode->GetUiText();
  int64_t n = -1;
  if (!combo || XmlNumber) n = WholeDecimalDef(text, -1);
  else n = combo->findText(platform::UiToQString(text), Qt::MatchExactly | Qt::MatchCaseSensitive);
  // A file saved where no page was shown holds the number; an item text it is not.
  if (n < 0 && combo && !XmlNumber) n = WholeDecimalDef(text, -1);
  // Catches a text that matched nothing, left at -1, and numbers too large for a byte.
  if (n < 0 || n > 255) {
    ReportLoadProblem(TLoadProblem::lpValue, XmlNode->Path(), XmlNode->GetTextUtf8());
    return false;
  }
  VSettingByte& byte = Byte();
  // The bits outside Mask are kept, from the accepted value if there is one. With Mask 0x0F, a
  // loaded 2 turns a byte of 0x35 into 0x32.
  const uint8_t base = uint8_t((byte.IsAccepted() ? byte.GetAcceptedValue() : byte.GetValue()) & ~Mask);
  byte.LoadValue(uint8_t((n & Mask) | base));
  return true;
}

bool VSettingByte2TComboIndex::SaveToXml()
{
  if (!XmlNode) return true;
  const uint8_t v = Byte().GetValue() & Mask;
  QComboBox* combo = Combo();
  const std::string number = std::to_string(v);
  // A value past the last row has no caption and gives an empty text.
  const std::string item = combo && v < combo->count() ? platform::QStringToUi(combo->itemText(v)) : std::string();
  // The node's text is what LoadFromXml reads: the number without a combo box or with XmlNumber,
  // otherwise the caption. The attribute x-content carries the caption, or the number when there
  // is no combo box to ask.
  if (!combo) {
    XmlNode->SetText(number);
    XmlNode->SetAttribute("x-content", number);
  } else if (XmlNumber) {
    XmlNode->SetText(number);
    XmlNode->SetUiAttribute("x-content", item);
  } else {
    XmlNode->SetUiText(item);
    XmlNode->SetUiAttribute("x-content", item);
  }
  return true;
}

void VSettingByte2TComboIndex::DrawItemAs(QPainter& painter, int index, const QRect& rect, bool selected, bool bold)
{
  QComboBox* combo = Combo();
  if (!combo) return;
  const QPalette& pal = combo->palette();
  // The whole row is filled first, since no default drawing has been done beneath it.
  painter.fillRect(rect, pal.brush(selected ? QPalette::Highlight : QPalette::Base));
  QFont font = painter.font();
  font.setBold(bold);
  font.setFamily(QStringLiteral("Tahoma"));
  painter.setFont(font);
  painter.setPen(pal.color(selected ? QPalette::HighlightedText : QPalette::Text));
  const int imageW = ImageList ? ImageList->Width : 0, imageH = ImageList ? ImageList->Height : 0;
  // Centres the image in the row: a height of 20 and an image of 16 give (20 - 16 + 1) / 2 = 2.
  const int y = (rect.height() - imageH + 1) / 2;
  // An image 16 wide puts the text 21 pixels from the left edge; the image itself starts at 2.
  const QRect textRect(rect.left() + imageW + 5, rect.top() + y + 1, rect.width() - imageW - 5, rect.height());
  painter.drawText(textRect, Qt::AlignLeft | Qt::AlignTop, combo->itemText(index));
  if (ImageList) ImageList->Draw(painter, rect.left() + 2, rect.top() + y, index);
}

void VSettingByte2TComboIndex::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected, bool editPart)
{
  // Bold marks the row of the present value in the open list; the closed part of the combo box is
  // not bold.
  DrawItemAs(painter, index, rect, selected, !editPart && (GetValue() & Mask) == index);
}

// ---------------------------------------------------------------------------------------------

namespace {
constexpr const char* kUnsetEvent = "tak to jsi pako";
}

bool VSettingByte2TComboIndexCallbacked::ControlDiffers(bool)
{
  QComboBox* combo = Combo();
  if (!combo) {
    SetErrorFlag(false);
    return false;
  }
  if (ErrorFlag()) return true;
  bool differs = false;
  // The handler alone decides whether the combo box differs. Without one a debug note is written
  // and the two count as equal.
  if (OnControlDiffers) OnControlDiffers(*this, differs, uint8_t(combo->currentIndex() + Offset), Current);
  else DebugNote(kUnsetEvent);
  return differs;
}

bool VSettingByte2TComboIndexCallbacked::ShowValue()
{
  QComboBox* combo = Combo();
  if (!combo) return false;
  bool differs = false;
  {
    // The handler changes the combo box itself, so the guard has to cover its call.
    GuardScope g(Guard);
    if (OnShowValue) OnShowValue(*this, differs, uint8_t(Current & Mask), combo);
    else DebugNote(kUnsetEvent);
  }
  VSettingByteDependant::ShowValue();
  return differs;
}

bool VSettingByte2TComboIndexCallbacked::TakeFromControl(bool& force)
{
  QComboBox* combo = Combo();
  if (!combo) return ErrorFlag();
  const bool before = ErrorFlag();
  // Starts from the present flag, so a handler that does not touch error leaves it as it was.
  bool error = before;
  uint8_t value = Current;
  // The handler gets the bare index; Offset is not added here, unlike in ControlDiffers.
  if (OnTakeFromControl) OnTakeFromControl(*this, error, force, value, combo->currentIndex());
  else DebugNote(kUnsetEvent);
  SetErrorFlag(error);
  // The flag alone can change while the value stays, and the display must follow it.
  if (error != before) MarkForRefresh();
  if (force || (Current & Mask) != value) {
    const uint8_t old = Current;
    Current = value;
    OnItemChange(*this, value, old);
    OnValueChange(*this, value);
    return true;
  }
  // A changed error flag is reported as a change even when the value is the same.
  return error != before;
}

void VSettingByte2TComboIndexCallbacked::DrawItem(QPainter& painter, int index, const QRect& rect, bool selected,
                                                  bool)
{
  // No row is bold, because which row stands for the value is known only to the handlers.
  DrawItemAs(painter, index, rect, selected, false);
}

// ---------------------------------------------------------------------------------------------

VSettingByte2ZelImageIndex::VSettingByte2ZelImageIndex(VSettingByte& byte, IZelImage* image, uint8_t mask,
                                                       std::vector<uint8_t> table)
    : VSettingByteDependant(byte), Image_(image), ImageWidget(dynamic_cast<QWidget*>(image)),
      ImageIsWidget(ImageWidget != nullptr), Mask(mask),
      Table(std::move(table))
{
  // Entries after the first 255 are dropped.
  if (Table.size() > 255) Table.resize(255);
}

VSettingByte2ZelImageIndex::~VSettingByte2ZelImageIndex()
{
  // An image that is a widget belongs to this binding while attached. If its parent destroyed it
  // first, the QPointer is null and nothing is deleted twice. Other kinds of image are left to
  // their owner.
  if (ImageWidget) delete ImageWidget.data();
}

// ImageIsWidget is needed because a null ImageWidget has two meanings: the image was never a
// widget, or it was one and is destroyed. In the second case Image_ is a dangling pointer and must
// not be returned.
IZelImage* VSettingByte2ZelImageIndex::Image() const
{
  // An image widget its parent destroyed is gone.
  if (ImageIsWidget) return ImageWidget ? Image_ : nullptr;
  return Image_;
}

bool VSettingByte2ZelImageIndex::SetValue(uint8_t value)
{
  if (value == Current) return false;
  Current = value;
  return true;
}

bool VSettingByte2ZelImageIndex::Accept()
{
  if (AcceptedValue == Current) return false;
  AcceptedValue = Current;
  return true;
}

bool VSettingByte2ZelImageIndex::Revert()
{
  if (Current == AcceptedValue) return false;
  Current = AcceptedValue;
  return true;
}

bool VSettingByte2ZelImageIndex::ShowValue()
{
  IZelImage* image = Image();
  if (!image) return false;
  const int i = ImageIndexOfValue(Current, Mask, Table);
  // Read before the new index is set, for the result.
  const int before = image->ImageIndex();
  image->SetImageIndex(i);
  VSettingByteDependant::ShowValue();
  return i != before;
}

// The user cannot change the value through an image, so there is nothing to take.
bool VSettingByte2ZelImageIndex::TakeFromControl(bool&) { return Image() ? false : ErrorFlag(); }

void VSettingByte2ZelImageIndex::DetachControl()
{
  // -1 leaves no picture shown.
  if (IZelImage* image = Image()) image->SetImageIndex(-1);
  Image_ = nullptr;
  // From here on the destructor no longer deletes the widget.
  ImageWidget = nullptr;
  VSettingByteDependant::DetachControl();
}

// ---------------------------------------------------------------------------------------------

VSettingByte2GroupCheck::VSettingByte2GroupCheck(VSettingByte& byte, QCheckBox* checkBox) : TControlBinding(byte)
{
  Control_ = checkBox;
  if (!checkBox) return;
  // Needed so that a mixed value can be shown as partly checked.
  checkBox->setTristate(true);
  TControlBinding::Hook(checkBox, CheckHooks);
  ShowColour();
}

QCheckBox* VSettingByte2GroupCheck::CheckBox() const { return ControlAs<QCheckBox>(); }

int VSettingByte2GroupCheck::StateOf(const QCheckBox* box)
{
  // The binding's own codes are 0 for clear, 1 for checked and 2 for mixed. Qt's enumeration
  // numbers the last two the other way round, so a plain cast would swap them.
  switch (box->checkState()) {
  case Qt::Checked: return 1;
  case Qt::PartiallyChecked: return 2;
  default: return 0;
  }
}

// The mixed state reads as 255 as well, so the exact byte behind it is not kept.
uint8_t VSettingByte2GroupCheck::GetValue() { return State == 0 ? 0 : 255; }

bool VSettingByte2GroupCheck::SetValue(uint8_t value)
{
  // 0 gives clear, 255 gives checked, and anything between, such as 7, gives mixed.
  const int state = value == 0 ? 0 : value == 255 ? 1 : 2;
  if (state == State) return false;
  State = state;
  return true;
}

bool VSettingByte2GroupCheck::Accept()
{
  if (AcceptedState == State) return false;
  AcceptedState = State;
  return true;
}

bool VSettingByte2GroupCheck::Revert()
{
  if (State == AcceptedState) return false;
  State = AcceptedState;
  return true;
}

bool VSettingByte2GroupCheck::ControlDiffers(bool)
{
  QCheckBox* box = CheckBox();
  // Computed afresh each time; without a box the flag is cleared.
  SetErrorFlag(box && StateOf(box) != State);
  return ErrorFlag();
}

bool VSettingByte2GroupCheck::ShowValue()
{
  QCheckBox* box = CheckBox();
  // When the box already shows the state, the base display step is skipped too.
  if (!box || StateOf(box) == State) return false;
  {
    GuardScope g(Guard);
    box->setCheckState(State == 0 ? Qt::Unchecked : State == 1 ? Qt::Checked : Qt::PartiallyChecked);
  }
  VSettingByteDependant::ShowValue();
  return true;
}

bool VSettingByte2GroupCheck::TakeFromControl(bool&)
{
  QCheckBox* box = CheckBox();
  if (!box || StateOf(box) == State) return false;
  // A user can click through to the mixed state, which is taken like the other two.
  State = StateOf(box);
  return true;
}

void VSettingByte2GroupCheck::ShowColour()
{
  if (QCheckBox* box = CheckBox()) {
    SetFontColor(box, CurrentColour());
    // The box is enabled together with its colour; the constructor relies on this and does not
    // enable it itself.
    box->setEnabled(true);
  }
}
