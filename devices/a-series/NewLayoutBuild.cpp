/*
 * Builds the settings of a newer-layout device one by one, tying each to its element of the
 * configuration document and its place in the memory image. The settings root owns the values, the
 * module owns the groups and fixed bytes, and Groups and CommonSettings carry pointers from one
 * step to the next. AddElements comes first, since the others hang their elements below its nodes;
 * BuildMainTable then makes the groups, and BuildUserTable must run before BuildStaticHead, which
 * reads the two user subsets. Parts are laid out in the order they are added, so the order of
 * calls is itself part of the format.
 */
#include "devices/a-series/NewLayoutBuild.h"

#include "analog/AinPool.h"
#include "analog/AnalogXml.h"
#include "analog/VOneAnaInput7.h"
#include "controller/VUniModule.h"
#include "devices/a-series/NewLayoutMap.h"
#include "foundation/XmlUtils.h"
#include "foundation/ZelFormat.h"
#include "lists/VActionList.h"
#include "lists/VKX6UserList.h"
#include "lists/VMostGlobalUserList.h"
#include "model/BindingForms.h"
#include "model/ModelServices.h"
#include "model/TextConstraints.h"
#include "model/TimeValues.h"
#include "model/VESGroups.h"
#include "model/VSetting.h"
#include "model/ValueConstraints.h"

#include <tuple>

namespace newlayout {

// Goes into the station name's filter where the PIN's filter has its ten digits, so these are the
// characters let through. Comma, full stop, ampersand and accented letters are not among them.
const char* const kStationNameCharacters =
    " ()+-*/#%@!:;\"'<>?=|ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

namespace {

// The length is given because the fourth character is a NUL: built from the literal alone, the
// string would end before it and hold just space, equals sign and at sign.
const std::string kOutputForbiddenCharacters(" =@\0", 4);

// Gives the text that follows an element's name in AddChild: "name" and 3 become name="3". The
// value is a number, so nothing in it needs escaping.
std::string NamedAttribute(const std::string& name, int value) { return name + "=\"" + std::to_string(value) + "\""; }

// The element is looked up below the parent first and added when absent, so a node that is already
// there is reused.
void TextToXml(VSettingVarByteArray& text, VZelXmlNode* parent, const char* name)
{
  text.MakeDependant<VSettingVarByteArray2XmlText>(analogxml::FindOrAddElement(parent, name));
}

} // namespace

// The module owns the byte and the group just points to it, so the group must not be used after
// the module is gone.
void AppendFixed(VPluggedMemoryMap& module, VEepSettingGroup& group, uint8_t value)
{
  group.addSubSetting(&Own(module, std::make_unique<VESFixedByte>(value)));
}

// Lays out the address of wholeEEP2, then the boot group, then wholeEEP2 itself. The group
// returned is the inner wholeEEP, still empty; BuildMainTable and AppendArrays fill it.
VEepSettingGroup& BuildBootPart(VPluggedMemoryMap& module, const std::array<uint8_t, 6>& signature,
                                VZelXmlNode* general, CommonSettings& out)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  VEepSettingGroup& top = module.Owner.GetImage().Root();
  auto& boot = Own(module, std::make_unique<VESGNewCRC2>("bootEEP"));
  auto& whole2 = Own(module, std::make_unique<VESGDakGroup>("wholeEEP2"));
  top.addSubSetting(whole2.GetAddressSetting());
  top.addSubSetting(&boot);
  top.addSubSetting(&whole2);

