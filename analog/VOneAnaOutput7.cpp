/*
 * Connects one analog output's settings with its record in the device image, its state and linear
 * tables in the pool, and its XML element. Measure locates the record and takes the table
 * addresses from it, Read loads the fields, and Write stores them in the same order. The tables
 * have their own XML load and save, which the pool calls for its registered outputs. After
 * changes, the kind rules bring states, linear points and decimals into line with the chosen kind.
 * The functions at the end map rows of a state list to table entries.
 */
#include "analog/VOneAnaOutput7.h"

#include "analog/AnalogDialogs.h"
#include "analog/AnalogKinds.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "foundation/XmlUtils.h"
#include "model/XmlNodeElement.h"
#include "foundation/ZelFormat.h"
#include "foundation/ZelUtils.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSettingVarByteArray.h"
#include "model/ValueCodings.h"

#include <algorithm>

// The output keeps references to settings and tables it does not own. Without an XML element the
// constructor stops after the name constraints, and the node pointers used by the table load and
// save stay unset.
VOneAnaOutput7::VOneAnaOutput7(const TAnaOutput7Parts& p)
    : VEepSettingGroup(p.LayoutName), Pool(&p.Pool), Number(p.Number), NameSetting(p.NameSetting), States(p.States),
      Linear(p.Linear), StateCount(p.StateCount), Kind(p.Kind), ValueFormat(p.ValueFormat),
      ValueFormatBits(p.ValueFormatBits), NumberByte(p.NumberByte), StringsGroup(p.StringsGroup), XmlNode(p.XmlNode)
{
  Pool->Register(this);
  // The lambda holds this, so it must be removed before the output is gone; the destructor does so
  // as long as the pool exists.
  NameSetting.OnChange.Set(this, [this](VSettingVarByteArray&, const std::string& name) {
    if (Dialog) Dialog->SetCaption(*this, name);
  });
  if (p.ReservedNames) NameSetting.MakeDependant<VSVBA_ConstraintSubstrIC>(*p.ReservedNames);
  NameSetting.MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{ainpool::NameCharacters, "", true});

  if (!XmlNode) return;
  using F = VSettingByte2XmlText;
  NameSetting.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(XmlNode, "Name"));
  // The decimals and the two send flags live in the same byte; the masks keep each element to its
  // own bits.
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(analogxml::FindOrAddElement(XmlNode, "ValueFormat"), "PointOfs"), uint8_t(7), F::xfNumber);
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "SendState"), vfSendState, F::xfBool);
  ValueFormat.MakeDependant<F>(analogxml::FindOrAddElement(XmlNode, "SendValue"), vfSendValue, F::xfBool);
  TypeAndLinNode = analogxml::FindOrAddElement(XmlNode, "TypeAndLin");
  Kind.MakeDependant<F>(analogxml::FindOrAddElement(TypeAndLinNode, "Jumpers"), uint8_t(255), F::xfNumber);
  analogxml::FindOrAddElement(TypeAndLinNode, "Transformation")->SetRebuildOnLoad(true);
  StatesEventsNode = analogxml::FindOrAddElement(XmlNode, "StatesEvents");
  StatesEventsNode->SetRebuildOnLoad(true);
}

VOneAnaOutput7::~VOneAnaOutput7()
{
  if (Dialog) Dialog->OutputDestroyed(*this);
  // Without its pool the settings root is gone too, and with it the name setting.
  if (Pool) {
    NameSetting.OnChange.ClearIfSetBy(this);
    Pool->Unregister(this);
  }
}

int VOneAnaOutput7::GetKind() const { return Kind.GetValue(); }

// Kind 0 keeps the user's states and inner points and pins the ends of the linear table to 0 and
// 4095. Kind 1 has exactly two states and a fixed linear table. Other kinds are left as they are.
// The tables may change size here, so the pool compares the state count again afterwards.
void VOneAnaOutput7::ApplyKindConstraints()
{
  std::vector<TAinLinearPoint>& points = Linear.Items;
  std::vector<TAoutState>& states = States.Items;
  // A kind of -1 means the decimals came from a file whose kind was not yet settled, so the first
  // check adopts the current one. Once the kind differs the flag drops, and switching back does
  // not restore it; only a new read or load sets it again.
  if (DecimalsGiven && DecimalsKind < 0) DecimalsKind = Kind.GetValue();
  DecimalsGiven = DecimalsGiven && DecimalsKind == Kind.GetValue();
  const auto noDecimals = [&] {
    // Clears bits 0 to 2 and keeps the flags, so 0x62 becomes 0x60. Decimals given by a device or
    // file are left alone.
    if (!DecimalsGiven && (ValueFormat.GetValue() & 7)) ValueFormat.LoadValue(uint8_t(ValueFormat.GetValue() & ~7));
  };
  switch (Kind.GetValue()) {
  case 0:
    StateCount.SetValue(uint8_t(std::min<size_t>(states.size(), 255)));
    // An empty or single-point table is replaced first, because front and back below need two
    // separate points. The result is then (0, 0) and (4095, 100).
    if (points.size() < 2) points = {{0, 0}, {0, 100}};
    points.front().Orig = 0;
    points.back().Orig = 4095;
    noDecimals();
    break;
  case 1:
    // Existing states are kept where possible: one state gets "High" added, and of three the last
    // is dropped.
    if (states.empty()) states = {{"Low", 0}, {"High", 4095}};
    else if (states.size() == 1) states.push_back({"High", 4095});
    else states.resize(2);
    StateCount.SetValue(uint8_t(states.size()));
    points = {{0, 0}, {4095, 100}};
    noDecimals();
    break;
  default: break;
  }
}

