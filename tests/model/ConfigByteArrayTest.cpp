/*
 * Checks a growing byte image that keeps a showing byte and a mirror byte for an address, each
 * with its own validity tag. Showing bytes are set by the layout, mirror bytes come from reads or
 * confirmations, and GetByteStatus combines the two with the memory size. The options in the fake
 * services decide whether one read is enough to make a mirror byte valid. Faults appear as message
 * boxes in the fake window, apart from a showing address far out of range, which throws.
 */
#include "FakeServices.h"
#include "model/VConfigByteArray.h"

#include <gtest/gtest.h>

namespace {

class ConfigByteArrayTest : public ::testing::Test {
protected:
  kxtest::FakeServices svc;
  VConfigByteArray image;
};

TEST_F(ConfigByteArrayTest, StartsEmpty)
{
  EXPECT_EQ(image.GetImageLength(), 0);
  EXPECT_EQ(image.GetMemorySize(), 0);
  EXPECT_EQ(image.DefaultMemorySize, 2048);
  // An unknown identity is all ones; 255 is also the size code that setSize gives for size 0.
  EXPECT_EQ(image.Identity().TypeCode(), 0xFFFFFFu);
  EXPECT_EQ(image.Identity().SizeCode, 255);
  EXPECT_EQ(image.Root().Name(), "topest settings");
}

TEST_F(ConfigByteArrayTest, GrowSteps)
{
  // The new length is twice the old one, rounded up to a power of two and at least 128: 3000
  // doubles to 6000 and becomes 8192.
  const struct {
    int from, to;
  } cases[] = {{0, 128}, {63, 128}, {64, 128}, {2048, 4096}, {3000, 8192}};
  for (const auto& c : cases) {
    VConfigByteArray img;
    img.SetLength(c.from);
    img.Grow();
    EXPECT_EQ(img.GetImageLength(), c.to) << c.from;
  }
}

TEST_F(ConfigByteArrayTest, SetLengthKeepsBytesAndFillsNew)
{
  image.setShowingByte(3, 7);
  image.SetLength(200);
  EXPECT_EQ(image.GetImageLength(), 200);
  EXPECT_EQ(image.GetShowingByte(3), 7);
  EXPECT_EQ(image.GetShowingTag(150), eeTagInvalid);
  image.SetLength(-1);
  EXPECT_EQ(image.GetImageLength(), 200);
}

TEST_F(ConfigByteArrayTest, SizeCodes)
{
  // Powers of two count up from 128, so 2048 = 128 * 2^4 gives 4. Sizes of the form 3 * 2^n give
  // 11 + n: 3072 = 3 * 2^10 gives 21.
  const struct {
    int size;
    int code;
  } cases[] = {{0, 255}, {128, 0}, {2048, 4}, {65536, 9}, {96, 16}, {3072, 21}, {196608, 27}};
  for (const auto& c : cases) EXPECT_EQ(VConfigByteArray_EEPROMid_::setSize(c.size), c.code) << c.size;
  EXPECT_TRUE(svc.window.boxes.empty());
  // 131072 would follow as 10 but is refused; the 0 returned is also the code for 128, so the box
  // alone tells the failure.
  EXPECT_EQ(VConfigByteArray_EEPROMid_::setSize(131072), 0);
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].text, "VConfigByteArray.EEPROMid.setSize: bad size");
  EXPECT_EQ(svc.window.boxes[0].caption, "Error");
}

TEST_F(ConfigByteArrayTest, ByteStatusValues)
{
  // A memory shorter than the image leaves address 100 inside the image but beyond the memory.
  image.SetMemorySize(64);
  image.SetLength(128);
  // Checking is switched on first, so that the single mkRead at address 1 stays read-once and does
  // not become valid.
  svc.options.readCheck = true;
  // 0: showing equal to confirmed mirror.
  image.setShowingByte(0, 0x11);
  image.SetMirrorByte(0, 0x11, mkConfirmed);
  // 1: showing equal to a mirror byte read once.
  image.setShowingByte(1, 0x22);
  image.SetMirrorByte(1, 0x22, mkRead);
  // 2: showing different from confirmed mirror.
  image.setShowingByte(2, 0x33);
  image.SetMirrorByte(2, 0x44, mkConfirmed);
  // 100: beyond the memory, showing valid.
  image.setShowingByte(100, 1);

  EXPECT_EQ(image.GetByteStatus(0), 60);
  EXPECT_EQ(image.GetByteStatus(1), 94);
  EXPECT_EQ(image.GetByteStatus(2), 61);
  EXPECT_EQ(image.GetByteStatus(3), 8 + 2);  // nothing known: to be read
  EXPECT_EQ(image.GetByteStatus(100), 16);
  EXPECT_EQ(image.GetByteStatus(-1), 0);
  EXPECT_EQ(image.GetByteStatus(image.GetImageLength()), 10);
  EXPECT_EQ(image.GetByteStatus(1 << 30), 10);
}

