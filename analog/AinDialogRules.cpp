/*
 * Corrects and applies the table edits of the analog dialogs: zone boundaries, linear points and
 * the reset after a change of kind. A boundary edit takes two steps: AinSetPendingBoundary fits
 * the typed values between the stored neighbours and parks them in the pending fields, and
 * AinCommitBoundary later moves them into the stored ones. The functions change the vectors they
 * are given directly, so the pool learns of an edit only through AinMarkPoolChanged.
 */
#include "analog/AinDialogRules.h"

#include "analog/AnalogKinds.h"
#include "analog/VOneAnaInput7.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"

#include <algorithm>

TAinBoundaryBounds AinBoundaryBounds(const std::vector<TAinLevel>& levels, int i)
{
  const int count = int(levels.size());
  int lower = 3 * i - 32766;
  if (i > 0 && i - 1 < count) {
    const TAinLevel& prev = levels[size_t(i - 1)];
    // The edge facing a neighbour is its level plus or minus its hysteresis: with 100 ± 10 below
    // and 200 ± 20 above, boundary 1 must stay between 110 and 180, both excluded.
    lower = std::max(lower, SignedCount(prev.Level) + SignedCount(prev.Hyst));
  }
  const int top = 32762 + 3 * i;
  if (lower + 4 > top) lower = top - 4;
  int upper = top;
  if (i < count - 1) {
    const TAinLevel& next = levels[size_t(i + 1)];
    upper = std::min(upper, SignedCount(next.Level) - SignedCount(next.Hyst));
  }
  return {lower, upper};
}

TAinBoundaryFix AinFixBoundary(const TAinBoundaryBounds& b, int v, int h)
{
  TAinBoundaryFix f{v, h};
  if (f.Hyst < 0) f.Hyst = 0, f.HystFixed = true;
  if (f.Hyst > 32000) f.Hyst = 32000, f.HystFixed = true;
  // The level is settled first and the hysteresis then shrinks around it. Between 110 and 180, a
  // typed 179 ± 5 gets level 178, and since 178 + 5 passes 180 the hysteresis drops to 1.
  if (f.Level + 1 >= b.Upper) f.Level = std::max(b.Upper - 2, -32767), f.LevelFixed = true;
  if (b.Lower >= f.Level - 1) f.Level = std::min(b.Lower + 2, 32766), f.LevelFixed = true;
  if (f.Level + f.Hyst >= b.Upper) f.Hyst = b.Upper - f.Level - 1, f.HystFixed = true;
  if (b.Lower >= f.Level - f.Hyst) f.Hyst = f.Level - b.Lower - 1, f.HystFixed = true;
  return f;
}

TAinBoundaryFix AinSetPendingBoundary(std::vector<TAinLevel>& levels, int i, int level, int hyst)
{
  for (TAinLevel& l : levels) {
    l.PendingLevel = l.Level;
    l.PendingHyst = l.Hyst;
  }
  const TAinBoundaryFix f = AinFixBoundary(AinBoundaryBounds(levels, i), level, hyst);
  TAinLevel& l = levels.at(size_t(i));
  l.PendingLevel = uint16_t(f.Level & 0xFFFF);
  l.PendingHyst = uint16_t(f.Hyst & 0xFFFF);
  l.EditMark = (f.LevelFixed || f.HystFixed) ? 1 : 2;
  return f;
}

bool AinCommitBoundary(TAinLevel& level)
{
  if (level.EditMark == 0) return false;
  level.EditMark = 0;
  level.Level = level.PendingLevel;
  level.Hyst = level.PendingHyst;
  return true;
}

void AinAddBoundary(std::vector<TAinLevel>& levels, std::vector<std::string>& names)
{
  TAinLevel added;
  // Two above the previous upper edge leaves room for the new hysteresis of 1: after 100 ± 10 the
  // level is 112, whose lower edge 111 still clears 110.
  if (!levels.empty()) added.Level = uint16_t(levels.back().Level + levels.back().Hyst + 2);
  added.Hyst = 1;
  added.DelayUp = added.DelayDown = 160;  // 1.0 s
  levels.push_back(added);
  names.emplace_back();
  // A table loaded without names still gets one name per zone.
  if (names.size() < levels.size() + 1) names.resize(levels.size() + 1);
}

bool AinRemoveBoundary(std::vector<TAinLevel>& levels, std::vector<std::string>& names)
{
  if (levels.empty()) return false;
  levels.pop_back();
  if (!names.empty()) names.pop_back();
  if (names.size() == 1) names[0].clear();
  return true;
}