// ---------------------------------------------------------------------------------------------
// Record layout

bool VOneAnaOutput7::Write(VConfigByteArray& image, int& position, bool measureOnly)
{
  LayoutChanged = false;
  // The count is taken from the table at each write, limited to what its byte can hold.
  StateCount.SetValue(uint8_t(std::min<size_t>(States.Items.size(), 255)));
  if (!NumberByte.Write(image, position, measureOnly)) return false;
  if (!StringsGroup.GetAddressSetting()->Write(image, position, measureOnly)) return false;
  if (!measureOnly) {
    ainpool::WriteWord(image, position, uint16_t(States.Address));
    ainpool::WriteWord(image, position + 2, uint16_t(Linear.Address));
  }
  // Moves on in a measuring pass too, so that both passes agree on the 10 bytes: number 1, strings
  // address 2, table addresses 4, and three single bytes.
  position += 4;
  if (!StateCount.GetEep()->Write(image, position, measureOnly)) return false;
  if (!Kind.GetEep()->Write(image, position, measureOnly)) return false;
  return ValueFormat.GetEep()->Write(image, position, measureOnly);
}

// The result runs from position to the end of the output's own record, so records skipped by the
// search are included. 3 is returned with a fault flagged when bytes needed for the search are
// missing, and 0 when there is no record for this number.
int VOneAnaOutput7::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  int p = position;
  if (!image.HasByte(source, p) || !image.HasByte(source, p + 1) || !image.HasByte(source, p + 2)) {
    image.FlagFault(missing);
    return 3;
  }
  // Cleared before the search, so a record that is missing or cut short leaves the tables unplaced
  // instead of at old addresses.
  States.Address = AinNotPlaced;
  Linear.Address = AinNotPlaced;
  const ainpool::RecordFound found = ainpool::FindRecord(image, p, source, Number, RecordSize);
  if (found == ainpool::RecordFound::Absent) {
    image.FlagFault(missing);
    return 3;
  }
  if (found == ainpool::RecordFound::None) {
    StringsGroup.SetAddress(AinNotPlaced);
    return 0;
  }
  StringsGroup.SetAddress(image.GetByte(source, p + 1) | image.GetByte(source, p + 2) << 8);
  const auto word = [&](int a) -> int {
    if (!image.HasByte(source, a) || !image.HasByte(source, a + 1)) return -1;
    return image.GetByte(source, a) | image.GetByte(source, a + 1) << 8;
  };
  // -1 from word means that a byte is missing; the table then stays AinNotPlaced.
  if (const int a = word(p + 3); a >= 0) States.Address = a;
  if (const int a = word(p + 5); a >= 0) Linear.Address = a;
  StateCount.GetEep()->Measure(image, p + 7, source, missing);
  Kind.GetEep()->Measure(image, p + 8, source, missing);
  if (!image.HasByte(source, p + 9)) image.FlagFault(missing);
  return p - position + RecordSize;
}

// True reports a failed read, unlike Write, where true is success. Work is done on a copy of the
// position, which is handed back only when all fields were read.
bool VOneAnaOutput7::Read(VConfigByteArray& image, int& position, int length)
{
  DecimalsGiven = false;
  if (length == 0) {
    NameSetting.SetValue(std::string());
    StateCount.LoadValue(1);
    ValueFormat.LoadValue(0);
    States.Items = {{"L1", 0}, {"L2", 4095}};
    Linear.Items = {{0, 0}, {4095, 100}};
    return false;
  }
  int p = position;
  if (ainpool::FindRecord(image, p, eeSourceShowing, Number, RecordSize) == ainpool::RecordFound::Absent) return true;
  if (NumberByte.Read(image, p, 1)) return true;
  if (StringsGroup.GetAddressSetting()->Read(image, p, 2)) return true;
  States.Address = ainpool::ReadWord(image, p);
  Linear.Address = ainpool::ReadWord(image, p + 2);
  p += 4;
  // Must list the bytes in the order Write stores them, since each read starts where the last one
  // ended.
  for (VSettingByte* byte : {&StateCount, &Kind, &ValueFormat})
    if (byte->GetEep()->Read(image, p, 1)) return true;
  // The places the device holds stay, as a file's do, until the kind changes.
  DecimalsGiven = true;
  DecimalsKind = Kind.GetValue();
  position = p;
  return false;
}

