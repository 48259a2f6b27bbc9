// New B5 images of version 3 (golden file, the clock injected), the variants' differences, the XML
// round trip, the read-back of a default image and the records the settings make.
#include "B5v3Rig.h"
#include "support/GoldenFile.h"

#include "analog/VOneAnaInput7.h"
#include "lists/VActionList.h"
#include "model/VSetting.h"
#include "model/VSettingVarByteArray.h"
#include "support/TestPaths.h"

#include <QBuffer>

#include <cstdio>

namespace kxtest {
namespace {

using B5v3 = VPluggedMemoryMapB5__12__F0_v3;

// The address words of the main part: 0 static data, 1..5 the arrays, 6 user table, 7 inits.
size_t V3TableWord(const std::vector<uint8_t>& image, int k)
{
  return size_t(Word(image, size_t(Word(image, 0)) + 4 + 2 * size_t(k)));
}

std::vector<uint8_t> NewImage(const std::string& options)
{
  B5v3Rig rig;
  EXPECT_EQ(rig.NewV3(options), CreateeepGoOn);
  return rig.Image();
}

TEST(B5v3Image, IsTheGoldenImage)
{
  EXPECT_TRUE(MatchesGolden(kxtest::A4ImagesDir() + "/B512F0-0300-new.hex", kxtest::AddressedHexLines(NewImage("-A"))));
}

TEST(B5v3Image, SignatureStaticDataAndEmptyArrays)
{
  const std::vector<uint8_t> image = NewImage("-A");
  const size_t crc = size_t(Word(image, 0));
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + 4, image.begin() + 10),
            (std::vector<uint8_t>{0xF0, 0x12, 0xB5, 0x03, 0x00, 0x00}));
  EXPECT_GT(crc, 10u);
  const size_t s = V3TableWord(image, 0);
  std::vector<uint8_t> data(image.begin() + long(s), image.begin() + long(s) + 22);
  // The two subset addresses point into the user table.
  for (size_t at : {4, 6}) data[at] = data[at + 1] = 0;
  EXPECT_EQ(data, (std::vector<uint8_t>{0x78, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0xDC, 0xFF, 0x02, 0, 0, 0xC5, 0x34, 0xC5, 0x34,
                                        0, 0, 0x07, 0x1E}));
  // The analog-input records in code order, then three zero bytes; no analog outputs.
  const size_t ain = V3TableWord(image, 3);
  const int codes[20] = {0, 1, 2, 3, 32, 33, 34, 35, 64, 65, 66, 67, 68, 69, 70, 71, 72, 73, 74, 75};
  for (int k = 0; k < 20; ++k) EXPECT_EQ(image[ain + 13 * size_t(k)], codes[k]) << k;
  EXPECT_EQ(Word(image, ain + 13 * 20), 0);
  EXPECT_EQ(image[ain + 13 * 20 + 2], 0);
  EXPECT_EQ(V3TableWord(image, 4), ain + 13 * 20 + 3);
  EXPECT_EQ(Word(image, V3TableWord(image, 4)), 0);
}

TEST(B5v3Image, VariantsDifferOnlyInTheKindOfA1)
{
  const std::vector<uint8_t> a = NewImage("-A"), d = NewImage("-D"), t = NewImage("-T + KX-EXP");
  EXPECT_EQ(d, a);
  ASSERT_EQ(t.size(), a.size());
  const size_t a1Kind = V3TableWord(a, 3) + 13 * 3 + 10;
  EXPECT_EQ(a[a1Kind], 1);
  EXPECT_EQ(t[a1Kind], 7);
  // Besides the kind only the checksum and A1's conversion table in the pool, which follows the kind.
  const size_t crc = size_t(Word(a, 0)) + 2;
  const size_t pool = V3TableWord(a, 5) + 4;  // nothing in the event array: the pool follows FF F2 and the texts
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != t[i] && i != crc && i != crc + 1 && i != a1Kind) {
      EXPECT_GT(i, pool) << i;
    }
}

TEST(B5v3Image, XmlSavedLoadedAndLaidOutGivesTheSameBytes)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-T + KX9BOA-4A + KX-EXP"), CreateeepGoOn);
  B5v3& m = rig.Module();
  m.Settings.StationName->SetValue("WELL 7");
  m.Settings.DacsReset->SetValue("RST_1");
  m.Settings.SpareByte->LoadValue(0x5A);
  m.Settings.SpareWord->SetValue(0x1234);
  m.DigitalInput(12)->Name->SetValue("DOOR");
  m.DigitalInput(21)->Flags->LoadValue(0xA8);
  m.DigitalOutput(7)->Texts[0]->SetValue("PUMP");
  m.AnalogInput(14)->NameSetting.SetValue("LEVEL");
  m.Settings.AliveFlags->LoadValue(2);
  rig.controller->SettingsRoot()->RequestAccept();
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  B5v3Rig back;
  ASSERT_TRUE(back.LoadXml(xml));
  EXPECT_EQ(back.controller->GetImage().Identity().OptionText, "-T + KX9BOA-4A + KX-EXP");
  EXPECT_EQ(back.Module().Options.ExpansionText, "EXP");
  // The spare byte and word live in the image only.
  back.Module().Settings.SpareByte->LoadValue(0x5A);
  back.Module().Settings.SpareWord->SetValue(0x1234);
  EXPECT_TRUE(back.Image() == image);
  EXPECT_TRUE(back.SaveXml() == xml);
}