void AinRescaleFixed(std::vector<TAinLinearPoint>& points, uint8_t newFormat, uint8_t oldFormat)
{
  const int d = int(newFormat & 7) - int(oldFormat & 7);
  if (d == 0 || d < -2 || d > 2) return;
  for (TAinLinearPoint& p : points) {
    // Going from one decimal to two turns 215 into 2150; going back divides and cuts toward zero,
    // so 2159 becomes 215. Products beyond ±32767 are clamped.
    int v = SignedCount(p.Fixed);
    switch (d) {
    case -2: v /= 100; break;
    case -1: v /= 10; break;
    case 1: v *= 10; break;
    case 2: v *= 100; break;
    }
    p.Fixed = uint16_t(std::clamp(v, -32767, 32767) & 0xFFFF);
  }
}

int AinAddPoint(std::vector<TAinLinearPoint>& points, int focused)
{
  if (points.empty()) {
    points.push_back({4095, 32767});
    return 0;
  }
  const int last = int(points.size()) - 1;
  int source = last;
  // The first point is not the source unless it is alone: with five points, focus 0 copies point 1
  // to index 2, while focus 4 or -1 copies the last one to index 5.
  if (focused == 0) source = std::min(1, last);
  else if (focused > 0 && focused < last) source = focused;
  const TAinLinearPoint copy = points[size_t(source)];
  points.insert(points.begin() + source + 1, copy);
  return source + 1;
}

bool AinRemovePoint(std::vector<TAinLinearPoint>& points, int focused, int* removed)
{
  if (points.size() <= size_t(AinDialogMinPoints)) return false;
  const int last = int(points.size()) - 1;
  int index = last - 1;
  if (focused == 0) index = 1;
  else if (focused > 0 && focused < last) index = focused;
  points.erase(points.begin() + index);
  if (removed) *removed = index;
  return true;
}

void AoutAddPoint(std::vector<TAinLinearPoint>& points) { points.push_back({32767, 32767}); }

bool AinLinearEditable(int kind, bool expansion)
{
  // Kinds 2 and 4 are closed on both boards: ApplyKindRules fills their tables anew on each run,
  // so an edit would not last.
  if (expansion) return kind == 0 || kind == 1 || kind == 3 || kind >= 7;
  return kind == 0 || kind == 1 || (kind >= 5 && kind <= 254);
}

bool AinLinearCellEditable(int row, int column, int rows)
{
  if (column == 3) return row >= 0 && row < rows;
  if (column == 0) return row > 0 && row < rows - 1;
  return false;
}

TAinKindFormat AinKindFormat(int kind, bool expansion)
{
  const std::string celsius = "'C";
  switch (kind) {
  case 0: return {expansion ? 3 : 2, true, "V"};
  case 1: return {expansion ? 3 : 2, true, "mA"};
  case 2:
  case 3: return {expansion ? 1 : -1, true, celsius};
  case 4: return {-1, true, ""};
  case 5:
  case 6:
  case 7: return {1, true, celsius};
  default: return {};
  }
}

std::string AinBoundaryText(const TAinLevel& level, int kind, uint8_t valueFormat, const std::string& units,
                            char decimalSeparator)
{
  if (kind == 4) return "6 \xC2\xB1 2 V";
  const bool pending = level.EditMark == 1 || level.EditMark == 2;
  std::string text = UserValueToText(pending ? level.PendingLevel : level.Level, valueFormat, decimalSeparator) +
                     " \xC2\xB1 " +
                     UserValueToText(pending ? level.PendingHyst : level.Hyst, valueFormat, decimalSeparator);
  if (!units.empty()) text += " " + units;
  return text;
}

void AinResetForKind(VOneAnaInput7& input)
{
  // Emptied first because ApplyKindRules gives kinds 0 and 1 their default points only when fewer
  // than two exist; an old table could otherwise survive with just its end counts changed.
  input.Levels.Items.clear();
  input.States.Items.clear();
  input.Linear.Items.clear();
  input.ApplyKindConstraints();
  // Taken after the rules, which may add a boundary: kind 4 brings one, so the count becomes 1.
  input.LevelCount.LoadValue(uint8_t(input.Levels.Items.size()));
  const TAinKindFormat format = AinKindFormat(input.Kind.GetValue(), input.OnExpansion);
  if (format.Decimals >= 0) {
    const uint8_t value = uint8_t((input.ValueFormat.GetValue() & ~7) | format.Decimals);
    if (value != input.ValueFormat.GetValue()) input.ValueFormat.LoadValue(value);
  }
  if (format.SetUnits) input.PostfixSetting.SetValue(format.Units);
}

void AinMarkPoolChanged(VOneAnaInput7& input)
{
  if (!input.Pool) return;
  input.Pool->GetEepSetting()->MarkChanged(true);
  input.Pool->ChildChanged(input.Pool, false);
}
