#pragma once
#include "model/VSettingByte.h"
#include "model/XmlElement.h"
#include "model/ui/ControlBinding.h"
#include "platform/Event.h"

#include <QPixmap>
#include <QRect>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QPainter;
class QSlider;

// What the image-index binding needs of the program's image control: the picture of its image list
// that it shows. The image control implements it.
class IZelImage {
public:
  virtual ~IZelImage() = default;
  // The index shown at present; -1 for none.
  virtual int ImageIndex() const = 0;
  // Shows picture Index (-1: none); an equal index changes nothing.
  virtual void SetImageIndex(int index) = 0;
};

// Pictures of equal size for owner-drawn combo items.
struct TImageList {
  int Width = 16;
  int Height = 16;
  std::vector<QPixmap> Images;
  void Draw(QPainter& painter, int x, int y, int index) const;
};

using TByteValueChangeEvent = platform::Event<void(VSetting& sender, uint8_t value)>;
using TByteItemChangeEvent = platform::Event<void(VSetting& sender, uint8_t newValue, uint8_t oldValue)>;

// The masked bits of a byte chosen by the position of a track bar, through a table of values.
class VSettingByte2TrackBar : public TControlBinding<VSettingByteDependant> {
public:
  VSettingByte2TrackBar(VSettingByte& byte, QSlider* trackBar, uint8_t mask, std::vector<uint8_t> table);
  void AttachControl(QSlider* trackBar);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  QSlider* TrackBar() const;

  uint8_t GetValue() override { return Current; }
  bool SetValue(uint8_t value) override;
  bool DiffersFromAccepted() override { return Current != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void DetachControl() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

  // Whenever the binding's value is replaced.
  TByteValueChangeEvent OnValueChange;

private:
  void EmptyControl(QWidget* control) override;
  uint8_t Current = 0, AcceptedValue = 0;
  uint8_t Mask;
  std::vector<uint8_t> Table;
  IXmlElement* XmlNode = nullptr;
};

// The masked bits of a byte chosen by the item index of a combo box (index = masked value - Offset),
// optionally owner-drawn with a picture per item, with item texts from the language file.
class VSettingByte2TComboIndex : public TControlBinding<VSettingByteDependant> {
public:
  VSettingByte2TComboIndex(VSettingByte& byte, bool xmlNumber, QComboBox* combo, int offset, std::string keyPrefix,
                           uint8_t mask, const TImageList* imageList);
  void AttachControl(QComboBox* combo);
  void AttachControlWithTexts(QComboBox* combo, const std::string& keyPrefix);
  void SetEnabled(bool enabled);
  void SetXmlNode(IXmlElement* node) { XmlNode = node; }
  QComboBox* Combo() const;

  uint8_t GetValue() override;
  bool SetValue(uint8_t value) override;
  bool DiffersFromAccepted() override;
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void ShowColour() override;
  bool LanguageChanged() override;
  void DetachControl() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;
  // Owner drawing of an item; the edit part of the combo box is never bold.
  virtual void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected, bool editPart);

  // The user's choice replaced the value.
  TByteItemChangeEvent OnItemChange;
  // Whenever the value is replaced.
  TByteValueChangeEvent OnValueChange;

protected:
  void TakeHandler() override;
  void Hook(QComboBox* combo);
  void Unhook(QComboBox* combo);
  void DrawItemAs(QPainter& painter, int index, const QRect& rect, bool selected, bool bold);
  VSettingByte& Byte() const { return static_cast<VSettingByte&>(*Parent()); }

  uint8_t Current = 0, AcceptedValue = 0;
  int Offset;
  uint8_t Mask;
  const TImageList* ImageList;
  IXmlElement* XmlNode = nullptr;
  bool XmlNumber;
  std::string KeyPrefix;
  bool TranslationPending = false;
  bool Enabled = true;
};

// A combo binding whose creator decides through three events how items and values correspond.
class VSettingByte2TComboIndexCallbacked : public VSettingByte2TComboIndex {
public:
  using VSettingByte2TComboIndex::VSettingByte2TComboIndex;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void DrawItem(QPainter& painter, int index, const QRect& rect, bool selected, bool editPart) override;

  platform::Event<void(VSetting& sender, bool& differs, uint8_t itemValue, uint8_t current)> OnControlDiffers;
  // Selects the item for the masked value itself.
  platform::Event<void(VSetting& sender, bool& differs, uint8_t maskedCurrent, QComboBox* combo)> OnShowValue;
  platform::Event<void(VSetting& sender, bool& error, bool& force, uint8_t& value, int itemIndex)> OnTakeFromControl;
};

// Shows the picture that belongs to the byte's masked value; display only.
class VSettingByte2ZelImageIndex : public VSettingByteDependant {
public:
  VSettingByte2ZelImageIndex(VSettingByte& byte, IZelImage* image, uint8_t mask, std::vector<uint8_t> table);
  ~VSettingByte2ZelImageIndex() override;

  uint8_t GetValue() override { return Current; }
  bool SetValue(uint8_t value) override;
  bool DiffersFromAccepted() override { return Current != AcceptedValue; }
  bool Accept() override;
  bool Revert() override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void DetachControl() override;

private:
  IZelImage* Image() const;
  IZelImage* Image_;
  QPointer<QWidget> ImageWidget;  // the image when it is a widget: freed with the binding
  bool ImageIsWidget;
  uint8_t Current = 0, AcceptedValue = 0;
  uint8_t Mask;
  std::vector<uint8_t> Table;
};

// A byte shown by a three-state check box: 0 unchecked, 255 checked, anything else grayed.
class VSettingByte2GroupCheck : public TControlBinding<VSettingByteDependant> {
public:
  VSettingByte2GroupCheck(VSettingByte& byte, QCheckBox* checkBox);
  QCheckBox* CheckBox() const;

  uint8_t GetValue() override;
  bool SetValue(uint8_t value) override;
  bool DiffersFromAccepted() override { return State != AcceptedState; }
  bool Accept() override;
  bool Revert() override;
  bool ControlDiffers(bool strict) override;
  bool ShowValue() override;
  bool TakeFromControl(bool& force) override;
  void ShowColour() override;

  // 0 unchecked, 1 checked, 2 grayed.
  static int StateOf(const QCheckBox* box);

private:
  int State = 0, AcceptedState = 0;
};