  for (uint8_t b : signature) AppendFixed(module, boot, b);
  auto& bootInits = Own(module, std::make_unique<VESGDakGroup>("eeBootInits"));
  auto& bootInits2 = Own(module, std::make_unique<VESGDakGroup>("eeBootInits2"));
  // Both addresses come straight after the six signature bytes and ahead of what they point to, so
  // a longer PIN or more modem commands move the contents but not the place where the addresses
  // are found.
  boot.addSubSetting(bootInits.GetAddressSetting());
  boot.addSubSetting(bootInits2.GetAddressSetting());
  boot.addSubSetting(&bootInits);
  out.PIN = &settings.Add(std::make_unique<VSVBA_PelString>());
  out.PIN->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{"0123456789", {}, false});
  TextToXml(*out.PIN, general, "PIN");
  bootInits.addSubSetting(out.PIN->GetEep());
  boot.addSubSetting(&bootInits2);
  out.ModemInits = &settings.Add(std::make_unique<VSVBA_PelStringList>());
  VZelXmlNode* inits = analogxml::FindOrAddElement(general, "ModemInits");
  // Named by the label the page gives the commands.
  if (auto* shown = dynamic_cast<VNewLayoutMap*>(&module))
    shown->ShowList(*inits, [] {
      // The text is looked up when the lambda runs, not while the map is built. Trailing colons
      // and spaces are cut, so "Inicializace modemu:" becomes "Inicializace modemu"; the empty
      // check keeps back() off an empty label.
      std::string label = modelsvc::SuffixedText("FormMain", "LabelModemInits", "Inicializace modemu:");
      while (!label.empty() && (label.back() == ':' || label.back() == ' ')) label.pop_back();
      return label;
    });
  // The first function turns the setting's bytes into the element's text and the second turns the
  // text back, so the two must stay each other's inverse or a file would not return the commands
  // it was given.
  out.ModemInits->MakeDependant<VSettingVarByteArray2XmlForm>(
      inits,
      [](const std::string& bytes) { return StringListBytesToText(bytes); },
      [](const std::string& text) { return StringListTextToBytes(text); });
  bootInits2.addSubSetting(out.ModemInits->GetEep());

  // The used length stands in wholeEEP2 beside wholeEEP, not within it, so it comes before
  // everything the callers later append to the returned group.
  whole2.addSubSetting(&Own(module, std::make_unique<VESUsedLength2LH>()));
  auto& whole = Own(module, std::make_unique<VESGNewCRC2>("wholeEEP"));
  whole2.addSubSetting(&whole);
  return whole;
}

// Without analog the two analog members of groups are left as they came and the document gets no
// such elements. BuildMainTable has its own switch for analog outputs, so the caller must keep the
// two in step.
void AddElements(Groups& groups, VZelXmlNode& configuration, bool analog)
{
  // The key attribute is what names a child in paths, as in
  // configuration/DigitalInputs/DigitalInput[name=3]; numbered events go by id instead.
  auto keyed = [&](const char* name, const char* key) {
    VZelXmlNode* element = configuration.AddChild(name);
    element->SetKeyAttribute(key);
    return element;
  };
  groups.general = configuration.AddChild("General");
  // Two names one letter apart: BuildUserTable binds the user table to UserList and puts the
  // UsersNotify and UsersCanConfig subsets under UserLists.
  groups.userLists = configuration.AddChild("UserLists");
  groups.userList = configuration.AddChild("UserList");
  groups.digitalInputs = keyed("DigitalInputs", "name");
  groups.digitalOutputs = keyed("DigitalOutputs", "name");
  if (analog) {
    groups.analogInputs = keyed("AnalogInputs", "name");
    groups.analogOutputs = keyed("AnalogOutputs", "name");
  }
  groups.numberedEvents = keyed("NumberedEvents", "id");
  groups.specialEvents = configuration.AddChild("SpecialEvents");
}

// Writes the table of addresses at the head of wholeEEP, then the static data. The arrays, users
// and inits have just their addresses here; their bodies follow in AppendArrays. Needs
// groups.general from AddElements.
void BuildMainTable(VPluggedMemoryMap& module, Groups& groups, const std::array<uint8_t, 6>& signature,
                    bool analogOutputs, int reservedAfterTable, CommonSettings& settings)
{
  VEepSettingGroup& whole = BuildBootPart(module, signature, groups.general, settings);
  groups.whole = &whole;
  groups.staticData = &Own(module, std::make_unique<VESGDakGroup>("eeStaticData"));
  groups.din = &Own(module, std::make_unique<VESG8Group>("dinArray", 8, 3));
  groups.dout = &Own(module, std::make_unique<VESG8Group>("doutArray", 6, 3));
  groups.ain = &Own(module, std::make_unique<VESG8Group>("ainArray", 13, 3));
  // When not made, aout must be null in the groups passed in: the loops here and in AppendArrays
  // skip a null. Its address then drops out of the table altogether, and the entries after it move
  // up by one.
  if (analogOutputs) groups.aout = &Own(module, std::make_unique<VESG8Group>("aoutArray", 9, 3));
  groups.evt = &Own(module, std::make_unique<VESG8Group>("evtArray", 6, 4));
  groups.userWrap = &Own(module, std::make_unique<VESGDakGroup>("mostGlobalUserListWrap"));
  groups.inits = &Own(module, std::make_unique<VESGDakGroup>("eeInits"));
  whole.addSubSetting(groups.staticData->GetAddressSetting());
  for (VESG8Group* a : {groups.din, groups.dout, groups.ain, groups.aout, groups.evt})
    if (a) whole.addSubSetting(a->GetStartAddressSetting());
  whole.addSubSetting(groups.userWrap->GetAddressSetting());
  whole.addSubSetting(groups.inits->GetAddressSetting());
  // A count of zero or less adds no reserved part at all.
  if (reservedAfterTable > 0) whole.addSubSetting(&Own(module, std::make_unique<VESReserved>(reservedAfterTable)));
  // Added while still empty. The group is held by pointer, so what BuildStaticHead and
  // BuildPortSettings append later still lands at this place, ahead of the arrays.
  whole.addSubSetting(groups.staticData);
}

