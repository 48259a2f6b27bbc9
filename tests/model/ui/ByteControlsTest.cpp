/*
 * Checks that a byte setting and the control bound to it follow each other, for a slider, combo
 * boxes, an image control and a three-state check box. A test adds a byte to the fixture's root,
 * hangs a binding on it with MakeDependant, then drives one side through LoadValue, the control or
 * an XML element and reads the other. The directions differ in timing: a loaded byte is looked for
 * in the control after RequestAccept, while a change made in the control is expected in the byte
 * at once.
 */
#include "BindingTestSupport.h"

#include "model/VSettingByte.h"
#include "model/ui/VSettingByteControls.h"
#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPainter>
#include <QPointer>
#include <QSlider>
#include <QTest>

using namespace kxtest;

namespace {

class ByteControlsTest : public BindingTest {
protected:
  VSettingByte& NewByte(uint8_t value)
  {
    auto& b = root.Add(std::make_unique<VSettingByte>());
    b.LoadValue(value);
    return b;
  }
  QComboBox* NewCombo(int items)
  {
    auto* c = new QComboBox(&window);
    for (int i = 0; i < items; ++i) c->addItem(QStringLiteral("item %1").arg(i));
    return c;
  }
  // Maps a position to the byte it stands for. The table skips 1, so index and value part company
  // after the first entry: position 1 is byte 2 and position 7 is byte 8.
  const std::vector<uint8_t> deviceTable{0, 2, 3, 4, 5, 6, 7, 8};
};

// An image control as the bindings see it.
class FakeImage : public QWidget, public IZelImage {
public:
  using QWidget::QWidget;
  int ImageIndex() const override { return index; }
  void SetImageIndex(int i) override
  {
    // Counts real changes only, so that a binding which sets the same index again leaves the count
    // alone.
    if (i != index) ++repaints;
    index = i;
  }
  int index = -1;
  int repaints = 0;
};

} // namespace

TEST_F(ByteControlsTest, TrackBarWithTheDeviceTable)
{
  VSettingByte& byte = NewByte(5);
  auto* bar = new QSlider(Qt::Horizontal, &window);
  bar->setRange(0, 7);
  auto& binding = byte.MakeDependant<VSettingByte2TrackBar>(bar, 0x0F, deviceTable);
  std::vector<int> changes;
  binding.OnValueChange.Set(this, [&](VSetting&, uint8_t v) { changes.push_back(v); });
  root.RequestAccept();
  EXPECT_EQ(bar->value(), 4);
  changes.clear();

  bar->setValue(1);
  EXPECT_EQ(byte.GetValue(), 2);
  EXPECT_EQ(changes, std::vector<int>{2});

  // The value 1 has no position: shown at 0, differing from its control.
  byte.LoadValue(1);
  root.RequestAccept();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(binding.ControlDiffers(false));

  TextElement element("1");
  binding.SetXmlNode(&element);
  EXPECT_FALSE(binding.LoadFromXml());
  element.text = "8";
  EXPECT_TRUE(binding.LoadFromXml());
  EXPECT_EQ(byte.GetValue(), 8);

  binding.DetachControl();
  EXPECT_EQ(bar->value(), 0);
  EXPECT_TRUE(bar->isHidden());
}

TEST_F(ByteControlsTest, ComboKeepsTheBitsOutsideItsMask)
{
  VSettingByte& byte = NewByte(0xA8);
  QComboBox* combo = NewCombo(8);
  auto& binding = byte.MakeDependant<VSettingByte2TComboIndex>(false, combo, 0, "", 0x07, nullptr);
  std::vector<std::pair<int, int>> items;
  binding.OnItemChange.Set(this, [&](VSetting&, uint8_t n, uint8_t o) { items.push_back({n, o}); });
  TextElement element;
  binding.SetXmlNode(&element);
  root.RequestAccept();
  EXPECT_EQ(combo->currentIndex(), 0);

  // The mask 0x07 covers the low three bits, which are 0 in 0xA8. Item 3 replaces just those:
  // (0xA8 & 0xF8) | 0x03 = 0xAB.
  combo->setCurrentIndex(3);
  EXPECT_EQ(binding.GetValue(), 0xAB);
  EXPECT_EQ(byte.GetValue(), 0xAB);
  ASSERT_EQ(items.size(), 1u);
  EXPECT_EQ(items[0].first, 3);
  root.RequestAccept();

  binding.SaveToXml();
  EXPECT_EQ(element.text, "item 3");
  // The other bits now come from 0x50, so loading the saved text gives 0x53 and not the old 0xAB.
  byte.LoadValue(0x50);
  root.RequestAccept();
  EXPECT_TRUE(binding.LoadFromXml());
  EXPECT_EQ(byte.GetValue(), 0x53);
  element.text = "no such item";
  EXPECT_FALSE(binding.LoadFromXml());
  EXPECT_EQ(byte.GetValue(), 0x53);
}

TEST_F(ByteControlsTest, ComboWithOffsetAndEscape)
{
  VSettingByte& byte = NewByte(1);
  QComboBox* combo = NewCombo(7);  // days of the week 1 to 7
  byte.MakeDependant<VSettingByte2TComboIndex>(false, combo, 1, "", 0xFF, nullptr);
  Show();
  root.RequestAccept();
  EXPECT_EQ(combo->currentIndex(), 0);
  combo->setFocus();
  // With offset 1 the byte is the index plus 1, so index 6 writes 7. No accept follows, so Escape
  // can still go back to 1.
  combo->setCurrentIndex(6);
  EXPECT_EQ(byte.GetValue(), 7);
  QTest::keyClick(combo, Qt::Key_Escape);
  EXPECT_EQ(byte.GetValue(), 1);
  EXPECT_EQ(combo->currentIndex(), 0);
}

