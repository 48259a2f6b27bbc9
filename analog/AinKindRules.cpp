// The tables and decimals each analog-input kind imposes, with the sensor characteristics the
// program knows.
#include "analog/AnalogKinds.h"
#include "analog/VOneAnaInput7.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "model/LoadChanges.h"
#include "model/ModelServices.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"
#include "platform/UiText.h"

#include <algorithm>

namespace {

struct TextPoint {
  const char* Ohms;
  int16_t Fixed;
};
struct CountPoint {
  int16_t Orig;
  int16_t Fixed;
};

// Temperatures are tenths of a degree Celsius.
constexpr int16_t KtyFixed[14] = {1500, 1200, 1000, 900, 800, 700, 600, 500, 400, 300, 200, 100, 0, -550};
// KTY 81-210, 81-121, 81-151 in ohms, from high to low resistance.
constexpr const char* KtyOhms[3][14] = {
    {"4280", "3817", "3392", "3182", "2980", "2785", "2597", "2417", "2245", "2080", "1922", "1772", "1630", "980"},
    {"2189", "1896", "1679", "1575", "1475", "1378", "1286", "1196", "1111", "1029", "951", "877", "807", "485"},
    {"2156", "1867", "1654", "1551", "1453", "1357", "1266", "1178", "1097", "1014", "937", "864", "794", "478"},
};
constexpr CountPoint Ni5000Base[] = {{991, 2500}, {1263, 1600}, {1480, 1000}, {1650, 600}, {1742, 400},
                                     {1840, 200}, {1944, 0},    {2055, -200}, {2329, -650}};
constexpr TextPoint Pt100[] = {{"18.520", -2000}, {"64.300", -900},  {"80.306", -500},   {"100", 0},
                               {"119.397", 500},  {"138.5055", 1000}, {"157.325", 1500},  {"175.856", 2000},
                               {"220.920", 3250}, {"264.179", 4500}, {"305.634", 5750}};
constexpr TextPoint Pt1000[] = {{"185.20", -2000}, {"643.00", -900},   {"803.06", -500},
                                {"1000", 0},       {"1193.97", 500},   {"1385.055", 1000},
                                {"1573.25", 1500}, {"1758.56", 2000},  {"2209.20", 3250}};

uint16_t Word(int value) { return uint16_t(value & 0xFFFF); }

std::string TableBytes(const std::vector<TAinLinearPoint>& points)
{
  std::string bytes;
  for (const TAinLinearPoint& p : points)
    for (uint16_t w : {p.Orig, p.Fixed}) bytes += {char(w & 0xFF), char(w >> 8)};
  return bytes;
}

// Keyed by the device's input number: a rebuild during the load makes new inputs for the same one.
std::string TableKey(int number) { return "ain-linear-" + std::to_string(number); }

TAinLinearPoint FromText(const TextPoint& p, int kind, bool expansion)
{
  return {TextToRaw(p.Ohms, 0, kind, expansion), Word(p.Fixed)};
}

} // namespace

std::vector<TAinLinearPoint> AinStandardTable(int kind, bool expansion, int ktyVariant)
{
  std::vector<TAinLinearPoint> points;
  switch (kind) {
  case 2:
    if (expansion) {
      // Only the KTY 81-210 on this board, its counts rising with the resistance.
      for (int i = 13; i >= 0; --i) points.push_back(FromText({KtyOhms[0][i], KtyFixed[i]}, 2, true));
    } else if (ktyVariant >= 0 && ktyVariant <= 2) {
      for (int i = 0; i < 14; ++i) points.push_back(FromText({KtyOhms[ktyVariant][i], KtyFixed[i]}, 2, false));
    }
    break;
  case 3:
    if (!expansion)
      for (const CountPoint& p : Ni5000Base) points.push_back({Word(p.Orig), Word(p.Fixed)});
    break;
  case 5:
    for (const TextPoint& p : Pt100) points.push_back(FromText(p, 5, expansion));
    break;
  case 6:
    for (const TextPoint& p : Pt1000) points.push_back(FromText(p, 6, expansion));
    break;
  default: break;
  }
  return points;
}

int VOneAnaInput7::GetKtyVariant() const
{
  if (OnExpansion) return 0;
  for (int variant = 0; variant < 3; ++variant)
    if (Linear.Items == AinStandardTable(2, false, variant)) return variant;
  return -1;
}

