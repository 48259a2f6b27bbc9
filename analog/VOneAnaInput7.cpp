/*
 * Ties one analog input's settings, its record in the device image and its three pool tables to
 * each other and to the XML. The constructor binds the single-byte settings and texts to XML
 * elements, while the tables are loaded and saved by separate methods. In the image, Measure finds
 * the record and notes the table addresses, Read takes over the values, and Write puts out the
 * same fields in the same order. Zones and boundaries are kept in two lists, with one boundary
 * between neighbouring zones. The functions at the end map rows of a zone list to indexes in these
 * lists.
 */
#include "analog/VOneAnaInput7.h"

#include "analog/AnalogDialogs.h"
#include "analog/AnalogKinds.h"
#include "analog/AnalogXml.h"
#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelFormatSettings.h"
#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "model/ValueCodings.h"

#include <algorithm>

// The parts are kept as references, so the settings and tables handed in have to outlive their use
// here. Registration with the pool is what makes the pool's load, save and constraint passes reach
// this input.
VOneAnaInput7::VOneAnaInput7(const TAnaInput7Parts& p)
    : VEepSettingGroup(p.LayoutName), Pool(&p.Pool), FixedKind(p.FixedKind), Number(p.Number), Index(p.Index),
      NameSetting(p.NameSetting), PrefixSetting(p.PrefixSetting), PostfixSetting(p.PostfixSetting),
      Levels(p.Levels), States(p.States), Linear(p.Linear), LevelCount(p.LevelCount), Kind(p.Kind),
      Filter(p.Filter), ValueFormat(p.ValueFormat), ValueFormatBits(p.ValueFormatBits), NumberByte(p.NumberByte),
      StringsGroup(p.StringsGroup), XmlNode(p.XmlNode), OnExpansion(p.OnExpansion)
{
  Pool->Register(this);
  // The callback captures this, which is why the destructor has to clear it while the name setting
  // still exists.
  NameSetting.OnChange.Set(this, [this](VSettingVarByteArray&, const std::string& name) {
    if (Dialog) Dialog->SetCaption(*this, name);
  });
  if (p.ReservedNames) NameSetting.MakeDependant<VSVBA_ConstraintSubstrIC>(*p.ReservedNames);
  NameSetting.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{ainpool::NameCharacters, "", true});
  PrefixSetting.MakeDependant<VSVBA_ConstraintSubChar>('\0');
  PostfixSetting.MakeDependant<VSVBA_ConstraintSubChar>('\0');

  if (!XmlNode) return;
  using F = VSettingByte2XmlText;
  NameSetting.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(XmlNode, "Name"));
  VZelXmlNode* format = analogxml::FindOrAddElement(XmlNode, "ValueFormat");
  PrefixSetting.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(format, "Prefix"));
  // Four elements share the one ValueFormat byte, each bound to its own bits through the mask: 7
  // covers the decimals in bits 0 to 2, the vf constants one flag each. Loading one element must
  // leave the bits of the others alone.
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(format, "PointOfs"), uint8_t(7), F::xfNumber);
  PostfixSetting.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(format, "Postfix"));
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "SendState"), vfSendState, F::xfBool);
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "SendValue"), vfSendValue, F::xfBool);
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "Remember"), vfRemember, F::xfBool);
  Filter.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "Filter"), uint8_t(255), F::xfNumber);
  TypeAndLinNode = analogxml::FindOrAddElement(XmlNode, "TypeAndLin");
  // An input of a fixed kind writes its kind too, for readers of the file; loading leaves it alone.
  VZelXmlNode* jumpers = analogxml::FindOrAddElement(TypeAndLinNode, "Jumpers");
  // For a fixed kind the element is filled in by SaveTablesToXml instead.
  if (FixedKind < 0) Kind.MakeDependant<F>(jumpers, uint8_t(255), F::xfNumber);
  analogxml::FindOrAddElement(TypeAndLinNode, "Transformation")->SetRebuildOnLoad(true);
  StatesEventsNode = analogxml::FindOrAddElement(XmlNode, "StatesEvents");
  StatesEventsNode->SetRebuildOnLoad(true);
}

VOneAnaInput7::~VOneAnaInput7()
{
  if (Dialog) Dialog->InputDestroyed(*this);
  // Without its pool the settings root is gone too, and with it the name setting.
  if (Pool) {
    NameSetting.OnChange.ClearIfSetBy(this);
    Pool->Unregister(this);
  }
}

