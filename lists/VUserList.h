#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IXmlElement;
class VGlobalUserList;
class VUserList;

// The members (user indexes) then 0xFF; absent, with its address word unset, while the list is
// empty unless the full image is being laid out.
class VUserList2Eep : public VEepSetting {
public:
  explicit VUserList2Eep(VUserList& list);
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
  VESAddrWordLH* GetAddrWord() { return AddrWord.get(); }
  void SetAddress(int address);

private:
  VUserList& List;
  std::unique_ptr<VESAddrWordLH> AddrWord;
};

// The users of the global table that the device informs when one numbered event happens.
class VUserList : public VSetting {
public:
  VUserList(VSetting* parent, VGlobalUserList* table, std::string captionSection, std::string captionKey,
            std::string captionDefault, int number);
  ~VUserList() override;

  void SetXmlNode(IXmlElement* node);
  VUserList2Eep* GetEep() { return Eep.get(); }
  bool IsEmpty() const { return Members.empty(); }
  bool AddMember(int userIndex);
  void RemoveMember(int position);
  bool AddAcceptedMember(int userIndex);
  // A new user at the end of the global table, unless it is full (false).
  bool AddNewGlobalUser();
  // The user leaves the global table (and with it every list); false when there is no such user.
  bool DeleteGlobalUser(int userIndex);
  // First user whose four texts equal these exactly, or -1.
  int FindUser(const std::string& name, const std::string& phone, const std::string& prefix,
               const std::string& code) const;
  // Name, phone, prefix and code of the member, tab-separated, ended by CR LF.
  std::string CopyLine(int position) const;
  // Lines as CopyLine writes them (in the device's texts; a line ends at CR LF, LF or a lone CR, as
  // SplitTextLines has it): each user whose four texts a line holds joins the list.
  void PasteLines(std::string_view text);
  std::string GetCaption() const;
  void AddView(std::unique_ptr<VSetting> binding);
  void RemoveView(VSetting* binding);
  const std::vector<std::unique_ptr<VSetting>>& GetViews() const { return Views; }

  const std::vector<uint8_t>& GetMembers() const { return Members; }
  const std::vector<uint8_t>& GetAcceptedMembers() const { return AcceptedMembers; }
  VGlobalUserList* Table() const { return Table_; }
  int Number() const { return Number_; }

  // Both member lists as a dialog found them when it opened (its Cancel).
  void PutBackMembers(const std::vector<uint8_t>& members, const std::vector<uint8_t>& accepted);
  // The global table's part: renumbers the accepted members after user `index` was deleted.
  bool DropAcceptedUser(int index);
  void ForgetTable() { Table_ = nullptr; }

  std::string getAsText(const std::string& arg, int option) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Members != AcceptedMembers; }
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  friend class VUserList2Eep;
  void AddRefs();
  void ReleaseRefs();

  std::vector<uint8_t> Members;
  std::vector<uint8_t> AcceptedMembers;
  std::vector<std::unique_ptr<VSetting>> Views;
  std::unique_ptr<VUserList2Eep> Eep;
  VGlobalUserList* Table_;
  std::string CaptionSection, CaptionKey, CaptionDefault;
  int Number_;
  IXmlElement* XmlNode = nullptr;
};

// The event's record in the device's event table: the event number, then the children the device
// module adds (a reserved byte and the list's address word); left out with an absent list.
class VOneEvent : public VEepSettingGroup {
public:
  VOneEvent(uint8_t eventNumber, VUserList* list, std::string name);
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

private:
  uint8_t EventNumber;
  VUserList* List;
};
