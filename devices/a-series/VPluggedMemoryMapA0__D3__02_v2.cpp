// The KX6 module of versions 2 and 3. The image it builds, in append order:
//   [address of wholeEEP2] bootEEP{CRC, signature, addresses, PIN, modem commands}
//   wholeEEP2{used length, wholeEEP{CRC, address table, static data, 16 (version 3: 12) reserved,
//   FF F1, four arrays, user table, inits, FF F2, text groups, action-list bodies}}
#include "devices/a-series/VPluggedMemoryMapA0__D3__02_v2.h"

#include "analog/AnalogXml.h"
#include "controller/VUniModule.h"
#include "devices/a-series/TReport_A0D302_02_00.h"
#include "foundation/XmlUtils.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/TextConstraints.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueCodings.h"
#include "model/ValueConstraints.h"

#include <QIODevice>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// The credit limit as the text of its element: the signed word in tenths shown with two decimals
// ("300.00" for 3000); read with "." or ",", clamped to the word's range and then reported.
class VKX6CreditLimitXml : public VSettingWordDependant {
public:
  // Only a VSettingWord can be the parent here, which is what the unchecked cast in Word() relies
  // on.
  VKX6CreditLimitXml(VSettingWord& word, VZelXmlNode* node) : VSettingWordDependant(word), Node(node) {}
  uint16_t GetValue() override { return Word().GetValue(); }
  // Refuses the write and reports false; this class changes the word only through LoadFromXml().
  bool SetValue(uint16_t) override { return false; }
  // Returns true on every path, even after reporting a problem. A missing node or unreadable text
  // leaves the word as it was, so the 3000 set in BuildStaticData() stays; a number out of range
  // is reported too, but its clamped value is stored.
  bool LoadFromXml() override
  {
    if (!Node) return true;
    std::string text = Node->GetText();
    for (char& c : text)
      if (c == ',') c = '.';
    size_t used = 0;
    double value = 0;
    bool ok = false;
    try {
      // std::stod throws when there is no number or it overflows a double, and the empty catch
      // then leaves ok false. It also accepts "inf" and "nan", which isfinite turns down.
      value = std::stod(text, &used);
      ok = std::isfinite(value);
    } catch (const std::exception&) {
    }
    // std::stod skips leading blanks but stops right after the number, so trailing ones are
    // stepped over here. "300.00" with a line end passes, while "300 x" stops at the x and is
    // reported.
    while (ok && used < text.size() && (text[used] == ' ' || text[used] == '\t' || text[used] == '\r' || text[used] == '\n'))
      ++used;
    if (!ok || used != text.size()) {
      ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
      return true;
    }
    // Rounds to the nearest tenth, so "12,34" becomes 123 and is saved back as "12.30".
    const long tenths = std::lround(value * 10);
    const long max = VPluggedMemoryMapA0__D3__02_v2::CreditLimitMax;
    if (tenths > max || tenths < -max) ReportLoadProblem(TLoadProblem::lpValue, Node->GetPath(), Node->GetTextUtf8());
    // "5000" gives 50000 tenths, stored as 32000. The clamped value fits int16_t, and the outer
    // cast keeps its bit pattern: -15 is stored as 0xFFF1.
    Word().SetValue(uint16_t(int16_t(std::clamp(tenths, -max, max))));
    return true;
  }
  bool SaveToXml() override
  {
    if (!Node) return true;
    // The cast to int16_t brings the sign back. The minus is written separately because the whole
    // part alone would lose it: -5 has whole 0 and tenth 5 and gives "-0.50".
    const int tenths = int16_t(Word().GetValue());
    const int whole = std::abs(tenths) / 10, tenth = std::abs(tenths) % 10;
    Node->SetText(std::string(tenths < 0 ? "-" : "") + std::to_string(whole) + "." + std::to_string(tenth) + "0");
    return true;
  }

private:
  VSettingWord& Word() const { return static_cast<VSettingWord&>(*Parent()); }
  VZelXmlNode* Node;
};

} // namespace

// Builds nothing yet; that happens in Match(). An empty frameFactory is allowed and leaves the
// module without a frame.
VPluggedMemoryMapA0__D3__02_v2::VPluggedMemoryMapA0__D3__02_v2(VUniModule& owner, int enabled, int brandVariant,
                                                               FrameKX6v2Factory frameFactory)
    : VNewLayoutMap(owner, enabled, brandVariant, ActionTableSize), FrameFactory(std::move(frameFactory))
{
}

// Defaulted here rather than in the header, where the report class held by a unique_ptr member is
// only forward declared and could not be deleted.
VPluggedMemoryMapA0__D3__02_v2::~VPluggedMemoryMapA0__D3__02_v2() = default;

const std::vector<DeviceTypeRow>& VPluggedMemoryMapA0__D3__02_v2::Rows()
{
  static const std::vector<DeviceTypeRow> rows = {{Type, 0x0200}, {Type, 0x0300}};
  return rows;
}