// ---------------------------------------------------------------------------------------------
// XML of the tables

bool VOneAnaOutput7::LoadTablesFromXml()
{
  if (!XmlNode) return true;
  const VZelXmlNode* places = XmlNode->FindPath("ValueFormat/PointOfs", false);
  DecimalsGiven = places && !places->GetRawText().empty();
  DecimalsKind = -1;
  std::vector<TAinLinearPoint>& points = Linear.Items;
  bool cut = analogxml::LoadLinearPoints(*XmlNode, points);
  if (points.size() < 2) points = {{0, 0x8000}, {0, 32767}};
  // The ends are set to the full signed range, 0x8000 being the 16-bit pattern of -32768. The kind
  // rules then narrow them, for kind 0 to 0 and 4095, so the ends given in the file do not
  // survive.
  points.front().Orig = 0x8000;
  points.back().Orig = 32767;

  std::vector<TAoutState>& states = States.Items;
  states.clear();
  if (StatesEventsNode) {
    ReportUnplaced(*StatesEventsNode, {}, {"State"});
    for (int i = 0; i < StatesEventsNode->GetChildCount(); ++i) {
      const VZelXmlNode& child = *StatesEventsNode->GetChild(i);
      if (child.GetUpperName() != "STATE") continue;
      ReportUnplaced(child, {"Name", "level"}, {});
      // The count is one byte, so a 256th state ends the loop and counts as cut.
      if (states.size() >= 255) {
        cut = true;
        break;
      }
      TAoutState state{analogxml::DeviceTextAttribute(child, "Name"), analogxml::WordAttribute(child, "level")};
      if (state.Name.size() > size_t(AinMaxNameLength)) {
        state.Name.resize(size_t(AinMaxNameLength));
        cut = true;
      }
      states.push_back(std::move(state));
    }
  }
  // The state count has no XML element of its own; it follows from the number of State elements
  // accepted.
  StateCount.LoadValue(uint8_t(states.size()));
  if (cut)
    modelsvc::AppBox(FormatArgs(VEepSetting::TranslateText("AoutXmlOverLimits",
                                                           "Analogový výstup %1: tabulky v souboru překračují meze "
                                                           "zařízení, přebytek byl vynechán."),
                                {Number + 1}),
                     MB_ICONWARNING);
  return true;
}

// Builds the point and state elements anew from the tables. The words hold the exact values, while
// the "x-" texts are worked out from the current kind and decimals for human readers.
bool VOneAnaOutput7::SaveTablesToXml()
{
  if (!XmlNode) return true;
  const char sep = VOneAnaInput7::XmlDecimalSeparator();
  VZelXmlNode* transformation = XmlNode->FindPath("TypeAndLin/Transformation", true);
  transformation->Clear(true);
  transformation->SetRebuildOnLoad(true);
  for (const TAinLinearPoint& point : Linear.Items) {
    VZelXmlNode& trans = *transformation->AddChild("trans");
    analogxml::SetWordAttribute(trans, "orig", point.Orig);
    analogxml::SetWordAttribute(trans, "fixed", point.Fixed);
    analogxml::SetUtf8Attribute(trans, "x-orig", AoutRawToText(point.Orig, Kind.GetValue(), sep));
    analogxml::SetTextAttribute(trans, "x-fixed", UserValueToText(point.Fixed, ValueFormat.GetValue(), sep));
  }
  if (!StatesEventsNode) return true;
  ClearUnplaced(*StatesEventsNode, {});
  analogxml::SetTextAttribute(*StatesEventsNode, "x-Count", std::to_string(States.Items.size()));
  for (const TAoutState& state : States.Items) {
    VZelXmlNode& element = *StatesEventsNode->AddChild("State");
    analogxml::SetDeviceTextAttribute(element, "name", state.Name);
    analogxml::SetWordAttribute(element, "level", state.Value);
  }
  return true;
}

// ---------------------------------------------------------------------------------------------

int OutStateListRowCount(int states) { return states + 2; }

// The codes differ from those of ZoneListRowKind: the first row is 1 here and the last 2. With no
// states there are 2 rows, and neither of them is a state row.
int OutStateListRowKind(int row, int rowCount)
{
  if (row == 0) return 1;
  if (row == rowCount - 1) return 2;
  return 0;
}

// States are listed from the last entry down. With 3 states there are 5 rows, and rows 1, 2 and 3
// give indexes 2, 1 and 0. The 0 returned for the first and last row is no sign of an error, so
// the row kind has to be checked beforehand.
int OutStateListStateIndex(int row, int rowCount)
{
  if (OutStateListRowKind(row, rowCount) != 0) {
    DebugNote("jsi debil");
    return 0;
  }
  return rowCount - row - 2;
}