TEST(B5v3Image, ReadBackGivesTheSameSettings)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-T"), CreateeepGoOn);
  rig.Module().Settings.SpareByte->LoadValue(9);
  const std::vector<uint8_t> image = rig.Image();
  const std::string xml = rig.SaveXml();

  B5v3Rig back;
  ASSERT_EQ(back.NewV3("-T"), CreateeepGoOn);
  B5v3& b = back.Module();
  for (int j = 0; j < 22; ++j) b.DigitalInput(j)->Flags->LoadValue(0x20);
  for (int i = 0; i < 8; ++i) b.DigitalOutput(i)->Flags->LoadValue(0x01);
  b.Settings.StationFlags->LoadValue(0);
  b.Settings.DailyLimit->LoadValue(5);
  ASSERT_EQ(back.Interpret(image), int(image.size()));
  EXPECT_EQ(b.DigitalInput(21)->Flags->GetValue(), 8);
  EXPECT_EQ(b.DigitalOutput(0)->Flags->GetValue(), 2);
  EXPECT_EQ(b.Settings.SpareByte->GetValue(), 9);
  EXPECT_EQ(b.Settings.DailyLimit->GetValue(), 30);
  EXPECT_TRUE(back.SaveXml() == xml);
}

TEST(B5v3Image, EventArrayHoldsOnlyTheListsThatHaveActions)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-A + KX-EXP"), CreateeepGoOn);
  B5v3& m = rig.Module();
  ASSERT_TRUE(rig.LoadXml(rig.SaveXml()));
  // A disabled list writes its body: the stand-in for a list with actions.
  m.ActionList(0x0040)->Flags = 0;
  m.ActionList(0xFF10)->Flags = 0;
  const std::vector<uint8_t> image = rig.Image();
  const size_t evt = V3TableWord(image, 5);
  EXPECT_EQ(Word(image, evt), 0x0040);
  EXPECT_EQ(Word(image, evt + 6), 0xFF10);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + long(evt) + 12, image.begin() + long(evt) + 16),
            (std::vector<uint8_t>{0, 0, 0, 0}));
}

TEST(B5v3Image, TextConstraints)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-T"), CreateeepGoOn);
  B5v3& m = rig.Module();
  m.DigitalOutput(0)->Texts[0]->SetValue("A B=C@D");
  m.Settings.DacsReset->SetValue("Reset \xe8\xed slo");  // accented letters in the language's code page
  m.Settings.DacsTest->SetValue("T-1 x");
  rig.controller->SettingsRoot()->RequestAccept();
  EXPECT_EQ(m.DigitalOutput(0)->Texts[0]->GetBytes(), "ABCD");
  EXPECT_EQ(m.Settings.DacsReset->GetBytes(), "Resetcislo");
  EXPECT_EQ(m.Settings.DacsTest->GetBytes(), "T1x");
}

TEST(B5v3Image, ASetFlagWritesTheRecordEvenWithEmptyTexts)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-A"), CreateeepGoOn);
  B5v3& m = rig.Module();
  // Every record is left out only while it would read back the same: its flags are those of an
  // absent record.
  for (int j = 0; j < 22; ++j) m.DigitalInput(j)->Flags->LoadValue(0);
  m.DigitalInput(B5v3::kPww)->Flags->LoadValue(0x80);
  const std::vector<uint8_t> image = rig.Image();
  const size_t din = V3TableWord(image, 1);
  EXPECT_EQ(image[din], 11);
  EXPECT_EQ(image[din + 3], 0x80);
  EXPECT_EQ(std::vector<uint8_t>(image.begin() + long(din) + 8, image.begin() + long(din) + 11),
            (std::vector<uint8_t>{0, 0, 0}));
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// The held configuration of a loaded .eep: the battery input's name as shown, and the file a save gives.
struct Held {
  std::string name, zones, eep;
};