// Needs the groups made by BuildMainTable. The input and output builders append their strings to
// the group they are given as whole; if that is this one, strings added before this call lie ahead
// of the reserved bytes and arrays, and those added later lie behind them.
void AppendArrays(VPluggedMemoryMap& module, Groups& groups, int reserved, VMostGlobalUserList& users)
{
  VEepSettingGroup& whole = *groups.whole;
  whole.addSubSetting(&Own(module, std::make_unique<VESReserved>(reserved)));
  AppendFixed(module, whole, 0xFF);
  AppendFixed(module, whole, 0xF1);
  for (VESG8Group* a : {groups.din, groups.dout, groups.ain, groups.aout, groups.evt})
    if (a) whole.addSubSetting(a);
  whole.addSubSetting(groups.userWrap);
  // The wrapping group is what the main table's address entry refers to; the user table becomes
  // its content here, so BuildUserTable must have made the table by now.
  groups.userWrap->addSubSetting(users.GetEep());
  whole.addSubSetting(groups.inits);
}

// Appends station name, SMS centre and clock to inits in that order. Fills the same CommonSettings
// that BuildBootPart started, so one object should be passed through all the steps.
void BuildInitTexts(VPluggedMemoryMap& module, VEepSettingGroup& inits, VZelXmlNode* general, CommonSettings& texts)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  texts.StationName = &settings.Add(std::make_unique<VSVBA_PelString>());
  texts.StationName->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{kStationNameCharacters, {}, true});
  TextToXml(*texts.StationName, general, "StationName");
  // The module keeps a plain pointer; the settings root stays the owner.
  module.StationName = texts.StationName;
  inits.addSubSetting(texts.StationName->GetEep());
  texts.SCA = &settings.Add(std::make_unique<VSVBA_PelString>());
  TextToXml(*texts.SCA, general, "SCA");
  analogxml::CodeAsSmsCentre(*texts.SCA);
  inits.addSubSetting(texts.SCA->GetEep());
  // The clock has a place in the image but gets no element here, and no pointer to it is handed
  // out.
  auto& clock = settings.Add(std::make_unique<VSVBA_TimeATCCLK>(nullptr, ClockTextOptions{false, false}));
  inits.addSubSetting(clock.GetEep());
}

// The user table is made first because both subsets take a reference to it. Needs userList and
// userLists from AddElements, and leaves three pointers in users for BuildStaticHead and
// AppendArrays.
void BuildUserTable(VPluggedMemoryMap& module, uint8_t variant, const Groups& groups, CommonSettings& users)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  users.Users = &settings.Add(std::make_unique<VMostGlobalUserList>(variant, nullptr));
  users.Users->SetXmlNode(groups.userList);
  users.UsersNotify = &settings.Add(
      std::make_unique<VKX6UserList>(nullptr, *users.Users, "HintUsersNotify", "Zasílat kopie STATUS"));
  users.UsersCanConfig = &settings.Add(
      std::make_unique<VKX6UserList>(nullptr, *users.Users, "HintUsersCanConfigure", "Mohou konfigurovat"));
  users.UsersCanConfig->WarnEmptyCodes = true;
  auto* shown = dynamic_cast<VNewLayoutMap*>(&module);
  // The lambda below copies the list pointer because it is kept beyond the loop, and asks for the
  // caption when run, so a caption changed later is the one shown.
  for (auto [list, name] : {std::pair{users.UsersNotify, "UsersNotify"}, {users.UsersCanConfig, "UsersCanConfig"}}) {
    VZelXmlNode* element = analogxml::FindOrAddElement(groups.userLists, name);
    list->SetXmlNode(element);
    // Named by the caption the page gives the list.
    if (shown) shown->ShowList(*element, [list = list] { return list->GetCaption(); });
  }
}

