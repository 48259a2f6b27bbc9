#pragma once
#include "lists/VMostGlobalUserList.h"

#include <memory>
#include <string>

class VKX6UserList;

// The subset's place in the layout: no bytes of its own, only the address word (placed by the
// device module in its address table) pointing at the subset's record inside the user table.
class VKX6UserList2Eep : public VEepSetting {
public:
  explicit VKX6UserList2Eep(VKX6UserList& subset);
  ~VKX6UserList2Eep() override;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  VESAddrWordLH* GetAddrWord() { return AddrWord.get(); }

private:
  VKX6UserList& Subset;
  std::unique_ptr<VESAddrWordLH> AddrWord;
};

// A named subset of the device-wide user table, such as the users who get STATUS copies or who
// may configure the device.
class VKX6UserList : public VSetting, public IMostGlobalSubsetOwner {
public:
  VKX6UserList(VSetting* parent, VMostGlobalUserList& table, std::string languageKey, std::string caption);
  ~VKX6UserList() override;

  VKX6UserList2Eep* GetEep() { return Eep.get(); }
  void SetXmlNode(VZelXmlNode* node);
  std::string GetCaption() const;
  VMostGlobalUserList& Table() const { return Table_; }
  int SubsetIndex() const { return SubsetIndex_; }

  // Writing the layout warns about members without an access code (they could not configure the
  // device by SMS).
  bool WarnEmptyCodes = false;

  bool DiffersFromAccepted() override;
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

  void SetSubsetIndex(int index) override { SubsetIndex_ = index; }
  const VESAddr* ImageWord() const override { return Eep ? Eep->GetAddrWord() : nullptr; }
  void SubsetChanged() override { ChildChanged(this, false); }
  bool CommitsOwnSubset() const override { return false; }

private:
  friend class VKX6UserList2Eep;
  void WarnOfEmptyCodes(bool measureOnly);
  void MarkReadFromImage();

  VMostGlobalUserList& Table_;
  int SubsetIndex_;
  std::unique_ptr<VKX6UserList2Eep> Eep;
  VZelXmlNode* XmlNode = nullptr;
  std::string LanguageKey;
  std::string CaptionText;
};