Held LoadedEep(const std::string& file)
{
  // The user takes the variant the dialog proposes, the one the image tells, else the A.
  B5v3Rig rig([](bool, char proposed, const std::string& expansion, b5::TB5OptsResult& result) {
    result.VariantLetter = proposed ? proposed : 'A';
    result.ExpansionText = expansion;
    return b5::kModalOk;
  });
  QBuffer in;
  in.setData(file.data(), qsizetype(file.size()));
  in.open(QIODevice::ReadOnly);
  Held held;
  EXPECT_TRUE(rig.controller->LoadEep(in));
  VOneAnaInput7* battery = rig.Module().AnalogInput(2);
  EXPECT_NE(battery, nullptr);
  if (!battery) return held;
  held.name = battery->NameSetting.GetBytes();
  for (const std::string& zone : battery->States.Items) held.zones += zone + "|";
  QBuffer out;
  out.open(QIODevice::WriteOnly);
  EXPECT_TRUE(rig.controller->SaveEep(out));
  held.eep = out.data().toStdString();
  return held;
}

// A new configuration's .eep with a block of zero bytes put in (as the .eep fuzz target found them): it
// loads, and what the window shows of the battery input is what a save writes and the next load shows.
TEST(B5v3Image, AFileLoadedSavedAndLoadedAgainKeepsItsBatteryTexts)
{
  struct Case {
    char variant;
    size_t at;
  };
  for (const Case c : {Case{'A', 1574}, Case{'D', 797}, Case{'T', 638}}) {
    B5v3Rig rig;
    ASSERT_EQ(rig.NewV3(std::string("-") + c.variant), CreateeepGoOn);
    QBuffer file;
    file.open(QIODevice::WriteOnly);
    ASSERT_TRUE(rig.controller->SaveEep(file));
    std::string eep = file.data().toStdString();
    const std::string name = rig.Module().AnalogInput(2)->NameSetting.GetBytes();
    eep.insert(c.at % (eep.size() + 1), std::string(255, '\0'));
    const Held first = LoadedEep(eep);
    const Held second = LoadedEep(first.eep);
    EXPECT_EQ(first.name, name) << c.variant;
    EXPECT_EQ(second.name, name) << c.variant;
    EXPECT_EQ(second.zones, first.zones) << c.variant;
    EXPECT_TRUE(second.eep == first.eep) << c.variant << ": a saved file saves again differently";
  }
}

} // namespace
} // namespace kxtest

namespace kxtest {
namespace {

// A file the .eep fuzz target found: its image tells the T, and the first text of digital input 8
// claims 122 bytes, running over the texts of the inputs after it.
const char* const kTFoundHex =
    "0c0005f012b5000300006b030000100079b6f012b50300000e000f0000006b03ced924004c00ff00320139023c024002"
    "450278ff00004402440200dcff020000c534c5340000071e00000000000000000000000000000000fff1005d02081000"
    "10000160020810001000026302081000100003660208100010000469020810001000056c020810001000066f02081000"
    "10000772020810001000087502081000100009780208100010000a7b0208100010000b7e020810001000408102081000"
    "100041840208100010004287020810001000438a020810001000448d0208100010004590020810001000469302081000"
    "100047960000000000000004020807001000fa9c020810001000000000009f0202100001a30202100002a70202100003"
    "ab0202100004af0202100005b30202100006b70202100007bb02021000000000002103bf02bf02c40200ff0709012403"
    "bf02bf02c40200ff0809022703bf02c002c40200ff0809033003bf02bf02cd0200070108203203bf02bf02d602000201"
    "09213803bf02bf02d60200020109223d03bf02bf020f0300010108234003bf02bf020f0300010108404303bf02bf02d6"
    "0200020109414803bf02bf02d60200020109424d03bf02bf020f0300010108435003bf02bf020f0300010108445303bf"
    "02bf02180300000108455603bf02bf02180300000108465903bf02bf02180300000108475c03bf02bf02180300000108"
    "485f03bf02bf02180300000108496203bf02bf021803000001084a6503bf02bf021803000001084b6803bf02bf021803"
    "0000010800000000000000000000050000000000001132352f31322f30392c31323a30303a31300000fff20000000000"
    "000000000000000000000000000000000000007a7a7a7a7a7a7a7a7a7a7a7a00000000000000000000000000007a7a7a"
    "7a7a7a7a7a7a7a7a00000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000a00000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
    "00000000000000000000000000000000000000000000000000";

std::string FromHex(const std::string& hex)
{
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) bytes += char(std::stoi(hex.substr(i, 2), nullptr, 16));
  return bytes;
}

// Its text would take the bytes of the next inputs' texts: the file is refused as damaged and the
// configuration held stays as it was.
TEST(B5v3Image, AFileWhoseTextRunsOverTheNextGroupsIsRefused)
{
  B5v3Rig rig;
  ASSERT_EQ(rig.NewV3("-T"), CreateeepGoOn);
  const std::string held = rig.SaveEep();
  EXPECT_FALSE(rig.LoadEep(FromHex(kTFoundHex)));
  EXPECT_EQ(rig.Module().Options.Variant, 'T');
  EXPECT_TRUE(rig.SaveEep() == held);
}

} // namespace
} // namespace kxtest