// Appends, in order, the flags, a fixed 0xFF, the two attempt counts, the two user subsets and one
// last byte. That byte is a reserved-input count when reservedChanged is given and a spare one
// otherwise, so what follows keeps its place either way.
GeneralFlags BuildStaticHead(VPluggedMemoryMap& module, Groups& groups, uint8_t flags, uint8_t forcedMask,
                             const std::vector<FlagElement>& flagElements, CommonSettings& out,
                             std::function<void(int)> reservedChanged)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  VEepSettingGroup& staticData = *groups.staticData;
  using F = VSettingByte2XmlText;
  // The mask picks the bits of the byte that the element stands for: 0xFF takes the whole byte, a
  // single bit makes a yes or no.
  auto byteXml = [&](VSettingByte& b, const char* name, uint8_t mask, F::TForm form) {
    b.MakeDependant<F>(analogxml::FindOrAddElement(groups.general, name), mask, form);
  };
  GeneralFlags head;
  head.flags = &settings.Add(std::make_unique<VSettingByte>());
  head.flags->LoadValue(flags);
  head.flags->MakeDependant<VSettingByteMask>(ByteBits{forcedMask, 0});
  head.bits = &head.flags->MakeDependant<VSettingBitByte>();
  // The listed elements share one byte, each through its own mask, so masks that overlap would let
  // one element change another's value.
  for (const FlagElement& e : flagElements) byteXml(*head.flags, e.name, e.bit, F::xfBool);
  staticData.addSubSetting(head.flags->GetEep());
  staticData.addSubSetting(&Own(module, std::make_unique<VESFixedByteWA>(0xFF)));
  out.SmsAttempts = &settings.Add(std::make_unique<VSettingByte>());
  // The attempts and the port's format as the device's bytes hold them, as its read takes them; the
  // page keeps typed attempts to 31.
  byteXml(*out.SmsAttempts, "SMSSendAttempts", 0xFF, F::xfNumber);
  staticData.addSubSetting(out.SmsAttempts->GetEep());
  out.CallAttempts = &settings.Add(std::make_unique<VSettingByte>());
  byteXml(*out.CallAttempts, "DTMFCallAttempts", 0xFF, F::xfNumber);
  staticData.addSubSetting(out.CallAttempts->GetEep());
  // Both pointers are dereferenced without a check, so BuildUserTable must have filled this same
  // CommonSettings. Each subset's address word goes directly before its content.
  for (VKX6UserList* subset : {out.UsersNotify, out.UsersCanConfig}) {
    staticData.addSubSetting(subset->GetEep()->GetAddrWord());
    staticData.addSubSetting(subset->GetEep());
  }
  // An empty std::function tests false, which marks a device without reserved inputs. Only then is
  // head.spare set, and out.ReservedInputs is left alone.
  if (!reservedChanged) {
    head.spare = &settings.Add(std::make_unique<VSettingByte>());
    staticData.addSubSetting(head.spare->GetEep());
    return head;
  }
  out.ReservedInputs = &settings.Add(std::make_unique<VSettingByte>());
  out.ReservedInputs->MakeDependant<VA4ReservedCount>(analogxml::FindOrAddElement(groups.general, "VDigInCfg"),
                                                       std::move(reservedChanged));
  staticData.addSubSetting(out.ReservedInputs->GetEep());
  return head;
}

// Appends to the same static data as BuildStaticHead, so it has to run after it for speed, format
// and flow to follow the head's bytes.
PortSettings BuildPortSettings(VPluggedMemoryMap& module, Groups& groups)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  VEepSettingGroup& staticData = *groups.staticData;
  using F = VSettingByte2XmlText;
  VZelXmlNode* port = analogxml::FindOrAddElement(groups.general, "KXAXPort");
  PortSettings out;
  out.speed = &settings.Add(std::make_unique<VSettingWord>());
  out.speed->SetValue(65500);
  out.speed->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(port, "Speed"),
                                                 VSettingWord2XmlText::xfBaudRate);
  staticData.addSubSetting(out.speed->GetEep());
  out.format = &settings.Add(std::make_unique<VSettingByte>());
  out.format->LoadValue(2);
  // Five formats; a device holding another keeps it through a file as through its read.
  out.format->MakeDependant<F>(analogxml::FindOrAddElement(port, "Format"), 0xFF, F::xfNumber);
  staticData.addSubSetting(out.format->GetEep());
  out.flow = &settings.Add(std::make_unique<VSettingByte>());
  // 0xFE covers the seven bits other than 0x01, the one bit that FlowControl shows, so between
  // them the two masks account for the whole byte.
  out.flow->MakeDependant<VSettingByteMask>(ByteBits{0xFE, 0});
  out.flowBits = &out.flow->MakeDependant<VSettingBitByte>();
  out.flow->MakeDependant<F>(analogxml::FindOrAddElement(port, "FlowControl"), 0x01, F::xfBool);
  staticData.addSubSetting(out.flow->GetEep());
  return out;
}