std::string VPluggedMemoryMapA0__D3__02_v2::ModelName(uint32_t typeCode, const std::string&, uint16_t, bool& known)
{
  known = typeCode == Type;
  return known ? "KX6" : std::string();
}

int VPluggedMemoryMapA0__D3__02_v2::Match(uint32_t typeCode, const std::string& options, uint8_t major, uint8_t minor,
                                          bool build)
{
  // A foreign type leaves before the base class's Match() is called.
  if (typeCode != Type) return 0;
  int score;
  if (major == 2 || major == 3) {
    score = kScoreExact;
    // Only the major number selects the layout; the minor one affects neither the score nor the
    // build.
    if (build) Build(major);
  } else {
    // A newer device is told as newer than 3.0, an older one as older than 2.0; neither is built.
    score = major > 3 ? kScoreKnownType + 3000 : kScoreKnownType - 2000;
  }
  VPluggedMemoryMap::Match(typeCode, options, major, minor, build);
  return score;
}


// Null before a build, after Teardown(), and when no factory was given.
QObject* VPluggedMemoryMapA0__D3__02_v2::Frame() { return FrameObject ? FrameObject->Object() : nullptr; }

void VPluggedMemoryMapA0__D3__02_v2::OptionsChanged() { VPluggedMemoryMap::OptionsChanged(); }

// Packs two code ranges into one table without a gap. 0x10FF gives 0x10FF, 0xFF00 gives 0x1100,
// and 0xFFFF gives 0x11FF, the last of the ActionTableSize entries. Codes from 0x1100 to 0xFEFF
// throw.
int VPluggedMemoryMapA0__D3__02_v2::ActionTableIndex(uint16_t code)
{
  if (code < 0x1100) return code;
  if (code >= 0xFF00) return 0x1100 + (code - 0xFF00);
  throw std::out_of_range("KX6 event code " + std::to_string(code));
}

// With count 3 the captions become "1*", "2*", "3*", "4" and so on. BuildStaticData() hands this
// out as a callback before the inputs are made, so a slot without an input is skipped.
void VPluggedMemoryMapA0__D3__02_v2::ReservedInputsChanged(int count)
{
  Reserved = count;
  for (int i = 0; i < DigitalInputCount(); ++i)
    if (VA4DigInput* in = DigitalInputs[size_t(i)]) in->Caption = std::to_string(i + 1) + (i < count ? "*" : "");
  if (FrameObject) FrameObject->ReservedInputsChanged(count);
}

// ---------------------------------------------------------------------------------------------
// Build

void VPluggedMemoryMapA0__D3__02_v2::Build(int major)
{
  // Set first, because BuildSkeleton() and BuildStaticData() read it to choose between the version
  // 2 and version 3 layouts.
  Major = major;
  ReportObject = std::make_unique<TReport_A0D302_02_00>();
  Report = ReportObject.get();
  VConfigByteArray& image = Owner.GetImage();
  image.NewLayout = true;
  image.HeaderLength = 32;
  // The frame is created before any setting exists, so it can reach them only from Bind() on, at
  // the end of the build.
  if (FrameFactory) FrameObject = FrameFactory(*this);

  B = std::make_unique<newlayout::Groups>();
  newlayout::AddElements(*B, StartBuild(), false);
  BuildSkeleton();

  static const char* const specials[3] = {"PW", "PWB", "BAT"};
  // Slots 0 to 7 are captioned "1" to "8"; slots 8 to 10 take the three special names.
  for (int j = 0; j < 11; ++j) {
    newlayout::DigInputForm form;
    form.caption = j < 8 ? std::to_string(j + 1) : specials[j - 8];
    DigitalInputs[size_t(j)] =
        &newlayout::BuildDigitalInput(*this, j, form, *B->digitalInputs, *B->din, *B->whole, NewListFn());
  }
  newlayout::BuildNumberedEvents(NumberedEventCount(), *B->numberedEvents, NewListFn());
  std::vector<VA4DigOutput*> outputs;
  for (int i = 0; i < DigitalOutputCount(); ++i) {
    DigitalOutputs[size_t(i)] = &newlayout::BuildDigitalOutput(*this, i, {}, *B->digitalOutputs, *B->dout, *B->whole);
    outputs.push_back(DigitalOutputs[size_t(i)]);
  }
  newlayout::KeepOutputNamesApart(*this, outputs);
  newlayout::BuildSpecialEvents(*B->specialEvents, NewListFn());
  // Needs the groups in B, and runs after the inputs, numbered events and special events have been
  // given their lists.
  WalkActionTable(*B->evt, *B->whole);
  B.reset();

  // Bind comes before ReservedInputsChanged(0), which sets the plain captions and also notifies
  // the frame.
  if (FrameObject) FrameObject->Bind(*this);
  ReservedInputsChanged(0);
  FinishBuild();
}

