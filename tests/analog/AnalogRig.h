/*
 * Builds analog inputs and outputs in memory and moves their configuration between live settings
 * under Root, a byte image and an XML document. The AinRig constructor creates the settings, wires
 * them into input and output objects and sets the order in which the parts follow each other in
 * the image. A test fills in settings, calls Accept so that the constraints settle, and then takes
 * the XML, or runs Layout and takes the bytes. The way back is LoadBytes or LoadXml on another rig
 * built with the same numbers and outputs.
 */
#pragma once
// A small device module for tests: analog inputs laid out the way the device modules do it (records
// array, then the table pool, then the strings groups placed by their address words).
#include "analog/AinPool.h"
#include "analog/VOneAnaInput7.h"
#include "analog/VOneAnaOutput7.h"
#include "foundation/XmlUtils.h"
#include "model/VConfigByteArray.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/VSettingByte.h"
#include "model/VSettingVarByteArray.h"

#include <memory>
#include <string>
#include <vector>

namespace kxtest {

// A value as the 16-bit word a record stores (negative ones in two's complement).
inline uint16_t Word16(int v) { return uint16_t(v & 0xFFFF); }

// Handles to one input's parts. The raw pointers refer to settings owned by the rig's Root, so
// they are valid for as long as the rig lives; the unique_ptr members are owned here. Input is
// declared last and so destroyed first, before the strings group and number byte it was built
// from.
struct AinRigInput {
  VSettingByte* LevelCount;
  VSettingByte* Kind;
  VSettingByte* Filter;
  VSettingByte* ValueFormat;
  VSettingBitByte* Bits;
  VSVBA_PelString* Name;
  VSVBA_PelString* Prefix;
  VSVBA_PelString* Postfix;
  std::unique_ptr<VESFixedByte> NumberByte;
  std::unique_ptr<VESGDakGroup> Strings;
  std::unique_ptr<VOneAnaInput7> Input;
};

// The output counterpart, with the same split between settings owned by Root and parts owned here,
// and the same reason for declaring Output last.
struct AoutRigOutput {
  VSettingByte* StateCount;
  VSettingByte* Kind;
  VSettingByte* ValueFormat;
  VSettingBitByte* Bits;
  VSVBA_PelString* Name;
  std::unique_ptr<VESFixedByte> NumberByte;
  std::unique_ptr<VESGDakGroup> Strings;
  std::unique_ptr<VOneAnaOutput7> Output;
};

class AinRig {
public:
  // One input per number; fixedKinds[i] applies when given; outputs numbered 0, 1, ...
  explicit AinRig(const std::vector<int>& numbers, bool expansion = false, std::vector<int> fixedKinds = {},
                  int outputs = 0)
      : Document(VZelXmlNode::CreateDocument("EEPROMmap")), Records("ain-records", 13, 3),
        OutRecords("aout-records", 10, 3)
  {
    Image.SetMemorySize(4096);
    Configuration = Document->AddChild("configuration");
    // The pool has to exist before the loop, because each input draws its level, state and point
    // tables from it.
    Pool = &Root.Add(std::make_unique<VMostGlobalAinExtract>());
    for (size_t i = 0; i < numbers.size(); ++i) {
      const int number = numbers[i];
      AinRigInput in;
      VZelXmlNode* element = Configuration->AddChild("AnalogInput" + std::to_string(number));
      in.NumberByte = std::make_unique<VESFixedByte>(uint8_t(number));
      in.Strings = std::make_unique<VESGDakGroup>("ain-strings" + std::to_string(number));
      in.Name = &Root.Add(std::make_unique<VSVBA_PelString>());
      in.Prefix = &Root.Add(std::make_unique<VSVBA_PelString>());
      in.Postfix = &Root.Add(std::make_unique<VSVBA_PelString>());
      for (auto* s : {in.Name, in.Prefix, in.Postfix}) in.Strings->addSubSetting(s->GetEep());
      in.LevelCount = &Root.Add(std::make_unique<VSettingByte>());
      // The same count setting goes to both the level table and the state table, so the two share
      // one source for their size.
      in.LevelCount->LoadValue(1);
      in.Kind = &Root.Add(std::make_unique<VSettingByte>());
      VAinLevels& levels = Pool->NewLevels(*in.LevelCount);
      VAinStates& states = Pool->NewStates(*in.LevelCount);
      VAinLinear& linear = Pool->NewLinear();
      in.Filter = &Root.Add(std::make_unique<VSettingByte>());
      in.ValueFormat = &Root.Add(std::make_unique<VSettingByte>());
      // The low three bits hold the number of decimals, so 8 stands for none, with the bit above
      // them set.
      in.ValueFormat->LoadValue(8);
      in.Bits = &in.ValueFormat->MakeDependant<VSettingBitByte>();
      // The list may be shorter than numbers; inputs past its end get -1, as do those given -1
      // explicitly.
      const int fixedKind = i < fixedKinds.size() ? fixedKinds[i] : -1;
      in.Input = std::make_unique<VOneAnaInput7>(TAnaInput7Parts{
          .OnExpansion = expansion,
          .ReservedNames = nullptr,
          .Pool = *Pool,
          .Number = number,
          .Index = int(i),
          .NameSetting = *in.Name,
          .PrefixSetting = *in.Prefix,
          .PostfixSetting = *in.Postfix,
          .Levels = levels,
          .States = states,
          .Linear = linear,
          .LevelCount = *in.LevelCount,
          .Kind = *in.Kind,
          .FixedKind = fixedKind,
          .Filter = *in.Filter,
          .ValueFormat = *in.ValueFormat,
          .ValueFormatBits = *in.Bits,
          .XmlNode = element,
          .LayoutName = "ain7_" + std::to_string(number),
          .NumberByte = *in.NumberByte,
          .StringsGroup = *in.Strings,
      });
      // A negative entry is skipped instead of passed on, because SetFixedKind(-1) has an effect
      // of its own: a dialog test calls it to turn an input into a fixed divider.
      if (fixedKind >= 0) in.Input->SetFixedKind(fixedKind);
      Records.addSubSetting(in.Input.get());
      // Moving the struct hands over the unique_ptrs but leaves the objects where they are, so the
      // references and the pointer given to Records still hold.
      Inputs.push_back(std::move(in));
    }
    OutPool = &Root.Add(std::make_unique<VMostGlobalAoutExtract>());
    for (int n = 0; n < outputs; ++n) {
      AoutRigOutput out;
      VZelXmlNode* element = Configuration->AddChild("AnalogOutput" + std::to_string(n));
      out.NumberByte = std::make_unique<VESFixedByte>(uint8_t(n));
      out.Strings = std::make_unique<VESGDakGroup>("aout-strings" + std::to_string(n));
      out.Name = &Root.Add(std::make_unique<VSVBA_PelString>());
      out.Strings->addSubSetting(out.Name->GetEep());
      out.StateCount = &Root.Add(std::make_unique<VSettingByte>());
      out.StateCount->LoadValue(2);
      out.Kind = &Root.Add(std::make_unique<VSettingByte>());
      VAoutStates& states = OutPool->NewStates(*out.StateCount);
      VAoutLinear& linear = OutPool->NewLinear();
      out.ValueFormat = &Root.Add(std::make_unique<VSettingByte>());
      out.Bits = &out.ValueFormat->MakeDependant<VSettingBitByte>();
      out.Output = std::make_unique<VOneAnaOutput7>(TAnaOutput7Parts{
          .ReservedNames = nullptr,
          .Pool = *OutPool,
          .Number = n,
          .NameSetting = *out.Name,
          .States = states,
          .Linear = linear,
          .StateCount = *out.StateCount,
          .Kind = *out.Kind,
          .ValueFormat = *out.ValueFormat,
          .ValueFormatBits = *out.Bits,
          .XmlNode = element,
          .LayoutName = "aout7_" + std::to_string(n),
          .NumberByte = *out.NumberByte,
          .StringsGroup = *out.Strings,
      });
      OutRecords.addSubSetting(out.Output.get());
      Outputs.push_back(std::move(out));
    }
    // The outputs' part of the layout only where there are outputs.
    Image.Root().addSubSetting(Records.GetStartAddressSetting());
    if (outputs) Image.Root().addSubSetting(OutRecords.GetStartAddressSetting());
    // Inside each section the inputs' part precedes the outputs' part. Changing the order of these
    // calls changes the image that the tests compare byte by byte.
    Image.Root().addSubSetting(&Records);
    if (outputs) Image.Root().addSubSetting(&OutRecords);
    Image.Root().addSubSetting(Pool->GetEepSetting());
    if (outputs) Image.Root().addSubSetting(OutPool->GetEepSetting());
    for (auto& in : Inputs) Image.Root().addSubSetting(in.Strings.get());
    for (auto& out : Outputs) Image.Root().addSubSetting(out.Strings.get());
  }