char VOneAnaInput7::XmlDecimalSeparator() { return ZelFormatSettings().DecimalSeparator; }

void VOneAnaInput7::SetFixedKind(int fixedKind)
{
  FixedKind = fixedKind;
  Kind.LoadValue(fixedKind >= 0 ? uint8_t(fixedKind) : uint8_t(255));
}

// Zone names are replaced in place and none is added, so the number of zones, and with it the
// level count, stays as it was.
void VOneAnaInput7::OverrideTexts(int flags, const std::string& name, const std::string& zone0, const std::string& zone1)
{
  if (flags & 1) NameSetting.SetValue(name);
  if ((flags & 2) && !States.Items.empty()) States.Items[0] = zone0;
  if ((flags & 4) && States.Items.size() >= 2) States.Items[1] = zone1;
}

void VOneAnaInput7::SetTableAddresses(int address)
{
  Levels.Address = address;
  States.Address = address;
  Linear.Address = address;
}

// ---------------------------------------------------------------------------------------------
// Record layout

bool VOneAnaInput7::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  // The record stores boundaries, one fewer than zones: 4 zones give 3. The max keeps an empty
  // list from wrapping around, so it gives 0 as a single zone does.
  LevelCount.SetValue(uint8_t(std::max<size_t>(1, States.Items.size()) - 1));
  if (!NumberByte.Write(image, position, measureOnly)) return false;
  if (!StringsGroup.GetAddressSetting()->Write(image, position, measureOnly)) return false;
  // The words written are the addresses the tables hold at this moment, so the tables must have
  // been placed before the real write. A measuring pass skips the words but still moves the
  // position by 6, so both passes arrive at the same 13-byte length.
  if (!measureOnly) {
    ainpool::WriteWord(image, position, uint16_t(Levels.Address));
    ainpool::WriteWord(image, position + 2, uint16_t(States.Address));
    ainpool::WriteWord(image, position + 4, uint16_t(Linear.Address));
  }
  position += 6;
  if (!LevelCount.GetEep()->Write(image, position, measureOnly)) return false;
  if (!Kind.GetEep()->Write(image, position, measureOnly)) return false;
  if (!Filter.GetEep()->Write(image, position, measureOnly)) return false;
  return ValueFormat.GetEep()->Write(image, position, measureOnly);
}

// Returns the distance from position to the end of the input's record, including records passed
// over on the way. If the search would need bytes that are not there, it flags the fault and asks
// for 3 bytes. If the image holds no record for this number it returns 0, the length on which Read
// clears the settings.
int VOneAnaInput7::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  int p = position;
  if (!image.HasByte(source, p) || !image.HasByte(source, p + 1) || !image.HasByte(source, p + 2)) {
    image.FlagFault(missing);
    return 3;
  }
  // Reset before the search, so that addresses from an earlier image are not followed when the
  // record is not found or is incomplete.
  SetTableAddresses(AinNotPlaced);
  const ainpool::RecordFound found = ainpool::FindRecord(image, p, source, Number, RecordSize);
  if (found == ainpool::RecordFound::Absent) {
    image.FlagFault(missing);
    return 3;
  }
  const int skipped = p - position;
  if (found == ainpool::RecordFound::None) {
    StringsGroup.SetAddress(AinNotPlaced);
    return 0;
  }
  const int stringsAddress = image.GetByte(source, p + 1) | image.GetByte(source, p + 2) << 8;
  StringsGroup.SetAddress(stringsAddress);
  // Joins two bytes, low byte first: 0x34, 0x12 gives 0x1234. A 16-bit value cannot be negative,
  // so -1 is free to mean that a byte is missing.
  const auto word = [&](int a) -> int {
    if (!image.HasByte(source, a) || !image.HasByte(source, a + 1)) return -1;
    return image.GetByte(source, a) | image.GetByte(source, a + 1) << 8;
  };
  // Each address is taken as soon as its own two bytes are present; the others stay AinNotPlaced.
  if (const int a = word(p + 3); a >= 0) Levels.Address = a;
  if (const int a = word(p + 5); a >= 0) States.Address = a;
  if (const int a = word(p + 7); a >= 0) Linear.Address = a;
  // Offsets follow the order in Write: number at 0, strings address at 1, table addresses at 3, 5
  // and 7, then the four single bytes from 9 to 12.
  LevelCount.GetEep()->Measure(image, p + 9, source, missing);
  Kind.GetEep()->Measure(image, p + 10, source, missing);
  Filter.GetEep()->Measure(image, p + 11, source, missing);
  if (!image.HasByte(source, p + 12)) image.FlagFault(missing);
  // The search moves p to the record found. If it moved on by 26 bytes, the result is 26 + 13 =
  // 39.
  return skipped + RecordSize;
}

