#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VAction;
class VActionList;
class VMostGlobalUserList;
class VZelXmlNode;

// An object bound to an action list (the dialog controllers); the list owns it and passes its
// passes on to it.
class VActionListDependant : public VSetting {
public:
  using VSetting::VSetting;
  // An action of the list is being freed.
  virtual void ActionRemoved(VAction* action) = 0;
};

// Whether the shared user-picker window exists and is shown; the picker window answers it.
class IUserPickerWindowState {
public:
  virtual ~IUserPickerWindowState() = default;
  virtual bool PickerShown() = 0;
};
// Installs the answerer (none: no picker window) and gives back the previous one.
IUserPickerWindowState* SetUserPickerWindowState(IUserPickerWindowState* state);

// The 6-byte reference record in the device's event table: event code, body address, two zeros.
class VActionList2EepRef : public VESAddr {
public:
  explicit VActionList2EepRef(VActionList& list) : List(list) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
  std::string Name;

private:
  VActionList& List;
};

// The body: entry count, flags, then one length-prefixed record per action.
class VActionList2EepBody : public VEepSetting {
public:
  explicit VActionList2EepBody(VActionList& list) : List(list) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
  std::string Name;

private:
  VActionList& List;
};

class VActionListP : public VSetting {
public:
  using VSetting::VSetting;
  virtual bool isEmpty() = 0;
};

// The ordered actions a device performs for one numbered event, and whether it performs them.
// Both action arrays have the same length; an empty slot in the current array is an action deleted
// since the last commit, one in the accepted array an action added since. The list owns every
// action once, whichever array holds it.
class VActionList : public VActionListP {
public:
  static constexpr int MaxActions = 255;
  static constexpr uint8_t FlagEnabled = 1;

  VActionList(VSetting* parent, uint16_t eventCode, VMostGlobalUserList& table, std::string captionKey, int number,
              std::string namePattern);
  ~VActionList() override;

  VActionList2EepRef* GetRef() { return Ref.get(); }
  VActionList2EepBody* GetBody() { return Body.get(); }
  void SetXmlNode(VZelXmlNode* node);
  bool isEmpty() override;
  std::string GetCaption() const;
  int ActionIndex(int n) const;
  void AddDependant(std::unique_ptr<VActionListDependant> dependant);
  std::unique_ptr<VActionListDependant> RemoveDependant(VActionListDependant* dependant);
  void ActionRemoved(VAction* action);

  // Editing, for the dialog: a new action at array index (both arrays grow, the accepted one by an
  // empty slot); removing empties its current slot and frees it when it was never committed.
  VAction* InsertAction(int index, std::unique_ptr<VAction> action);
  void RemoveAction(VAction* action);
  // Puts the shown rows (the non-empty current slots) in a new order: order[k] is the row that ends
  // at row k. Empty slots keep their places and the accepted array its committed order, so a revert
  // brings the old order back.
  void ReorderRows(const std::vector<int>& order);

  uint16_t EventCode() const { return EventCode_; }
  VMostGlobalUserList& Table() const { return Table_; }
  uint8_t Flags = 1;
  uint8_t AcceptedFlags = 1;
  std::string CaptionText;
  const std::vector<VAction*>& Actions() const { return Actions_; }
  const std::vector<VAction*>& AcceptedActions() const { return AcceptedActions_; }
  int ActionCount() const;
  // The body is left out while the list is enabled, flagged nothing else, and holds no action.
  bool HasBody() const;

  bool TakesPartInPass(int pass) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  friend class VActionList2EepRef;
  friend class VActionList2EepBody;
  VAction* Adopt(std::unique_ptr<VAction> action);
  void Free(VAction* action);
  void FreeAll();
  // Frees actions neither array holds any more.
  void FreeUnreferenced();
  void Compact();
  std::unique_ptr<VAction> NewAction(int type);

  uint16_t EventCode_;
  VMostGlobalUserList& Table_;
  std::string CaptionKey;
  int Number;
  std::string NamePattern;
  std::vector<VAction*> Actions_, AcceptedActions_;
  std::vector<std::unique_ptr<VAction>> Owned;
  std::vector<std::unique_ptr<VActionListDependant>> Dependants;
  std::unique_ptr<VActionList2EepRef> Ref;
  std::unique_ptr<VActionList2EepBody> Body;
  VZelXmlNode* XmlNode = nullptr;
};