  // Clearing in the body destroys the input and output objects while Root, the pools it owns and
  // Image still exist, since members go after the body has run.
  ~AinRig()
  {
    // Inputs are layout nodes the module frees after the settings.
    Inputs.clear();
    Outputs.clear();
  }

  // The index is the position in the numbers given to the constructor, not the input's own number,
  // and it is not checked.
  VOneAnaInput7& Input(size_t i) { return *Inputs[i].Input; }
  VOneAnaOutput7& Output(size_t i) { return *Outputs[i].Output; }
  // The constraint rounds and the accept, as the settings root runs them after every change.
  void Accept() { Root.RequestAccept(); }
  // Run it after Accept and before reading Bytes or a table's Address.
  bool Layout() { return Image.LayoutSettings(true, false); }
  std::vector<uint8_t> Bytes()
  {
    std::vector<uint8_t> bytes;
    // Copies the used length, not the whole 4096 bytes of memory.
    for (int a = 0; a < Image.GetUsedLength(); ++a) bytes.push_back(Image.GetShowingByte(a));
    return bytes;
  }
  // Puts bytes into the showing image as a read from the device leaves it, and interprets them.
  int LoadBytes(const std::vector<uint8_t>& bytes)
  {
    Image.ClearShowingTags();
    for (size_t a = 0; a < bytes.size(); ++a) Image.setShowingByte(int(a), bytes[a]);
    // The length must be set before Interpret runs. Interpret's result is passed on, and the
    // round-trip test expects it to equal the number of bytes loaded.
    Image.SetUsedLength(int(bytes.size()));
    return Image.Interpret();
  }
  // The whole document after the save pass.
  std::string SaveXml()
  {
    Root.DoPass(spSaveToXml);
    return Document->SaveToString();
  }
  // Merges a document into the tree the rig built and runs the load pass.
  bool LoadXml(const std::string& document)
  {
    std::string error;
    int64_t pos = 0;
    // On a parse failure the load pass is not run; the error text and position are dropped.
    if (!Document->LoadFromString(document, VZelXmlLoadMode::Merge, 0, error, pos)) return false;
    Root.DoPass(spLoadFromXml);
    return true;
  }
  static std::string WrapConfiguration(const std::string& inner)
  {
    // The element names must match those the constructor creates, or the merge would not meet the
    // rig's nodes. The inner text goes in as it is, without escaping.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<EEPROMmap><configuration>" + inner +
           "</configuration></EEPROMmap>";
  }

  // Declared first and therefore destroyed last: it owns the settings and both pools that the raw
  // pointers refer to.
  VSettingTop Root;
  VConfigByteArray Image;
  std::unique_ptr<VZelXmlNode> Document;
  VZelXmlNode* Configuration;
  VMostGlobalAinExtract* Pool;
  VMostGlobalAoutExtract* OutPool;
  VESG8Group Records;
  VESG8Group OutRecords;
  std::vector<AinRigInput> Inputs;
  std::vector<AoutRigOutput> Outputs;
};

} // namespace kxtest