// Returns true when the record could not be read and false on success, the reverse of Write. The
// caller's position is moved only at the end, so a failed read leaves it where it was.
bool VOneAnaInput7::Read(VConfigByteArray& image, int& position, int length)
{
  KtyVariant = -1;
  KindAsRead = -1;
  DecimalsGiven = false;
  if (length == 0) {
    NameSetting.SetValue(std::string());
    PrefixSetting.SetValue(std::string());
    PostfixSetting.SetValue(std::string());
    LevelCount.LoadValue(0);
    Filter.LoadValue(0);
    Kind.LoadValue(0);
    ValueFormat.LoadValue(0);
    return false;
  }
  int p = position;
  if (ainpool::FindRecord(image, p, eeSourceShowing, Number, RecordSize) == ainpool::RecordFound::Absent) return true;
  if (NumberByte.Read(image, p, 1)) return true;
  if (StringsGroup.GetAddressSetting()->Read(image, p, 2)) return true;
  Levels.Address = ainpool::ReadWord(image, p);
  States.Address = ainpool::ReadWord(image, p + 2);
  Linear.Address = ainpool::ReadWord(image, p + 4);
  p += 6;
  // The order of this list is the byte order of the record, because each read moves p on to the
  // next field.
  for (VSettingByte* byte : {&LevelCount, &Kind, &Filter, &ValueFormat})
    if (byte->GetEep()->Read(image, p, 1)) return true;
  KindAsRead = Kind.GetValue();
  // The places the device holds stay, as a file's do, until the kind changes.
  DecimalsGiven = true;
  DecimalsKind = KindAsRead;
  position = p;
  return false;
}

// ---------------------------------------------------------------------------------------------
// XML of the tables