// Makes one entry of the array plus a separate group for its texts. The entry refers to the texts
// by address, which keeps texts of varying length out of the array.
VA4DigInput& BuildDigitalInput(VPluggedMemoryMap& module, int j, const DigInputForm& form, VZelXmlNode& inputs,
                               VESG8Group& array, VEepSettingGroup& whole, const NewActionListFn& newList)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  // With ordinaryCount 8, j = 7 gives a DigitalInput with name 8, and j = 8 gives
  // form.specialElement with name 9: the special inputs carry on the numbering of the ordinary
  // ones.
  const bool ordinary = j < form.ordinaryCount;
  // Two numbers are in play: the document's name and the strings group come from j, while the
  // image's number byte and the action lists use code. They agree unless the form sets a code of
  // zero or more.
  const int code = form.code < 0 ? j : form.code;
  auto strings = std::make_unique<VESGDakGroup>((ordinary ? std::string("din-strings") : form.specialStrings) +
                                                std::to_string(j));
  // Inputs of one kind may share their texts in the device's memory.
  strings->ShareKind = ordinary ? std::string("din-strings") : form.specialStrings;
  auto input = std::make_unique<VA4DigInput>(code, *strings);
  VA4DigInput& in = *input;
  VZelXmlNode* element =
      inputs.AddChild((ordinary ? std::string("DigitalInput") : form.specialElement) + " " + NamedAttribute("name", j + 1) +
                      (form.xName.empty() ? std::string() : " x-name=\"" + form.xName + "\""));
  in.Caption = form.caption;
  in.Name = &settings.Add(std::make_unique<VSVBA_PelString>());
  in.StateL = &settings.Add(std::make_unique<VSVBA_PelString>());
  in.StateH = &settings.Add(std::make_unique<VSVBA_PelString>());
  // The reserved words bar the input's name alone, not its state names. ReservedWords is
  // dereferenced, so the module must have it before any input is built.
  in.Name->MakeDependant<VSVBA_ConstraintSubstrIC>(*module.ReservedWords);
  for (auto [text, name] : {std::pair{in.Name, "Name"}, {in.StateL, "StateL"}, {in.StateH, "StateH"}}) {
    text->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, {}, true});
    TextToXml(*text, element, name);
    strings->addSubSetting(text->GetEep());
  }
  in.Flags = &settings.Add(std::make_unique<VSettingByte>());
  in.Flags->LoadValue(form.flags);
  in.Flags->MakeDependant<VSettingByteMask>(ByteBits{form.forcedMask, 0});
  in.FlagBits = &in.Flags->MakeDependant<VSettingBitByte>();
  using F = VSettingByte2XmlText;
  // Without remember the element is not made, yet the bit still exists in the flags byte.
  if (form.remember)
    in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Remember"), VA4DigInput::FlagRemember, F::xfBool);
  in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "InStateMessage"), VA4DigInput::FlagMention, F::xfBool);
  in.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Negate"), VA4DigInput::FlagNegate, F::xfBool);
  in.DelayLH = &settings.Add(std::make_unique<VSettingWord>());
  in.DelayHL = &settings.Add(std::make_unique<VSettingWord>());
  for (auto [word, name] : {std::pair{in.DelayLH, "TransitionTimeLH"}, {in.DelayHL, "TransitionTimeHL"}}) {
    word->SetValue(VA4DigInput::EmptyDelay);
    word->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(element, name), VSettingWord2XmlText::xfLogTime);
  }
  // Special inputs get no action lists, and their two pointers are not set here. For an ordinary
  // input with code 3 the lists are numbered 3 for L->H and 259 for H->L, so codes must stay below
  // 256 to keep the two ranges apart.
  if (ordinary) {
    in.ActionsLH = &newList(uint16_t(code), analogxml::FindOrAddElement(element, "ActionsLH"), "HintDigInLHactions",
                            j + 1, "Přechod L->H digitálního vstupu %1");
    in.ActionsHL = &newList(uint16_t(256 + code), analogxml::FindOrAddElement(element, "ActionsHL"),
                            "HintDigInHLactions", j + 1, "Přechod H->L digitálního vstupu %1");
  }
  auto& number = Own(module, std::make_unique<VESFixedByte>(uint8_t(code)));
  // The order of these five additions is the form of the array's entry; the texts themselves are
  // not in it, just their address.
  in.addSubSetting(&number);
  in.addSubSetting(strings->GetAddressSetting());
  in.addSubSetting(in.Flags->GetEep());
  in.addSubSetting(in.DelayLH->GetEep());
  in.addSubSetting(in.DelayHL->GetEep());
  array.addSubSetting(&in);
  // Moving the unique_ptr hands over ownership but leaves the object where it is, so the reference
  // the input took to its strings stays valid. The same holds for the input itself on the next
  // line.
  whole.addSubSetting(&Own(module, std::move(strings)));
  return Own(module, std::move(input));
}