void VOneAnaInput7::NoteTableGiven() const
{
  OtherBoardTableGiven = false;
  // A table the source does not place is the module's own, filled in by the rules.
  if (Linear.IsPlaced()) NoteLoadGiven(TableKey(Number), TableBytes(Linear.Items));
}

namespace {

// A voltage or current table that ends at the other board's count was made for that board: its
// values mean other counts there.
bool HoldsOtherBoardTable(const VOneAnaInput7& in)
{
  const int kind = in.Kind.GetValue();
  const uint16_t other = AinTableEndCount(kind, !in.OnExpansion);
  return other != 0 && in.Linear.Items.size() >= 2 && in.Linear.Items.back().Orig == other &&
         other != AinTableEndCount(kind, in.OnExpansion);
}

} // namespace

void VOneAnaInput7::ApplyKindConstraints()
{
  // The rules give such a table the board's own table of the kind; a file's XML holds no source
  // bytes to compare, so it is told here.
  const bool otherBoard = HoldsOtherBoardTable(*this) || OtherBoardTableGiven;
  OtherBoardTableGiven = false;
  ApplyKindRules();
  // A load passes through builds of other boards: only the table it ends with counts, compared with
  // what the source itself held.
  const std::string* given = LoadGiven(TableKey(Number));
  if (!given && !otherBoard) return;
  std::string line;
  if (otherBoard || *given != TableBytes(Linear.Items)) {
    const std::string text =
        OnExpansion ? modelsvc::Text("AnalogDialogs", "TableToExpansion",
                                     "Analogový vstup %1%2: převodní tabulka nahrazena tabulkou jeho druhu pro "
                                     "rozšiřující desku, na které vstup je")
                    : modelsvc::Text("AnalogDialogs", "TableToKind",
                                     "Analogový vstup %1%2: převodní tabulka nahrazena tabulkou, kterou jeho druh "
                                     "potřebuje");
    // An input without a name is known by its number alone.
    const std::string name = NameSetting.GetBytes();
    line = FormatArgs(text, {Number + 1, name.empty() ? std::string() : " (" + platform::DeviceToUi(name) + ")"});
  }
  TellLoadChange(TableKey(Number), line);
}

