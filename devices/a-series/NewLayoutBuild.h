#pragma once
#include "controller/VPluggedMemoryMap.h"
#include "devices/a-series/A4Records.h"
#include "model/VEepSetting.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class VActionList;
class VEepSettingGroup;
class VESG8Group;
class VESGDakGroup;
class VKX6UserList;
class VSettingBitByte;
class VSettingByte;
class VSettingWord;
class VMostGlobalAinExtract;
class VMostGlobalUserList;
class VOneAnaInput7;
class VSVBA_PelStringList;
class VZelXmlNode;

// The pieces of the newer image layout that the device modules of that layout build alike.
namespace newlayout {

// The station-name characters the devices print; 8-bit letters lose their diacritics first.
extern const char* const kStationNameCharacters;

// Registers a node the build made itself with the module, which owns it from then on.
template <class T>
T& Own(VPluggedMemoryMap& module, std::unique_ptr<T> node)
{
  T& ref = *node;
  module.AddEepSetting(std::move(node));
  return ref;
}
void AppendFixed(VPluggedMemoryMap& module, VEepSettingGroup& group, uint8_t value);

// The device-wide settings every module of the layout has, for the frames to bind; all owned by the
// settings tree.
struct CommonSettings {
  VSVBA_PelString* PIN = nullptr;
  VSVBA_PelStringList* ModemInits = nullptr;
  VSettingByte* SmsAttempts = nullptr;  // 0: without limit, else 1..31
  VSettingByte* CallAttempts = nullptr;
  VKX6UserList* UsersNotify = nullptr;
  VKX6UserList* UsersCanConfig = nullptr;
  VSettingByte* ReservedInputs = nullptr;  // 0 or 2..8 inputs reserved for numbered events
  VMostGlobalUserList* Users = nullptr;
  VSVBA_PelString* StationName = nullptr;
  VSVBA_PelString* SCA = nullptr;
};

// Root: [address of wholeEEP2] bootEEP{CRC, signature, addresses, PIN, modem commands}
// wholeEEP2{used length, wholeEEP{CRC, ...}}; the caller fills wholeEEP.
// Fills the PIN and the modem commands; gives wholeEEP.
VEepSettingGroup& BuildBootPart(VPluggedMemoryMap& module, const std::array<uint8_t, 6>& signature,
                                VZelXmlNode* general, CommonSettings& settings);

// The groups and elements a build appends to while it runs.
struct Groups {
  VEepSettingGroup* whole = nullptr;  // the main part
  VESGDakGroup* staticData = nullptr;
  VESG8Group* din = nullptr;
  VESG8Group* dout = nullptr;
  VESG8Group* ain = nullptr;
  VESG8Group* aout = nullptr;  // only with analog outputs
  VESG8Group* evt = nullptr;
  VESGDakGroup* userWrap = nullptr;
  VESGDakGroup* inits = nullptr;
  VZelXmlNode* general = nullptr;
  VZelXmlNode* userLists = nullptr;
  VZelXmlNode* userList = nullptr;
  VZelXmlNode* digitalInputs = nullptr;
  VZelXmlNode* digitalOutputs = nullptr;
  VZelXmlNode* analogInputs = nullptr;  // only with analog items
  VZelXmlNode* analogOutputs = nullptr;
  VZelXmlNode* numberedEvents = nullptr;
  VZelXmlNode* specialEvents = nullptr;
};
// The elements under "configuration" in their order; the analog ones only when asked for.
void AddElements(Groups& groups, VZelXmlNode& configuration, bool analog);
// The boot part, then in wholeEEP the address table (static data, the arrays, the user table,
// the inits), `reservedAfterTable` zero bytes and the static data group, still empty.
void BuildMainTable(VPluggedMemoryMap& module, Groups& groups, const std::array<uint8_t, 6>& signature,
                    bool analogOutputs, int reservedAfterTable, CommonSettings& settings);
// After the static data: `reserved` zero bytes, FF F1, the arrays, the user table and the inits group.
void AppendArrays(VPluggedMemoryMap& module, Groups& groups, int reserved, VMostGlobalUserList& users);

// The station name, the SMS centre and the device clock, in this order, into the inits group.
void BuildInitTexts(VPluggedMemoryMap& module, VEepSettingGroup& inits, VZelXmlNode* general, CommonSettings& settings);

// The user table (its node is appended by the caller) and its two subsets, the notified users and
// the users who may configure.
void BuildUserTable(VPluggedMemoryMap& module, uint8_t variant, const Groups& groups, CommonSettings& settings);

// The head of the static data: the general flags byte (its bits as elements of "General"), the
// constant FF, the SMS and call attempts, the user table's two subsets and the reserved-input count
// (without `reservedChanged` a spare byte, kept as read and not in the XML).
struct GeneralFlags {
  VSettingByte* flags = nullptr;
  VSettingBitByte* bits = nullptr;
  VSettingByte* spare = nullptr;  // the count's byte when the device has no reserved inputs
};
struct FlagElement {
  const char* name;
  uint8_t bit;
};
GeneralFlags BuildStaticHead(VPluggedMemoryMap& module, Groups& groups, uint8_t flags, uint8_t forcedMask,
                             const std::vector<FlagElement>& flagElements, CommonSettings& settings,
                             std::function<void(int)> reservedChanged);

// The serial port of the static data: speed, format and flow control under "General"/"KXAXPort".
struct PortSettings {
  VSettingWord* speed = nullptr;  // 65536 - 691200 / baud
  VSettingByte* format = nullptr;  // item index of the format list
  VSettingByte* flow = nullptr;    // bit 0: hardware flow control
  VSettingBitByte* flowBits = nullptr;
};
PortSettings BuildPortSettings(VPluggedMemoryMap& module, Groups& groups);

// Makes an action list of an event code with its XML element and enters it in the module's table.
using NewActionListFn = std::function<VActionList&(uint16_t code, VZelXmlNode* element, const std::string& key,
                                                   int number, const std::string& pattern)>;

// Where the families' digital inputs differ.
struct DigInputForm {
  std::string caption;
  std::string xName;          // the readers' name of an input that is no digital input
  uint8_t flags = 0;          // default
  uint8_t forcedMask = 0x5F;  // bits kept at 0
  bool remember = false;      // has the "Remember" element
  int ordinaryCount = 8;      // inputs below it are digital inputs with their action lists
  std::string specialStrings = "special-strings";  // the text group's name of the others
  std::string specialElement = "SpecialInput";     // the element's name of the others
  int code = -1;  // the number in the record and of the transitions' events; below 0: j
};
// Input j (0..7 digital, 8..10 the internal ones): its XML element, texts, flags, delays, action
// lists (digital ones only), its record in the input array and its strings group in wholeEEP.
VA4DigInput& BuildDigitalInput(VPluggedMemoryMap& module, int j, const DigInputForm& form, VZelXmlNode& inputs,
                               VESG8Group& array, VEepSettingGroup& whole, const NewActionListFn& newList);

struct DigOutputForm {
  uint8_t flags = 0;
  uint8_t forcedMask = 0x5F;
  bool startup = false;  // has the "Startup" element (bits 0 and 1)
};
VA4DigOutput& BuildDigitalOutput(VPluggedMemoryMap& module, int i, const DigOutputForm& form, VZelXmlNode& outputs,
                                 VESG8Group& array, VEepSettingGroup& whole);
// Keeps the prefixes of the outputs' names apart, without regard to case.
void KeepOutputNamesApart(VPluggedMemoryMap& module, const std::vector<VA4DigOutput*>& outputs);

// One analog input: its XML element (named by xmlName), texts, level count, kind, pool tables,
// filter, value format and, when asked for, its six zone-transition action lists; its record goes to
// the input array and its strings group to wholeEEP.
struct AnalogInputForm {
  int number = 0;     // the input's number in the image
  int index = 0;      // its entry in the pool lists
  int xmlName = 0;    // the element's "name"
  int kind = 0;       // of a new input
  int fixedKind = -1;  // below 0: the user chooses
  int filter = 1;
  bool celsius = false;  // the postfix "'C"
  bool onExpansion = false;
  bool actions = true;
  std::string actionCaption;  // the lists' caption parameter; empty: the number
};
// A line of a load about an analog input's or output's tables names the item (who) and the table as its
// dialog shows them, not the document's path.
void ShowAnalogTables(VPluggedMemoryMap& module, VZelXmlNode& element, std::function<std::string()> who);
VOneAnaInput7& BuildAnalogInput(VPluggedMemoryMap& module, VMostGlobalAinExtract& pool, const AnalogInputForm& form,
                                VZelXmlNode& inputs, VESG8Group& array, VEepSettingGroup& whole,
                                const NewActionListFn& newList);

// The numbered events 0..count-1 (XML id from 1) and the nine special events FF00..FF08.
inline constexpr int kSpecialEventCount = 9;
// The language key and Czech pattern of a numbered event's caption ("%1" its number from 0).
inline constexpr const char* kNumberedEventKey = "HintVDigInActions";
inline constexpr const char* kNumberedEventPattern = "Číslovaná událost %1";
void BuildNumberedEvents(int count, VZelXmlNode& events, const NewActionListFn& newList);
// The caption numbered event n's window gives it, in the interface's language and code page.
std::string NumberedEventCaption(int n);
void BuildSpecialEvents(VZelXmlNode& events, const NewActionListFn& newList);

} // namespace newlayout