bool VOneAnaInput7::LoadTablesFromXml()
{
  if (!XmlNode) return true;
  const VZelXmlNode* places = XmlNode->FindPath("ValueFormat/PointOfs", false);
  DecimalsGiven = places && !places->GetRawText().empty();
  // The kind rules have not run on the file's values yet, so the places are tied to whichever kind
  // the first check finds.
  DecimalsKind = -1;
  std::vector<TAinLinearPoint>& points = Linear.Items;
  bool cut = analogxml::LoadLinearPoints(*XmlNode, points);
  while (points.size() < 2) points.push_back({});

  int k = -1;
  if (VZelXmlNode* jumpers = XmlNode->FindPath("TypeAndLin/Jumpers", false)) {
    // Text that is no whole number, or lies outside 0 to 255, becomes -1 and is reported; 300, for
    // instance, is refused rather than cut down to a byte.
    const int64_t v = WholeDecimalDef(jumpers->GetText(), -1);
    k = (v >= 0 && v <= 255) ? int(v) : -1;
    if (k < 0) ReportLoadProblem(TLoadProblem::lpValue, jumpers->GetPath(), jumpers->GetTextUtf8());
  }
  if (FixedKind >= 0) k = FixedKind;
  OtherBoardTableGiven = false;
  // This comparison has to come before the end points are set below, since that changes points and
  // a table of the other board might no longer match. A table that is also this board's own
  // standard does not count as foreign.
  if (k == 2 || k == 5 || k == 6)
    for (int variant = 0; variant < 3; ++variant) {
      const std::vector<TAinLinearPoint> other = AinStandardTable(k, !OnExpansion, variant);
      OtherBoardTableGiven |= !other.empty() && points == other && other != AinStandardTable(k, OnExpansion, variant);
    }
  if (k == 5 || k == 6) {
    // The counts are stored as 16-bit patterns, so -1000 becomes 64536.
    points.front().Orig = uint16_t(-1000 & 0xFFFF);
    points.back().Orig = 3000;
  } else if (k != 2 && k != 3) {
    points.front().Orig = 0;
    // A voltage or current table the file made for the other board keeps its end: the kind rules
    // replace it with this board's table and tell so.
    const uint16_t other = AinTableEndCount(k, !OnExpansion);
    // The last point is set to 4095 unless the other board has an end count for this kind, the
    // point equals it, and this board's own end count differs.
    if (other == 0 || points.back().Orig != other || other == AinTableEndCount(k, OnExpansion)) points.back().Orig = 4095;
  }

  std::vector<std::string>& names = States.Items;
  std::vector<TAinLevel>& levels = Levels.Items;
  names.clear();
  levels.clear();
  if (StatesEventsNode) {
    ReportUnplaced(*StatesEventsNode, {}, {"State", "Transition"});
    // States and transitions go into separate lists, so only the order within each kind of element
    // matters, not how the two are interleaved.
    for (int i = 0; i < StatesEventsNode->GetChildCount(); ++i) {
      const VZelXmlNode& child = *StatesEventsNode->GetChild(i);
      const std::string name = child.GetUpperName();
      if (name == "STATE") ReportUnplaced(child, {"Name"}, {});
      if (name == "TRANSITION") ReportUnplaced(child, {"level", "hyst"}, {"DelayLH", "DelayHL"});
      if (name == "STATE") {
        std::string zone = analogxml::DeviceTextAttribute(child, "Name");
        if (zone.size() > size_t(AinMaxNameLength)) {
          zone.resize(size_t(AinMaxNameLength));
          cut = true;
        }
        names.push_back(std::move(zone));
      } else if (name == "TRANSITION") {
        TAinLevel level;
        level.Level = analogxml::WordAttribute(child, "level");
        level.Hyst = analogxml::WordAttribute(child, "hyst");
        // A missing delay element means 0. A time that cannot be encoded is reported with its path
        // and also gives 0, so the level itself is kept.
        const auto delay = [&](const char* tag) -> uint16_t {
          VZelXmlNode* d = child.FindChild(tag);
          if (!d) return 0;
          ReportUnplaced(*d, {"H", "M", "S"}, {});
          bool error = false;
          const uint16_t code = EncodeLogTime(d->GetAttribute("H"), d->GetAttribute("M"), d->GetAttribute("S"), error);
          if (error)
            ReportLoadProblem(TLoadProblem::lpValue, d->GetPath(),
                              d->GetAttribute("H") + ":" + d->GetAttribute("M") + ":" + d->GetAttribute("S"));
          return error ? 0 : code;
        };
        level.DelayUp = delay("DelayLH");
        level.DelayDown = delay("DelayHL");
        levels.push_back(level);
      }
    }
  }
  // A boundary needs a zone on both sides, so the shorter side decides. With 3 names and 5 levels
  // n is 2, leaving 3 names and 2 levels; with 4 names and 1 level it is 1, leaving 2 names.
  // Without names n is 0, and the resize below creates one empty zone.
  size_t n = std::min(levels.size(), names.empty() ? size_t(0) : names.size() - 1);
  // The level count is a single byte, so 255 boundaries and 256 zones are the most the record can
  // describe.
  if (n > 255) {
    n = 255;
    cut = true;
  }
  names.resize(n + 1);
  levels.resize(n);
  LevelCount.LoadValue(uint8_t(n));
  KtyVariant = -1;
  if (cut)
    modelsvc::AppBox(FormatArgs(VEepSetting::TranslateText("AinXmlOverLimits",
                                                           "Analogový vstup %1: tabulky v souboru překračují meze "
                                                           "zařízení, přebytek byl vynechán."),
                                {Number + 1}),
                     MB_ICONWARNING);
  return true;
}