// Built like a digital input, but with a single numbering: i goes into the image and i + 1 is the
// name in the document, so i = 0 is DOut1.
VA4DigOutput& BuildDigitalOutput(VPluggedMemoryMap& module, int i, const DigOutputForm& form, VZelXmlNode& outputs,
                                 VESG8Group& array, VEepSettingGroup& whole)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  auto strings = std::make_unique<VESGDakGroup>("dout-strings" + std::to_string(i));
  strings->ShareKind = "dout-strings";
  auto output = std::make_unique<VA4DigOutput>(i, *strings);
  VA4DigOutput& out = *output;
  out.Caption = "DOut" + std::to_string(i + 1);
  VZelXmlNode* element = outputs.AddChild("DigitalOutput " + NamedAttribute("name", i + 1));
  // The order counts twice: it is the order of the texts in the image, and index 0 must stay the
  // name, since the reserved words below and KeepOutputNamesApart both go by it.
  static const char* const textNames[4] = {"Name", "StateL", "StateH", "Impulse"};
  for (size_t t = 0; t < 4; ++t) {
    VSVBA_PelString* text = &settings.Add(std::make_unique<VSVBA_PelString>());
    if (t == 0) text->MakeDependant<VSVBA_ConstraintSubstrIC>(*module.ReservedWords);
    // Unlike an input's, all four texts of an output refuse space, equals sign, at sign and NUL.
    text->MakeDependant<VSVBA_ConstraintSubChars>(CharFilter{{}, kOutputForbiddenCharacters, true});
    TextToXml(*text, element, textNames[t]);
    strings->addSubSetting(text->GetEep());
    out.Texts[t] = text;
  }
  out.Flags = &settings.Add(std::make_unique<VSettingByte>());
  out.Flags->LoadValue(form.flags);
  out.Flags->MakeDependant<VSettingByteMask>(ByteBits{form.forcedMask, 0});
  out.FlagBits = &out.Flags->MakeDependant<VSettingBitByte>();
  using F = VSettingByte2XmlText;
  // Startup is read as a number through its mask, not as a yes or no like the two flags after it.
  if (form.startup)
    out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Startup"), VA4DigOutput::StartupMask, F::xfNumber);
  out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "InStateMessage"), VA4DigOutput::FlagMention, F::xfBool);
  out.Flags->MakeDependant<F>(analogxml::FindOrAddElement(element, "Negate"), VA4DigOutput::FlagNegate, F::xfBool);
  out.Pulse = &settings.Add(std::make_unique<VSettingWord>());
  out.Pulse->SetValue(VA4DigOutput::EmptyPulse);
  out.Pulse->MakeDependant<VSettingWord2XmlText>(analogxml::FindOrAddElement(element, "ImpulseDuration"),
                                                 VSettingWord2XmlText::xfLogTime);
  auto& number = Own(module, std::make_unique<VESFixedByte>(uint8_t(i)));
  out.addSubSetting(&number);
  out.addSubSetting(strings->GetAddressSetting());
  out.addSubSetting(out.Flags->GetEep());
  out.addSubSetting(out.Pulse->GetEep());
  array.addSubSetting(&out);
  whole.addSubSetting(&Own(module, std::move(strings)));
  return Own(module, std::move(output));
}

// Call this once all outputs are built: a single constraint takes the full list of names, so an
// output left out of the list is not compared with the others.
void KeepOutputNamesApart(VPluggedMemoryMap& module, const std::vector<VA4DigOutput*>& outputs)
{
  std::vector<VSVBA_PelString*> names;
  for (VA4DigOutput* out : outputs) names.push_back(out->Texts[0]);
  module.Owner.SettingsRoot()->Add(std::make_unique<VSVBA_ConstraintDifPrefAll>(names, true));
}