TEST_F(ByteControlsTest, ComboTranslationWaitsForItsComboBox)
{
  svc.window.hasLanguage = true;
  svc.window.language.texts["EEPROM/Days_1"] = "Tuesday";
  VSettingByte& byte = NewByte(0);
  auto& binding = byte.MakeDependant<VSettingByte2TComboIndex>(false, nullptr, 0, "Days", 0xFF, nullptr);
  // The pass runs while there is no combo box, so the binding has to bring the translation along
  // when one is attached. Only item 1 has a text, and item 0 keeps its own.
  root.RunLanguagePass();
  QComboBox* combo = NewCombo(3);
  binding.AttachControl(combo);
  EXPECT_EQ(combo->itemText(0), "item 0");
  EXPECT_EQ(combo->itemText(1), "Tuesday");
}

TEST_F(ByteControlsTest, OwnerDrawnItemIsBoldOnlyInTheList)
{
  VSettingByte& byte = NewByte(2);
  QComboBox* combo = NewCombo(4);
  TImageList images;
  images.Images.assign(4, QPixmap(16, 16));
  auto& binding = byte.MakeDependant<VSettingByte2TComboIndex>(false, combo, 0, "", 0x03, &images);
  root.RequestAccept();
  QImage canvas(200, 20, QImage::Format_RGB32);
  QPainter painter(&canvas);
  binding.DrawItem(painter, 2, QRect(0, 0, 200, 20), false, false);
  EXPECT_TRUE(painter.font().bold());
  // The same painter is still bold from the call above, so this draw has to switch bold off
  // itself.
  binding.DrawItem(painter, 2, QRect(0, 0, 200, 20), false, true);
  EXPECT_FALSE(painter.font().bold());
  binding.DrawItem(painter, 1, QRect(0, 0, 200, 20), false, false);
  EXPECT_FALSE(painter.font().bold());
}

TEST_F(ByteControlsTest, ImageShowsThePictureOfTheValue)
{
  VSettingByte& byte = NewByte(1);
  // Turns null if the image is destroyed, which lets the last check prove that detaching leaves
  // the control alive.
  QPointer<FakeImage> image = new FakeImage(&window);
  auto& binding = byte.MakeDependant<VSettingByte2ZelImageIndex>(image.data(), 0xFF, deviceTable);
  root.RequestAccept();
  EXPECT_EQ(image->index, -1);
  byte.LoadValue(8);
  root.RequestAccept();
  EXPECT_EQ(image->index, 7);
  const int repaints = image->repaints;
  root.DoPass(spRefresh);
  byte.Refresh();
  EXPECT_EQ(image->repaints, repaints);  // an equal index changes nothing
  binding.DetachControl();
  EXPECT_EQ(image->index, -1);
  EXPECT_FALSE(image.isNull());
}

TEST_F(ByteControlsTest, ThreeStateBox)
{
  VSettingByte& byte = NewByte(0x0F);
  auto* box = new QCheckBox(&window);
  byte.MakeDependant<VSettingByte2GroupCheck>(box);
  Show();
  root.RequestAccept();
  // 0x0F is neither 0 nor 255, so the box shows its middle state; the click moves on to checked,
  // which writes 255.
  EXPECT_EQ(box->checkState(), Qt::PartiallyChecked);
  box->click();
  EXPECT_EQ(box->checkState(), Qt::Checked);
  EXPECT_EQ(byte.GetValue(), 255);
  byte.LoadValue(0);
  root.RequestAccept();
  EXPECT_EQ(box->checkState(), Qt::Unchecked);
}

TEST_F(ByteControlsTest, AComboReadsAnItemTextOrTheNumberAFileWithoutPagesHolds)
{
  VSettingByte& byte = NewByte(0);
  QComboBox* combo = NewCombo(3);
  auto& binding = byte.MakeDependant<VSettingByte2TComboIndex>(false, combo, 0, "", 0x03, nullptr);
  VZelXmlNode node;
  node.SetName("Mode");
  XmlNodeElement element(node);
  binding.SetXmlNode(&element);
  // Only the first text names an item. The other two match no item text and are read as the value
  // itself.
  for (const auto& [text, value] : std::vector<std::pair<std::string, int>>{
           {"item 1", 1}, {"2", 2}, {"0", 0}}) {
    node.SetText(text);
    EXPECT_TRUE(binding.LoadFromXml()) << text;
    EXPECT_EQ(byte.GetValue(), value) << text;
  }
  node.SetText("none of them");
  EXPECT_FALSE(binding.LoadFromXml());
}

TEST_F(ByteControlsTest, ComboXmlNumberKeepsTheItemTextAsContent)
{
  VSettingByte& byte = NewByte(2);
  QComboBox* combo = NewCombo(2);
  combo->addItem(QString::fromUtf8("Čeština"));
  auto& binding = byte.MakeDependant<VSettingByte2TComboIndex>(true, combo, 0, "", 0x03, nullptr);
  VZelXmlNode node;
  node.SetName("Language");
  XmlNodeElement element(node);
  binding.SetXmlNode(&element);
  root.RequestAccept();
  binding.SaveToXml();
  // The first binding argument is true here: the element holds the number, and the item text goes
  // beside it in an attribute.
  EXPECT_EQ(node.GetText(), "2");
  // The document is UTF-8 whatever the interface's code page.
  EXPECT_EQ(node.GetAttributeW("x-content"), u"Čeština");
  node.SetText("1");
  EXPECT_TRUE(binding.LoadFromXml());
  EXPECT_EQ(byte.GetValue(), 1);
  // 256 cut to a byte would be 0, a valid item, so it must be refused and not shortened.
  node.SetText("256");
  EXPECT_FALSE(binding.LoadFromXml());
}