// Writes the tables anew from the current settings. Attributes starting with "x-" hold texts for
// human readers, such as values with their unit; the raw words beside them carry the exact data.
bool VOneAnaInput7::SaveTablesToXml()
{
  if (!XmlNode) return true;
  const char sep = XmlDecimalSeparator();
  analogxml::SetTextAttribute(*XmlNode, "x-name", Caption);
  if (FixedKind >= 0 && TypeAndLinNode)
    analogxml::FindOrAddElement(TypeAndLinNode, "Jumpers")->SetRawText(std::to_string(FixedKind));
  VZelXmlNode* transformation = XmlNode->FindPath("TypeAndLin/Transformation", true);
  transformation->Clear(true);
  transformation->SetRebuildOnLoad(true);
  const int kind = Kind.GetValue();
  if (kind == 2) analogxml::SetTextAttribute(*transformation, "x-hidden", std::to_string(GetKtyVariant()));
  const TAinKindRow& row = AinKindRow(kind, OnExpansion);
  // Kind 255 stands for no chosen kind, so its unit is set here instead of being taken from the
  // kind's row.
  const std::string unit = kind == 255 ? "V" : KindUnitUtf8(row);
  for (const TAinLinearPoint& point : Linear.Items) {
    VZelXmlNode& trans = *transformation->AddChild("trans");
    analogxml::SetWordAttribute(trans, "orig", point.Orig);
    analogxml::SetWordAttribute(trans, "fixed", point.Fixed);
    std::string orig = RawToText(point.Orig, kind, OnExpansion, sep);
    if (!unit.empty()) orig += " " + unit;
    analogxml::SetUtf8Attribute(trans, "x-orig", orig);
    std::string fixed = UserValueToText(point.Fixed, ValueFormat.GetValue(), sep);
    if (!PrefixSetting.GetBytes().empty()) fixed = PrefixSetting.GetBytes() + " " + fixed;
    if (!PostfixSetting.GetBytes().empty()) fixed += " " + PostfixSetting.GetBytes();
    analogxml::SetTextAttribute(trans, "x-fixed", fixed);
  }

  if (!StatesEventsNode) return true;
  ClearUnplaced(*StatesEventsNode, {});
  const std::vector<std::string>& names = States.Items;
  analogxml::SetTextAttribute(*StatesEventsNode, "x-Count", std::to_string(names.size()));
  for (size_t i = 0; i < names.size(); ++i) {
    analogxml::SetDeviceTextAttribute(*StatesEventsNode->AddChild("State"), "Name", names[i]);
    // The last zone has no boundary above it. Three zones with two levels thus give State,
    // Transition, State, Transition, State; a level missing from the list just leaves its
    // Transition out.
    if (i + 1 == names.size() || i >= Levels.Items.size()) continue;
    const TAinLevel& level = Levels.Items[i];
    VZelXmlNode& transition = *StatesEventsNode->AddChild("Transition");
    analogxml::SetWordAttribute(transition, "level", level.Level);
    analogxml::SetWordAttribute(transition, "hyst", level.Hyst);
    for (const auto& [tag, code] : {std::pair{"DelayLH", level.DelayUp}, std::pair{"DelayHL", level.DelayDown}}) {
      const LogTimeTexts t = DecodeLogTime(code);
      VZelXmlNode& delay = *transition.AddChild(tag);
      analogxml::SetTextAttribute(delay, "H", t.hours);
      analogxml::SetTextAttribute(delay, "M", t.minutes);
      analogxml::SetTextAttribute(delay, "S", t.seconds);
    }
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

int ZoneListRowCount(int names) { return names <= 1 ? 0 : 2 * names + 1; }

// The head and foot tests must come first, since both also have even row numbers. With 3 zones
// there are 7 rows: 0 is the head, 1, 3 and 5 are zones, 2 and 4 boundaries, 6 the foot.
int ZoneListRowKind(int row, int rowCount)
{
  if (row == 0) return 2;
  if (row == rowCount - 1) return 3;
  return row % 2 == 1 ? 0 : 1;
}

// Zones are shown from the highest down while the list starts at the lowest. With 7 rows, rows 1,
// 3 and 5 give indexes 2, 1 and 0. Other rows also return 0, a valid index, so callers need to
// check the row kind first.
int ZoneListStateIndex(int row, int rowCount)
{
  if (ZoneListRowKind(row, rowCount) != 0) {
    DebugNote("jsi debil");
    return 0;
  }
  return (rowCount - row - 1) / 2;
}

// With 7 rows, boundary rows 2 and 4 give levels 1 and 0, which is the boundary between the zones
// shown directly above and below.
int ZoneListLevelIndex(int row, int rowCount)
{
  if (ZoneListRowKind(row, rowCount) != 1) {
    DebugNote("jsi debil");
    return 0;
  }
  return (rowCount - row - 2) / 2;
}