// Does nothing for a module that is not a VNewLayoutMap. The two children named here are among
// those a conversion removes and reports when an input's kind changes, and this gives them a
// readable label.
void ShowAnalogTables(VPluggedMemoryMap& module, VZelXmlNode& element, std::function<std::string()> who)
{
  auto* shown = dynamic_cast<VNewLayoutMap*>(&module);
  if (!shown) return;
  static const std::tuple<const char*, const char*, const char*> tables[] = {
      {"TypeAndLin", "NotCarriedField_TypeAndLin", "druh a převodní tabulka"},
      {"StatesEvents", "NotCarriedField_StatesEvents", "úrovně a názvy stavů"}};
  // Each lambda holds its own copy of who, as it runs after this function has returned. The label
  // joins both parts, as in "Analogový vstup AIn3, druh a převodní tabulka".
  for (const auto& [child, key, czech] : tables)
    shown->ShowList(*analogxml::FindOrAddElement(&element, child),
                    [who, key = key, czech = czech] { return who() + ", " + VUniModule::Text(key, czech); });
}

VOneAnaInput7& BuildAnalogInput(VPluggedMemoryMap& module, VMostGlobalAinExtract& pool, const AnalogInputForm& form,
                                VZelXmlNode& inputs, VESG8Group& array, VEepSettingGroup& whole,
                                const NewActionListFn& newList)
{
  VSettingTop& settings = *module.Owner.SettingsRoot();
  static const char* const actionElements[6] = {"ActionsLH0", "ActionsHL0", "ActionsLH1",
                                                "ActionsHL1", "ActionsLH2", "ActionsHL2"};
  static const char* const actionPatterns[6] = {
      "Přechod L0->L1 analogového vstupu %1", "Přechod L1->L0 analogového vstupu %1",
      "Přechod L1->L2 analogového vstupu %1", "Přechod L2->L1 analogového vstupu %1",
      "Přechod L2->L3 analogového vstupu %1", "Přechod L3->L2 analogového vstupu %1"};
  // n numbers the input in the image, its strings and its action lists; form.xmlName is the name
  // in the document, and the two need not match.
  const int n = form.number;
  VZelXmlNode* element = inputs.AddChild("AnalogInput " + NamedAttribute("name", form.xmlName));
  auto& number = Own(module, std::make_unique<VESFixedByte>(uint8_t(n)));
  auto& strings = Own(module, std::make_unique<VESGDakGroup>("ain-strings" + std::to_string(n)));
  strings.ShareKind = "ain-strings";
  auto& name = settings.Add(std::make_unique<VSVBA_PelString>());
  auto& prefix = settings.Add(std::make_unique<VSVBA_PelString>());
  auto& postfix = settings.Add(std::make_unique<VSVBA_PelString>());
  if (form.celsius) postfix.SetValue("'C");
  for (VSVBA_PelString* s : {&name, &prefix, &postfix}) strings.addSubSetting(s->GetEep());
  auto& levelCount = settings.Add(std::make_unique<VSettingByte>());
  levelCount.LoadValue(1);
  auto& kind = settings.Add(std::make_unique<VSettingByte>());
  kind.LoadValue(uint8_t(form.kind));
  // Levels and states take the same levelCount setting, so both go by one count, which starts at
  // 1.
  VAinLevels& levels = pool.NewLevels(levelCount);
  VAinStates& states = pool.NewStates(levelCount);
  VAinLinear& linear = pool.NewLinear();
  auto& filter = settings.Add(std::make_unique<VSettingByte>());
  filter.LoadValue(uint8_t(form.filter));
  auto& format = settings.Add(std::make_unique<VSettingByte>());
  format.LoadValue(8);
  auto& formatBits = format.MakeDependant<VSettingBitByte>();
  // Six lists, two for each boundary between levels: t = 2 is ActionsLH1, L1->L2, and for n = 5
  // its code is 0x8205. When form.actions is false the loop does not run and no elements are
  // added.
  for (int t = 0; t < 6 && form.actions; ++t) {
    VActionList& list = newList(uint16_t(0x8000 + 0x100 * t + n), analogxml::FindOrAddElement(element, actionElements[t]),
                                "HintAnaInAction8" + std::to_string(t), n + 1, actionPatterns[t]);
    // A caption from the form replaces the pattern in all six lists, so the transition is no
    // longer told in it.
    if (!form.actionCaption.empty()) list.CaptionText = form.actionCaption;
  }
  // The parts are handed over by reference where they can be: the settings belong to the root and
  // the number byte and strings to the module, not to the input. Designated initializers must keep
  // the order of the struct's members.
  auto& input = Own(module, std::make_unique<VOneAnaInput7>(TAnaInput7Parts{
                                .OnExpansion = form.onExpansion,
                                .ReservedNames = module.ReservedWords.get(),
                                .Pool = pool,
                                .Number = n,
                                .Index = form.index,
                                .NameSetting = name,
                                .PrefixSetting = prefix,
                                .PostfixSetting = postfix,
                                .Levels = levels,
                                .States = states,
                                .Linear = linear,
                                .LevelCount = levelCount,
                                .Kind = kind,
                                .FixedKind = form.fixedKind,
                                .Filter = filter,
                                .ValueFormat = format,
                                .ValueFormatBits = formatBits,
                                .XmlNode = element,
                                .LayoutName = "ain7_" + std::to_string(n),
                                .NumberByte = number,
                                .StringsGroup = strings,
                            }));
  // A negative fixedKind means the kind is not fixed; zero is a kind like the others.
  if (form.fixedKind >= 0) input.SetFixedKind(form.fixedKind);
  // The input is captured by reference because the module owns it, but xmlName is copied, since
  // form belongs to the caller and may be gone when the label is asked for.
  ShowAnalogTables(module, *element, [&input, name = form.xmlName] {
    // The page shows an input without a caption as AIn and the number its file names it by.
    const std::string caption = input.GetCaption().empty() ? "AIn" + std::to_string(name) : input.GetCaption();
    return FormatArgs(VUniModule::Text("NotCarriedAnalogInput", "Analogový vstup %1"), {caption});
  });
  array.addSubSetting(&input);
  whole.addSubSetting(&strings);
  return input;
}