TEST_F(ConfigByteArrayTest, ReadCheckingNeedsTwoEqualReads)
{
  svc.options.readCheck = true;
  image.SetMirrorByte(5, 9, mkRead);
  EXPECT_EQ(image.GetMirrorTag(5), eeTagReadOnce);
  EXPECT_EQ(image.GetMirrorByte(5), 9);
  image.SetMirrorByte(5, 9, mkRead);
  EXPECT_EQ(image.GetMirrorTag(5), eeTagValid);
  // A differing read starts the count again, even for a byte that was already valid.
  image.SetMirrorByte(5, 8, mkRead);
  EXPECT_EQ(image.GetMirrorTag(5), eeTagReadOnce);
  EXPECT_EQ(image.GetMirrorByte(5), 8);

  image.SetMirrorByte(6, 1, mkReadNoConfirm);
  image.SetMirrorByte(6, 1, mkReadNoConfirm);
  EXPECT_EQ(image.GetMirrorTag(6), eeTagReadOnce);
  image.SetMirrorByte(7, 1, mkConfirmed);
  EXPECT_EQ(image.GetMirrorTag(7), eeTagValid);
}

TEST_F(ConfigByteArrayTest, ReadCheckingByUserLevel)
{
  // Checking is off just in the second case: option unticked, level visible and level 2. A hidden
  // level or level 0 keeps it on.
  const struct {
    bool checked, visible;
    int level;
    bool checking;
  } cases[] = {{true, true, 2, true}, {false, true, 2, false}, {false, true, 0, true}, {false, false, 2, true}};
  for (const auto& c : cases) {
    svc.options.readCheck = c.checked;
    svc.options.levelVisible = c.visible;
    svc.options.levelIndex = c.level;
    VConfigByteArray img;
    img.SetMirrorByte(0, 1, mkRead);
    EXPECT_EQ(img.GetMirrorTag(0), c.checking ? eeTagReadOnce : eeTagValid);
  }
}

TEST_F(ConfigByteArrayTest, ShowingByteBoundsAndDoubleSet)
{
  EXPECT_EQ(image.GetShowingByte(-1), 255);
  image.setShowingByte(10, 4);
  EXPECT_EQ(image.GetUsedLength(), 11);
  EXPECT_EQ(image.GetShowingByte(10), 4);
  image.SetUsedLength(10);
  EXPECT_EQ(image.GetShowingByte(10), 255);  // beyond the used length even when valid
  EXPECT_EQ(image.GetMirrorByte(500), 0);
  // The used length of 10 hides this byte but its tag is still valid, so setting it again raises
  // the box; the new value is stored all the same.
  image.setShowingByte(10, 5);
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].text, "VConfigByteArray.setShowingByte: uz je valid");
  EXPECT_EQ(image.GetShowingByte(10), 5);
}

TEST_F(ConfigByteArrayTest, AddressesBeyondAnyMemory)
{
  image.SetMirrorByte(1 << 30, 1, mkConfirmed);  // from outside: ignored
  EXPECT_EQ(image.GetImageLength(), 0);
  EXPECT_THROW(image.setShowingByte(1 << 30, 1), std::out_of_range);  // a layout fault
  EXPECT_EQ(image.GetImageLength(), 0);
}

TEST_F(ConfigByteArrayTest, LayoutTextsThroughTheLanguage)
{
  // Without a language component the second argument comes back. With one, the key is
  // section/name, where the section is EEPROM unless a third argument names another.
  EXPECT_EQ(VEepSetting::TranslateText("Inputs", "Vstupy"), "Vstupy");
  svc.window.hasLanguage = true;
  svc.window.language.texts["EEPROM/Inputs"] = "Inputs";
  svc.window.language.texts["Lists/Inputs"] = "Input list";
  EXPECT_EQ(VEepSetting::TranslateText("Inputs", "Vstupy"), "Inputs");
  EXPECT_EQ(VEepSetting::TranslateText("Inputs", "Vstupy", "Lists"), "Input list");
}

TEST_F(ConfigByteArrayTest, ForgetMirrorByteOnlyInsideUsedLength)
{
  image.SetMirrorByte(3, 1, mkConfirmed);
  image.SetMirrorByte(20, 1, mkConfirmed);
  image.SetUsedLength(10);
  image.ForgetMirrorByte(3);
  image.ForgetMirrorByte(20);
  EXPECT_EQ(image.GetMirrorTag(3), eeTagInvalid);
  EXPECT_EQ(image.GetMirrorTag(20), eeTagValid);
}

TEST_F(ConfigByteArrayTest, DeviceIdentityShownOnMainWindow)
{
  svc.controller.names[0x01DA02] = "KX-7";
  // The type code keeps the low 24 bits, and the version is asked for as one word with the major
  // number in the high byte: 1 and 8 give 0x0108.
  image.SetDeviceIdentity(0x7F01DA02, "opt", 1, 8);
  EXPECT_EQ(image.Identity().TypeCode(), 0x01DA02u);
  EXPECT_EQ(image.Identity().MajorVersion, 1);
  EXPECT_EQ(image.Identity().MinorVersion, 8);
  EXPECT_EQ(svc.controller.askedVersion, 0x0108);
  EXPECT_EQ(svc.window.deviceVersion, "1.08");
  // No name is known for this code, so its three bytes are shown in hex instead.
  image.SetDeviceIdentity(0x123456, "", 2, 10);
  EXPECT_EQ(svc.window.deviceName, "(12-34-56)");
  EXPECT_EQ(svc.window.deviceVersion, "2.10");
}

} // namespace

TEST(ModelServicesTest, DefaultInternationalPrefix)
{
  EXPECT_EQ(DefaultInternationalPrefix("46"), "+46");
  EXPECT_EQ(DefaultInternationalPrefix(""), "+420");
}
