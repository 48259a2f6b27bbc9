/*
 * Checks how a tree of settings becomes the bytes of a device image and how such bytes become
 * settings again. Most tests use one seven-byte memory map: they lay it out, or feed bytes to a
 * second image with its own settings root and interpret them, then compare values, return codes
 * and the boxes caught by the fake window. The controller's root must point at the tree of the
 * image under test before it is interpreted. The later tests send the same map through the raw
 * file form, a header followed by the used bytes.
 */
#include "FakeServices.h"
#include "support/DebugNoteCounter.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingByte.h"

#include <QBuffer>
#include <QByteArray>
#include <gtest/gtest.h>

#include <memory>

namespace {

QByteArray HexData(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

// A small memory map: marker byte, two values, a checksummed block with one value, the used length.
struct Device {
  // The order of the addSubSetting calls is the order of the bytes: marker, a, b, then c with its
  // check byte, then the length. With a, b and c at 11, 22 and 33 hex the image is 5a 11 22 33 34
  // 07 00.
  Device(VConfigByteArray& image, VSettingTop& root)
      : a(root.Add(std::make_unique<VSettingByte>())), b(root.Add(std::make_unique<VSettingByte>())),
        c(root.Add(std::make_unique<VSettingByte>()))
  {
    group.addSubSetting(&marker);
    group.addSubSetting(a.GetEep());
    group.addSubSetting(b.GetEep());
    // Only c lies in the checksummed block, so a changed a or b leaves the check byte as it is.
    crc.addSubSetting(c.GetEep());
    group.addSubSetting(&crc);
    group.addSubSetting(&used);
    image.Root().addSubSetting(&group);
  }
  VSettingByte& a;
  VSettingByte& b;
  VSettingByte& c;
  VEepSettingGroup group{"device"};
  VESFixedByte marker{0x5A};
  VESGDakCRC crc{"crc"};
  // Two bytes, low byte first, counting the whole map with itself: 1 marker + 2 values + 2 for the
  // block + 2 = 7, stored as 07 00.
  VESUsedLength2LH used;
};

class ImageLayoutTest : public ::testing::Test {
protected:
  // 2048 bytes leave ample room for the map; tests of a tight fit lower the size themselves. The
  // values are loaded first and then accepted together through the root.
  ImageLayoutTest()
  {
    svc.controller.root = &root;
    image.SetMemorySize(2048);
    dev.a.LoadValue(0x11);
    dev.b.LoadValue(0x22);
    dev.c.LoadValue(0x33);
    root.RequestAccept();
  }
  // Fills the showing image as a file load would.
  void Show(VConfigByteArray& img, const QByteArray& bytes)
  {
    for (int i = 0; i < bytes.size(); ++i) img.setShowingByte(i, uint8_t(bytes[i]));
  }

  // Declared first so that the fakes are installed before the image and the settings are built and
  // stay until those are gone. dev comes last because it binds to both image and root.
  kxtest::FakeServices svc;
  VSettingTop root;
  VConfigByteArray image;
  Device dev{image, root};
};

TEST_F(ImageLayoutTest, LayoutWritesFinalBytes)
{
  ASSERT_TRUE(image.LayoutSettings(false, false));
  QByteArray out;
  for (int i = 0; i < image.GetUsedLength(); ++i) out.append(char(image.GetShowingByte(i)));
  EXPECT_EQ(out.toHex(' '), "5a 11 22 33 34 07 00");
  EXPECT_EQ(svc.window.layoutOk, std::vector<bool>{true});
  // PassRound is back at -1 once the layout has ended, the same value the first writing pass sees.
  EXPECT_EQ(root.PassRound, -1);
}

// A layout writes twice, and a node can tell the passes apart by the root's PassRound: -1 in the
// first, 0 in the second. The probe skips measuring calls and takes no space, so the map around it
// keeps its bytes.
TEST_F(ImageLayoutTest, SecondWritePassRunsInRoundZero)
{
  struct Probe : VEepSetting {
    explicit Probe(VSettingTop& r) : root(r) {}
    bool Write(VConfigByteArray&, int&, bool measureOnly) override
    {
      if (!measureOnly) rounds.push_back(root.PassRound);
      return true;
    }
    int Measure(VConfigByteArray&, int, int, bool&) override { return 0; }
    bool Read(VConfigByteArray&, int&, int) override { return false; }
    VSettingTop& root;
    std::vector<int> rounds;
  } probe(root);
  image.Root().addSubSetting(&probe);
  image.LayoutSettings(false, false);
  EXPECT_EQ(probe.rounds, (std::vector<int>{-1, 0}));
}

TEST_F(ImageLayoutTest, TooLongConfigurationIsRefused)
{
  // One byte less than the seven the map needs.
  image.SetMemorySize(6);
  EXPECT_FALSE(image.LayoutSettings(false, false));
  ASSERT_EQ(svc.window.boxes.size(), 1u);
  EXPECT_EQ(svc.window.boxes[0].text, modelsvc::UiDefaultLossy("Nastavení se nevejde do paměti zařízení!"));
  // A refused layout leaves no used length behind.
  EXPECT_EQ(image.GetUsedLength(), 0);
  EXPECT_TRUE(image.LayoutSettings(true, false));  // forced: no fit check
}

// With a header length of 3, bytes 0 to 2 (marker, a and b) come out as zero, and byte 3 still
// holds c, 0x33. The blanking must not raise a box.
TEST_F(ImageLayoutTest, BlankHeaderZeroesTheHeaderArea)
{
  image.HeaderLength = 3;
  ASSERT_TRUE(image.LayoutSettings(false, true));
  EXPECT_EQ(image.GetShowingByte(0), 0);
  EXPECT_EQ(image.GetShowingByte(2), 0);
  EXPECT_EQ(image.GetShowingByte(3), 0x33);
  EXPECT_TRUE(svc.window.boxes.empty());
}

TEST_F(ImageLayoutTest, InterpretReadsValuesAndAccepts)
{
  // A separate root with fresh settings, so the values checked below can only come from the bytes
  // and not from the fixture's 11, 22 and 33.
  VSettingTop root2;
  svc.controller.root = &root2;
  VConfigByteArray img;
  Device d2(img, root2);
  Show(img, HexData("5a 44 55 66 67 07 00"));
  // The result is the number of bytes interpreted, here the full seven; failures give -1.
  EXPECT_EQ(img.Interpret(), 7);
  EXPECT_EQ(d2.a.GetValue(), 0x44);
  EXPECT_EQ(d2.c.GetValue(), 0x66);
  EXPECT_TRUE(d2.a.IsAccepted());
  EXPECT_FALSE(img.ChecksumWarning);
  EXPECT_EQ(svc.controller.module.afterBuild, 1);
  EXPECT_TRUE(svc.window.boxes.empty());
}

// Missing bytes and a wrong marker end the interpretation with -1 and an error box. A bad check
// byte only warns: the result is still 7. The first two texts differ just in the capital I, so the
// exact comparison also tells which of the two paths reported.
TEST_F(ImageLayoutTest, InterpretFailures)
{
  const struct {
    const char* bytes;
    int result;
    const char* box;
  } cases[] = {
      {"5a 44 55", -1, "Chyba při Interpretaci nastavení zařízení"},               // missing bytes
      {"5b 44 55 66 67 07 00", -1, "Chyba při interpretaci nastavení zařízení"},  // wrong marker
      {"5a 44 55 66 00 07 00", 7, "Konfigurace v zařízení obsahuje chyby"},       // bad check byte
  };
  for (const auto& c : cases) {
    svc.window.boxes.clear();
    VSettingTop root2;
    svc.controller.root = &root2;
    VConfigByteArray img;
    Device d2(img, root2);
    Show(img, HexData(c.bytes));
    EXPECT_EQ(img.Interpret(), c.result) << c.bytes;
    ASSERT_EQ(svc.window.boxes.size(), 1u) << c.bytes;
    EXPECT_EQ(svc.window.boxes[0].text, modelsvc::UiDefaultLossy(c.box));
    EXPECT_EQ(svc.window.boxes[0].flags, c.result < 0 ? MB_ICONERROR : MB_ICONWARNING);
  }
}

// Two groups placed by a table of two address words. A memory never written holds erased words only:
// nothing is placed and nothing is wrong. One erased word among placed ones is damage: its group's
// settings would be taken as blank.
TEST_F(ImageLayoutTest, AnErasedAddressWordAmongPlacedOnesIsDamage)
{
  const struct {
    const char* bytes;
    int result;
  } cases[] = {
      {"04 00 05 00 a1 b1", 6},
      {"ff ff ff ff", 4},
      {"ff ff 04 00 b1", -1},
      {"04 00 ff ff a1", -1},
  };
  for (const auto& c : cases) {
    svc.window.boxes.clear();
    VSettingTop root2;
    svc.controller.root = &root2;
    VConfigByteArray img;
    VESGDakGroup first("first"), second("second");
    VESFixedByte a(0xA1), b(0xB1);
    first.addSubSetting(&a);
    second.addSubSetting(&b);
    // The address words go in before the groups, so the table fills bytes 0 to 3 and the group
    // contents follow from byte 4.
    for (VEepSetting* node : std::initializer_list<VEepSetting*>{first.GetAddressSetting(), second.GetAddressSetting(),
                                                                 &first, &second})
      img.Root().addSubSetting(node);
    Show(img, HexData(c.bytes));
    EXPECT_EQ(img.Interpret(), c.result) << c.bytes;
    EXPECT_EQ(svc.window.boxes.size(), c.result < 0 ? 1u : 0u) << c.bytes;
  }
}

// The image holds no bytes at all, so interpretation fails without a settings root being set. The
// box then shows the looked-up text in place of the built-in default.
TEST_F(ImageLayoutTest, InterpretUsesTranslatedTexts)
{
  svc.window.hasLanguage = true;
  svc.window.language.texts["Texts/ErrorReadingEep"] = "Error interpreting the device settings";
  VConfigByteArray img;
  svc.controller.root = nullptr;
  Device d2(img, root);
  EXPECT_EQ(img.Interpret(), -1);
  EXPECT_EQ(svc.window.boxes.at(0).text, "Error interpreting the device settings");
}

// Bytes read from the device arrive in the mirror. Once they are confirmed, the length to read
// comes out as the map's own 7, and mirror2Showing both copies the bytes and interprets them,
// which is how b gets 0x55.
TEST_F(ImageLayoutTest, MirrorToShowingCopiesConfirmedBytes)
{
  VSettingTop root2;
  svc.controller.root = &root2;
  VConfigByteArray img;
  img.SetMemorySize(2048);
  Device d2(img, root2);
  const QByteArray bytes = HexData("5a 44 55 66 67 07 00");
  for (int i = 0; i < bytes.size(); ++i) img.SetMirrorByte(i, uint8_t(bytes[i]), mkConfirmed);
  EXPECT_EQ(img.GetLengthToRead(), 7);
  EXPECT_TRUE(img.mirror2Showing());
  EXPECT_EQ(img.GetUsedLength(), 7);
  EXPECT_EQ(d2.b.GetValue(), 0x55);
}

// With one confirmed byte the length field cannot be read, so the answer is an estimate of 8 with
// one debug note. It is capped by the memory size: at 4 bytes of memory the answer is 4.
TEST_F(ImageLayoutTest, LengthToReadWithMissingBytes)
{
  VConfigByteArray img;
  img.SetMemorySize(2048);
  Device d2(img, root);
  img.SetMirrorByte(0, 0x5A, mkConfirmed);
  img.SetMirrorByte(1, 0x5A, mkRead);  // read once: not confirmed
  kxtest::DebugNoteCounter notes;
  EXPECT_EQ(img.GetLengthToRead(), 8);
  EXPECT_EQ(notes.notes.size(), 1u);
  img.SetMemorySize(4);
  EXPECT_EQ(img.GetLengthToRead(), 4);
}

// Both copies of byte 0 are valid but differ, 5A against 5B. The conflict is told in a box and the
// showing byte wins.
TEST_F(ImageLayoutTest, MirrorAndShowingDisagreeKeepsShowing)
{
  image.setShowingByte(0, 0x5A);
  image.SetMirrorByte(0, 0x5B, mkConfirmed);
  image.mirror2Showing();
  EXPECT_EQ(svc.window.boxes.at(0).text, "VConfigByteArray.mirror2Showing: mirror and showing valid, but not equal");
  image.SetUsedLength(1);  // the failed interpretation left it at 0
  EXPECT_EQ(image.GetShowingByte(0), 0x5A);
}

TEST_F(ImageLayoutTest, SizeLabelsAndColours)
{
  const struct {
    int memory;
    // Seven bytes are used in each case: a memory of 6 is one short (red), 7 leaves nothing free
    // (purple), 8 and 357 leave 1 and 350 free (blue). The case with 8 must stay last, as the
    // checks after the loop expect its sizes.
    TColor colour;
  } cases[] = {{6, clRed}, {7, clPurple}, {357, clBlue}, {8, clBlue}};
  for (const auto& c : cases) {
    image.SetMemorySize(c.memory);  // invalidates the root
    image.UpdateSizeLabels();
    EXPECT_EQ(svc.window.freeColour, c.colour) << c.memory;
    EXPECT_EQ(svc.window.sizes.at(1), "7");
  }
  EXPECT_EQ(svc.window.sizes, (std::vector<std::string>{"8", "7", "1"}));
  svc.window.sizes.clear();
  // An update with unchanged sizes must not reach the window, so the cleared list stays empty.
  image.UpdateSizeLabels();  // nothing changed
  EXPECT_TRUE(svc.window.sizes.empty());
}

// ---- raw image file ----

class EepFileTest : public ImageLayoutTest {
protected:
  EepFileTest() { image.SetDeviceIdentity(0x01DA02, "", 1, 8); }
  // Builds a file header. The first word, low byte first, counts the bytes after itself: 8 fixed
  // bytes and the 4-byte used length give 12, so the data starts at 14. A larger count needs the
  // matching number of extra bytes.
  static QByteArray Header(int headerLength, uint32_t used, const QByteArray& extra = {})
  {
    QByteArray h;
    h.append(char(headerLength)).append(char(headerLength >> 8));
    // The type code 0x01DA02 stands low byte first as 02 da 01, followed by minor version 8 and
    // major version 1.
    h.append(HexData("04 02 da 01 08 01 00 00"));
    for (int i = 0; i < 4; ++i) h.append(char(used >> (8 * i)));
    return h + extra;
  }
  bool Load(VConfigByteArray& img, const QByteArray& bytes)
  {
    // QBuffer needs a QByteArray it may change, and the copy has to outlive the buffer.
    QByteArray copy = bytes;
    QBuffer buffer(&copy);
    buffer.open(QIODevice::ReadOnly);
    return img.LoadEepFile(buffer);
  }
};

TEST_F(EepFileTest, SaveGivesExpectedBytesAndLoadsBack)
{
  // Longer than the 21 bytes a save produces, and opened for reading and writing, which does not
  // cut it. The exact comparison below therefore fails if old bytes are left at the end.
  QByteArray file = HexData("ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff ff");
  {
    QBuffer buffer(&file);
    buffer.open(QIODevice::ReadWrite);
    ASSERT_TRUE(image.SaveEepFile(buffer));
  }
  EXPECT_EQ(file.toHex(' '), "0c 00 04 02 da 01 08 01 00 00 07 00 00 00 5a 11 22 33 34 07 00");

  VSettingTop root2;
  svc.controller.root = &root2;
  VConfigByteArray img;
  Device d2(img, root2);
  ASSERT_TRUE(Load(img, file));
  EXPECT_EQ(d2.a.GetValue(), 0x11);
  EXPECT_EQ(d2.b.GetValue(), 0x22);
  EXPECT_EQ(d2.c.GetValue(), 0x33);
  EXPECT_TRUE(d2.c.IsAccepted());
  ASSERT_EQ(svc.controller.created.size(), 1u);
  EXPECT_EQ(svc.controller.created[0].typeCode, 0x01DA02u);
  EXPECT_EQ(svc.controller.created[0].major, 1);
  EXPECT_EQ(svc.controller.created[0].minor, 8);
  EXPECT_EQ(svc.controller.created[0].source, CreateeepSourceLoad);
  EXPECT_EQ(svc.controller.fixed, std::vector<uint32_t>{0x01DA02});
  EXPECT_EQ(svc.window.sizes.at(1), "7");
}

// The probe notes FullLayout on each Write call, measuring or not. A save makes eight: four under
// the dialog's choice, then four more with the earlier flag restored, so the image in memory ends
// in its own layout and not in the file's.
TEST_F(EepFileTest, WriteFullFlagOnlyWhileSaving)
{
  struct Probe : VEepSetting {
    bool Write(VConfigByteArray& img, int&, bool) override
    {
      seen.push_back(img.FullLayout);
      return true;
    }
    int Measure(VConfigByteArray&, int, int, bool&) override { return 0; }
    bool Read(VConfigByteArray&, int&, int) override { return false; }
    std::vector<bool> seen;
  } probe;
  image.Root().addSubSetting(&probe);
  // The save's choice holds while it lays out; afterwards the flag is what it was before the save.
  for (const bool before : {false, true})
    for (const bool writeFull : {false, true}) {
      SCOPED_TRACE(testing::Message() << "before " << before << ", write full " << writeFull);
      probe.seen.clear();
      image.FullLayout = before;
      svc.options.writeFull = writeFull;
      QByteArray file;
      QBuffer buffer(&file);
      buffer.open(QIODevice::WriteOnly);
      ASSERT_TRUE(image.SaveEepFile(buffer));
      std::vector<bool> expected(4, writeFull);
      expected.insert(expected.end(), 4, before);
      EXPECT_EQ(probe.seen, expected);
      EXPECT_EQ(image.FullLayout, before);
    }
}

TEST_F(EepFileTest, FailedLayoutIsNotASuccessfulSave)
{
  struct Unplaceable : VEepSetting {
    // Measuring succeeds and only the real write fails, so the failure comes after the size has
    // been accepted. The save has to pass it on.
    bool Write(VConfigByteArray&, int&, bool measureOnly) override { return measureOnly; }
    int Measure(VConfigByteArray&, int, int, bool&) override { return 0; }
    bool Read(VConfigByteArray&, int&, int) override { return false; }
  } node;
  image.Root().addSubSetting(&node);
  QByteArray file;
  QBuffer buffer(&file);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_FALSE(image.SaveEepFile(buffer));
}

TEST_F(EepFileTest, ShorterLayoutAfterAFullOneSavesItsOwnLength)
{
  // Lays out three more bytes only in the full layout, like a list with its empty entries.
  struct FullOnlyTail : VEepSetting {
    bool Write(VConfigByteArray& img, int& position, bool measureOnly) override
    {
      // The position moves in the measuring pass too, because the measured and the written length
      // must agree. Only the writing pass touches bytes.
      const int n = img.FullLayout ? 3 : 0;
      if (!measureOnly)
        for (int i = 0; i < n; ++i) img.setShowingByte(position + i, 0);
      position += n;
      return true;
    }
    int Measure(VConfigByteArray&, int, int, bool&) override { return 0; }
    bool Read(VConfigByteArray&, int&, int) override { return false; }
  } tail;
  image.Root().addSubSetting(&tail);
  svc.options.writeFull = true;
  {
    QByteArray full;
    QBuffer buffer(&full);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.SaveEepFile(buffer));
    // A 14-byte header, the 7 bytes of the map and 3 of the tail.
    ASSERT_EQ(full.size(), 14 + 10);
  }
  // After the save the image is back in the short layout, so the tail's three bytes no longer
  // count, and the next save must not carry them along.
  EXPECT_EQ(image.GetUsedLength(), 7);
  svc.options.writeFull = false;
  QByteArray file;
  QBuffer buffer(&file);
  buffer.open(QIODevice::WriteOnly);
  ASSERT_TRUE(image.SaveEepFile(buffer));
  EXPECT_EQ(file.toHex(' '), "0c 00 04 02 da 01 08 01 00 00 07 00 00 00 5a 11 22 33 34 07 00");
}

TEST_F(EepFileTest, LongerHeaderIsSkipped)
{
  // The count of 20 covers the usual 12 bytes and 8 unknown ones, so the data starts at 2 + 20 =
  // 22. A loader that assumed 14 would take ee for the marker.
  const QByteArray file = Header(20, 7, HexData("ee ee ee ee ee ee ee ee")) + HexData("5a 44 55 66 67 07 00");
  ASSERT_EQ(file.indexOf(HexData("5a 44")), 22);
  VSettingTop root2;
  svc.controller.root = &root2;
  VConfigByteArray img;
  Device d2(img, root2);
  ASSERT_TRUE(Load(img, file));
  EXPECT_EQ(d2.a.GetValue(), 0x44);
}

// Each file has to be refused before the module is created and before the image is touched: its
// length stays 128, byte 1 stays 0x11 and the controller records nothing. The used length comes
// from the file, so it is checked against both the data present and the largest memory.
TEST_F(EepFileTest, BadFilesLeaveTheImageAlone)
{
  ASSERT_TRUE(image.LayoutSettings(true, false));
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"empty", QByteArray()},
      {"short header", Header(12, 7).left(9)},
      {"short data", Header(12, 7) + HexData("5a 44 55")},
      {"huge used length", Header(12, 0x7FFFFFFF) + HexData("5a 44 55 66 67 07 00")},
      {"beyond largest memory", Header(12, 196609) + HexData("5a")},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(Load(image, c.bytes)) << c.what;
    EXPECT_EQ(image.GetImageLength(), 128) << c.what;
    EXPECT_EQ(image.GetShowingByte(1), 0x11) << c.what;
    EXPECT_TRUE(svc.controller.created.empty()) << c.what;
  }
}

// The file itself is sound, but the controller answers 1. The load stops there, and a keeps 0x11
// where the file holds 0x44.
TEST_F(EepFileTest, RefusedModuleEndsTheLoad)
{
  svc.controller.createResult = 1;
  EXPECT_FALSE(Load(image, Header(12, 7) + HexData("5a 44 55 66 67 07 00")));
  EXPECT_EQ(dev.a.GetValue(), 0x11);
}

TEST_F(EepFileTest, OldHeaderFormLoadsNothing)
{
  VSettingTop root2;
  svc.controller.root = &root2;
  VConfigByteArray img;
  Device d2(img, root2);
  kxtest::DebugNoteCounter notes;
  // The count of 6 ends the header before any used length, and the data follows at once. Such a
  // file is recognised, noted and refused.
  EXPECT_FALSE(Load(img, HexData("06 00 04 02 da 01 08 01 5a 44")));
  EXPECT_EQ(notes.notes.at(0), "stara verze! smaz soubor!");
}

} // namespace