// The id in the document counts from 1, but the code and the caption's number count from 0: the
// first event has id 1, code 0x1000 and number 0. Inputs, by contrast, pass their number plus one
// for the caption.
void BuildNumberedEvents(int count, VZelXmlNode& events, const NewActionListFn& newList)
{
  for (int n = 0; n < count; ++n)
    newList(uint16_t(0x1000 + n), events.AddChild("Event " + NamedAttribute("id", n + 1)), kNumberedEventKey, n,
            kNumberedEventPattern);
}

// Takes the number counted from zero, so the event with id 1 is asked for with n = 0.
std::string NumberedEventCaption(int n)
{
  // As the event's action list forms its caption.
  return FormatArgs(modelsvc::SuffixedText("EEPROM", kNumberedEventKey, kNumberedEventPattern), {n});
}

void BuildSpecialEvents(VZelXmlNode& events, const NewActionListFn& newList)
{
  struct Special {
    const char* element;
    const char* caption;
    const char* key;
  };
  // A row's position is its code: LowCredit is the fifth row and so 0xFF04. Moving or inserting a
  // row would change the codes of those after it. A count larger than the rows would leave null
  // names for the loop to use.
  static const Special specials[kSpecialEventCount] = {
      {"PowerOn", "Obnovení napájení", "HintSpecialActionsPowerLH"},
      {"PowerOff", "Výpadek napájení", "HintSpecialActionsPowerHL"},
      {"DeviceOn", "Zapnutí zařízení", "HintSpecialActionsSwitchLH"},
      {"DeviceOff", "Vypnutí zařízení", "HintSpecialActionsSwitchHL"},
      {"LowCredit", "Nízký kredit", "HintSpecialActionsLowCredit"},
      {"BatteryOK", "Obnovení baterie", "HintSpecialActionsBatteryLH"},
      {"LowBattery", "Vybití baterie", "HintSpecialActionsLowBattery"},
      {"BoxpwrOn", "Obnovení napájení z BOXu", "HintSpecialActionsBoxpwrLH"},
      {"BoxpwrOff", "Výpadek napájení z BOXu", "HintSpecialActionsBoxpwrHL"},
  };
  // The captions hold no %1, so the number passed is just 0. Codes from 0xFF00 stay clear of the
  // analog inputs' 0x8000 to 0x85FF and the numbered events from 0x1000.
  for (int s = 0; s < kSpecialEventCount; ++s)
    newList(uint16_t(0xFF00 + s), events.AddChild(specials[s].element), specials[s].key, 0, specials[s].caption);
}

} // namespace newlayout