void VOneAnaInput7::ApplyKindRules()
{
  if (FixedKind >= 0 && Kind.GetValue() != uint8_t(FixedKind)) Kind.LoadValue(uint8_t(FixedKind));
  const int kind = Kind.GetValue();
  std::vector<std::string>& names = States.Items;
  std::vector<TAinLevel>& levels = Levels.Items;
  std::vector<TAinLinearPoint>& points = Linear.Items;

  if (kind != 4) {
    const size_t n = names.empty() ? 0 : std::min(levels.size(), names.size() - 1);
    levels.resize(n);
    names.resize(n + 1);
  }
  if (points.size() == 1 && kind <= 7) DebugNote("To je zahada... mozna podvrzene XML?");

  // Given by a file for the kind it loaded with; a kind changed since brings its own.
  if (DecimalsGiven && DecimalsKind < 0) DecimalsKind = kind;
  const bool keepDecimals = DecimalsGiven && DecimalsKind == kind;
  DecimalsGiven = keepDecimals;
  const auto setDecimals = [&](int decimals) {
    if (keepDecimals) return;
    const uint8_t format = uint8_t((ValueFormat.GetValue() & ~7) | decimals);
    if (format != ValueFormat.GetValue()) ValueFormat.LoadValue(format);
  };
  const auto atLeastTwo = [&](int fixed0, int fixed1) {
    if (points.size() < 2) points = {{0, Word(fixed0)}, {0, Word(fixed1)}};
  };
  const auto pinEnds = [&](int first, int last) {
    points.front().Orig = Word(first);
    points.back().Orig = Word(last);
  };

  // The other board's voltage or current table is replaced whole by this board's, never re-pinned
  // into a mix of the two.
  if ((kind == 0 || kind == 1) && HoldsOtherBoardTable(*this)) points.clear();
  switch (kind) {
  case 0:
    atLeastTwo(0, OnExpansion ? 10000 : 1000);
    pinEnds(0, AinTableEndCount(0, OnExpansion));
    break;
  case 1:
    atLeastTwo(0, OnExpansion ? 20000 : 2000);
    pinEnds(0, AinTableEndCount(1, OnExpansion));
    break;
  case 2:
    if (OnExpansion) {
      KtyVariant = 0;
    } else if (KtyVariant < 0 || KtyVariant > 2) {
      // Unknown after every read: a stored standard table brings its variant back.
      int variant = GetKtyVariant();
      if (variant < 0) {
        DebugNote("jsi dvojpako");
        variant = 0;
      } else if (variant > 2) {
        DebugNote("jsi maxipako");
        variant = 2;
      }
      KtyVariant = variant;
    }
    points = AinStandardTable(2, OnExpansion, KtyVariant);
    setDecimals(1);
    break;
  case 3:
    if (OnExpansion) {
      DebugNote("To se nemelo stat... Ni5000 nemuze byt na KX-EXP");
      atLeastTwo(-500, 1500);
      pinEnds(-500, 2500);
    } else {
      points = AinStandardTable(3, false, 0);
    }
    setDecimals(1);
    break;
  case 4: {
    TAinLevel level;
    level.Level = 256;
    level.Hyst = 48;
    level.DelayUp = 160;  // 1.0 s
    level.DelayDown = 160;
    levels = {level};
    // One boundary allows two zones: more names would fail the layout's count check.
    if (names.size() <= 1) names = {"Low", "High"};
    else names.resize(2);
    points = {{0, 0}, {4095, 4095}};
    setDecimals(0);
    break;
  }
  case 5:
  case 6:
    points = AinStandardTable(kind, OnExpansion, 0);
    setDecimals(1);
    break;
  case 7:
    atLeastTwo(-500, 1500);
    pinEnds(-500, 1500);
    break;
  case 255:
    points = {{0, 0}, {3766, 300}};
    setDecimals(1);
    break;
  default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// The kind combo

int VOneAnaInput7::KindOfItem(int item) const
{
  static constexpr int BaseKinds[] = {0, 1, 2, 2, 2, 3, 4};
  static constexpr int ExpansionKinds[] = {0, 1, 2, 5, 6};
  if (OnExpansion) return (item >= 0 && item < 5) ? ExpansionKinds[item] : -1;
  if (item < 0 || item >= 7) return -1;
  if (item == 2 && FixedKind == 7) return 7;
  return BaseKinds[item];
}

void VOneAnaInput7::CheckOwnLinearEntry() const
{
  // Everything that reaches an input's tables through the pool relies on this.
  if (Pool && (Index < 0 || size_t(Index) >= Pool->LinearList().size() || Pool->LinearList()[size_t(Index)].get() != &Linear))
    DebugNote("jsi trouba");
}

int VOneAnaInput7::ShowKindItem(int kind) const
{
  if (OnExpansion) {
    switch (kind) {
    case 0:
    case 1:
    case 2: return kind;
    case 5: return 3;
    case 6: return 4;
    default: break;
    }
  } else {
    switch (kind) {
    case 0:
    case 1: return kind;
    case 2: return 2 + std::clamp(GetKtyVariant(), 0, 2);
    case 3: return 5;
    case 4: return 6;
    case 7: return 2;
    default: break;
    }
  }
  DebugNote("jsi mimon");
  return 0;
}

bool VOneAnaInput7::TakeKindItem(int item, uint8_t& kind, bool& forceChange)
{
  CheckOwnLinearEntry();
  const int newKind = KindOfItem(item);
  if (newKind < 0) {
    DebugNote("to jsi vedle");
    return false;
  }
  if (OnExpansion) KtyVariant = 0;
  else if (item >= 2 && item <= 4) KtyVariant = item - 2;
  if (newKind == kind) forceChange = true;
  kind = uint8_t(newKind);
  return true;
}

bool VOneAnaInput7::KindItemDiffers(int kind, int item) const
{
  CheckOwnLinearEntry();
  const int itemKind = KindOfItem(item);
  if (itemKind < 0) {
    DebugNote("to jsi vedle");
    return false;
  }
  if (itemKind != kind) return true;
  return !OnExpansion && item >= 2 && item <= 4 && kind == 2 && GetKtyVariant() + 2 != item;
}