void VPluggedMemoryMapA0__D3__02_v2::BuildSkeleton()
{
  // The order of the calls in this method is the byte order of the image, so moving one shifts
  // everything behind it.
  newlayout::BuildMainTable(*this, *B, {0x02, 0xD3, 0xA0, uint8_t(Major), 0, 0}, false, 16, Settings);
  BuildStaticData();
  // Version 3 reserves 4 bytes less, matching the 4 it adds to the static data: a word and two
  // single bytes. Settings.Users is dereferenced here, so BuildStaticData() must have run.
  newlayout::AppendArrays(*this, *B, Major == 3 ? 12 : 16, *Settings.Users);

  VEepSettingGroup& inits = *B->inits;
  newlayout::BuildInitTexts(*this, inits, B->general, Settings);
  if (Major == 3) {
    Settings.CreditCode = &Owner.SettingsRoot()->Add(std::make_unique<VSVBA_PelString>());
    Settings.CreditCode->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789*#", {}, true});
    Settings.CreditCode->MakeDependant<VSettingVarByteArray2XmlText>(
        analogxml::FindOrAddElement(B->general, "CreditCode"));
    // Appended after the texts BuildInitTexts() adds, so the credit code is the last of the inits
    // in version 3.
    inits.addSubSetting(Settings.CreditCode->GetEep());
  }
  newlayout::AppendFixed(*this, *B->whole, 0xFF);
  newlayout::AppendFixed(*this, *B->whole, 0xF2);
}

void VPluggedMemoryMapA0__D3__02_v2::BuildStaticData()
{
  VSettingTop& settings = *Owner.SettingsRoot();
  VEepSettingGroup& staticData = *B->staticData;
  using F = VSettingByte2XmlText;
  auto byteXml = [this](VSettingByte& b, const char* name, uint8_t mask, F::TForm form) {
    b.MakeDependant<F>(analogxml::FindOrAddElement(B->general, name), mask, form);
  };
  const bool v3 = Major == 3;
  newlayout::BuildUserTable(*this, uint8_t(UserForm(Type, Major).userVariant), *B, Settings);
  Users = Settings.Users;
  std::vector<newlayout::FlagElement> flags;
  if (v3) flags = {{"CreditWatch", FlagCreditWatch}, {"ReadinessEnable", FlagReadiness}};
  flags.push_back({"UseStationName", FlagStationName});
  // The mask is the complement of the flags that have an element: 0xBF leaves out 0x40, and 0xBC
  // also leaves out 0x01 and 0x02. Keep it in step with the list above.
  const newlayout::GeneralFlags general =
      newlayout::BuildStaticHead(*this, *B, v3 ? FlagStationName | FlagCreditWatch : FlagStationName, v3 ? 0xBC : 0xBF,
                                 flags, Settings, [this](int count) { ReservedInputsChanged(count); });
  Settings.GeneralFlags = general.flags;
  Settings.GeneralFlagBits = general.bits;
  // Version 2 ends here, so CreditLimit, ReadinessOutput and DailyLimit stay null and their users
  // must expect that.
  if (!v3) return;
  Settings.CreditLimit = &settings.Add(std::make_unique<VSettingWord>());
  // In tenths, so a new configuration starts at 300.00.
  Settings.CreditLimit->SetValue(3000);
  Settings.CreditLimit->MakeDependant<VKX6CreditLimitXml>(analogxml::FindOrAddElement(B->general, "CreditLevel"));
  staticData.addSubSetting(Settings.CreditLimit->GetEep());
  Settings.ReadinessOutput = &settings.Add(std::make_unique<VSettingByte>());
  // Counted from zero: 7 is the eighth output.
  Settings.ReadinessOutput->LoadValue(7);
  // The output's index, as the device holds it: the file takes the whole byte, as an image does.
  byteXml(*Settings.ReadinessOutput, "ReadinessToDOut", 0xFF, F::xfNumber);
  staticData.addSubSetting(Settings.ReadinessOutput->GetEep());
  Settings.DailyLimit = &settings.Add(std::make_unique<VSettingByte>());
  Settings.DailyLimit->LoadValue(30);
  byteXml(*Settings.DailyLimit, "MaxCallsPerDay", 0xFF, F::xfNumber);
  staticData.addSubSetting(Settings.DailyLimit->GetEep());
}

// ---------------------------------------------------------------------------------------------
// Teardown

void VPluggedMemoryMapA0__D3__02_v2::Teardown()
{
  ForgetItems();
  // These are bare pointers into the built configuration, so they are cleared together with it.
  Settings = TKX6v2Settings{};
  Reserved = 0;
  Major = 0;
  VPluggedMemoryMap::Teardown();
  FrameObject.reset();
  // Report only points at what ReportObject owns, so it is cleared before the object is deleted.
  Report = nullptr;
  ReportObject.reset();
}
