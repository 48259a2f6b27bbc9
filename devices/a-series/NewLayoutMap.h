#pragma once
#include "controller/RowsShown.h"
#include "controller/VPluggedMemoryMap.h"
#include "devices/a-series/A4Records.h"
#include "devices/a-series/Conversions.h"
#include "devices/a-series/NewLayoutBuild.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class KxMonitoringIo;
class QObject;
class VOneAnaInput7;
class VOneAnaOutput7;
class VActionList;
class VEepSettingGroup;
class VESG8Group;
class VZelXmlNode;

// What a module of the newer layout asks of its page frame. The frame lives in the ui library; the
// module makes it through a factory at the start of a build and frees it at the end of the
// teardown. Without a factory the module has no frame and still lays out, reads, writes, loads and
// saves.
template <class Module>
class INewLayoutFrame {
public:
  virtual ~INewLayoutFrame() = default;
  // The frame widget the main window places.
  virtual QObject* Object() = 0;
  // After the module made its settings, items and action lists: binds the fixed controls and the
  // rows (registering each binding with the module's AddSetting), configures and runs the row
  // scroll handlers and shows the pages.
  virtual void Bind(Module& module) = 0;
  // The reserved-input count changed (the module has already renamed the inputs): enables the
  // inputs' bindings and action buttons, rebinds the input rows, shows the explanation.
  virtual void ReservedInputsChanged(int count) = 0;
};

// The base of the modules of the newer image layout: their digital inputs and outputs, their action
// table by event code, and the steps every build and teardown of theirs share.
class VNewLayoutMap : public VPluggedMemoryMap, public IRowsShown {
public:
  VNewLayoutMap(VUniModule& owner, int enabled, int brandVariant, int actionTableSize);
  ~VNewLayoutMap() override;

  // The pages name the outputs DOut1..DOut8, and a numbered event ("Event" and its id) by its caption.
  std::string PageName(const std::string& element, int name) const override;

  // Configurations of the A0-D3-02 version 1 are converted on loading, those of the other families of
  // this layout carried input by input to the places of the same meaning.
  bool ImportXml(VZelXmlNode& xmlRoot, QIODevice& stream, uint32_t typeCode, uint8_t major, uint8_t minor) override;
  // What a conversion must know of a type and major of the module's rows: the family, the user
  // table's format and what each byte of a user's rights stands for.
  virtual conversion::TUserForm UserForm(uint32_t typeCode, int major) const = 0;
  // The same of the configuration built, and of a configuration of another type as the module that
  // lays it out declares it (family Other when none of the controller's modules of this layout does).
  conversion::TUserForm BuiltUserForm() const;
  conversion::TUserForm SourceUserForm(uint32_t typeCode, int major) const;
  // The device-wide user table of the configuration built; none before a build.
  const VMostGlobalUserList* UserList() const { return Users; }
  // What an import must know of the analog inputs beyond the document; by default all are fitted and
  // none is free.
  virtual conversion::TTargetInputs TargetInputs() const { return {}; }
  // The I/O slots; none outside the range and for what the current configuration lacks.
  virtual VA4DigInput* DigitalInput(int index) const;
  VA4DigOutput* DigitalOutput(int index) const;
  virtual VOneAnaInput7* AnalogInput(int) const { return nullptr; }
  virtual VOneAnaOutput7* AnalogOutput(int) const { return nullptr; }
  // The action list of an event code; none while nothing is built or the device lacks the event.
  // Throws std::out_of_range for a code outside the module's table.
  VActionList* ActionList(uint16_t code) const;
  virtual int DigitalInputCount() const = 0;
  virtual int NumberedEventCount() const = 0;
  virtual int DigitalOutputCount() const = 0;

  // A list the file replaces whole (an action list, a list of users), by its element: the caption
  // its window gives names what the file holds in it that has no place (interface code page).
  void ShowList(const VZelXmlNode& element, std::function<std::string()> caption);
  bool RowShown(const std::string& where, std::string& row, std::string& item, std::string& column) const override;

protected:
  // The table entry of an event code; throws std::out_of_range outside the module's ranges.
  virtual int TableIndex(uint16_t code) const = 0;
  // Empties the element "configuration" (adding it when missing) and fills the reserved words.
  VZelXmlNode& StartBuild();
  // A new action list in the action table, with its XML element.
  VActionList& NewActionList(uint16_t code, VZelXmlNode* element, const std::string& key, int number,
                             const std::string& pattern);
  newlayout::NewActionListFn NewListFn();
  // In entry order, so the references stand in the event array by ascending event code; the bodies
  // go to the end of the main part.
  void WalkActionTable(VESG8Group& events, VEepSettingGroup& whole);
  // The layout invalidated, the settings accepted and translated, the live values regrouped and
  // named by this module's inputs and outputs.
  void FinishBuild();
  // Forgets the items of the build (the live-values window too); the base teardown frees them.
  void ForgetItems();

  VMostGlobalUserList* Users = nullptr;  // the action lists' user table, set by the build
  std::array<VA4DigInput*, 22> DigitalInputs{};  // the B5 of version 3 uses 22
  std::array<VA4DigOutput*, 8> DigitalOutputs{};

private:
  std::vector<VActionList*> ActionTable;
  std::unique_ptr<KxMonitoringIo> MonitoringIo;
  std::vector<std::pair<std::string, std::function<std::string()>>> ShownLists;
};
