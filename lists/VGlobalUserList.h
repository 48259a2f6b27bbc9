#pragma once
#include "lists/GlobalUserColumns.h"
#include "lists/UserPlaces.h"
#include "model/VEepSetting.h"
#include "model/VSetting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class IXmlElement;
class VGlobalUserList;
class VUserList;

// Kinds of user text, numbered as the image and the pools number them.
enum TGlobalUserKind : int { guName = 0, guPhone = 1, guPrefix = 2, guCode = 3 };
inline constexpr int GlobalUserKinds = 4;

struct TGlobalUser {
  std::array<std::string, GlobalUserKinds> Text;      // current
  std::array<std::string, GlobalUserKinds> Accepted;  // accepted
  std::array<uint8_t, GlobalUserKinds> Index{};       // pool index per kind
};

// Common part of the five layout nodes: each publishes its body's start in its own address word.
// 0xFFFF or 70000 in the word means the part is absent.
class VGlobalUserPart2Eep : public VEepSetting {
public:
  explicit VGlobalUserPart2Eep(VGlobalUserList& table);
  VESAddrWordLH* GetAddrWord() { return AddrWord.get(); }
  void SetAddress(int address);

protected:
  bool Absent() const;
  // True, the word kept to be named, when the part may not lie where its word points.
  bool OutOfPlace(VConfigByteArray& image, int position);
  VGlobalUserList& Table;
  std::unique_ptr<VESAddrWordLH> AddrWord;
};

// Four pool indexes per user, then 0xFF.
class VGlobalUserList2Eep : public VGlobalUserPart2Eep {
public:
  using VGlobalUserPart2Eep::VGlobalUserPart2Eep;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// One string pool: each distinct text once (length byte and bytes) in index order, then 0xFF.
class VGlobalUserXXX2Eep : public VGlobalUserPart2Eep {
public:
  VGlobalUserXXX2Eep(VGlobalUserList& table, int kind) : VGlobalUserPart2Eep(table), Kind(kind) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  // The pool's bytes of a text and back; the phone pool keeps numbers encoded.
  virtual std::string ToPool(const std::string& text) { return text; }
  virtual std::string FromPool(const std::string& bytes) { return bytes; }
  int Kind;
};

class VGlobalUserNames2Eep : public VGlobalUserXXX2Eep {
public:
  explicit VGlobalUserNames2Eep(VGlobalUserList& table) : VGlobalUserXXX2Eep(table, guName) {}
};
class VGlobalUserPrefixes2Eep : public VGlobalUserXXX2Eep {
public:
  explicit VGlobalUserPrefixes2Eep(VGlobalUserList& table) : VGlobalUserXXX2Eep(table, guPrefix) {}
};
class VGlobalUserCodes2Eep : public VGlobalUserXXX2Eep {
public:
  explicit VGlobalUserCodes2Eep(VGlobalUserList& table) : VGlobalUserXXX2Eep(table, guCode) {}
};
class VGlobalUserPhones2Eep : public VGlobalUserXXX2Eep {
public:
  explicit VGlobalUserPhones2Eep(VGlobalUserList& table) : VGlobalUserXXX2Eep(table, guPhone) {}

protected:
  std::string ToPool(const std::string& text) override;
  std::string FromPool(const std::string& bytes) override;
};

// What a dialog may change of the table, kept so that its Cancel can put it back: the users and
// the member lists of every list that refers to them.
struct TGlobalTableState {
  struct ListMembers {
    VUserList* List;
    std::vector<uint8_t> Members, AcceptedMembers;
  };
  std::vector<TGlobalUser> Users;
  std::vector<ListMembers> Lists;
};

// The user table of the older devices: names, phones, prefixes and codes, each kind stored once
// per distinct text (letter case aside) in a pool of its own.
class VGlobalUserList : public VSetting, public IGlobalUserTable {
public:
  // An index is one byte and 0xFF ends the record area.
  static constexpr int MaxUsers = 254;
  // A length byte of 0xFF ends a pool.
  static constexpr int MaxTextLength = 254;

  explicit VGlobalUserList(VSetting* parent);
  ~VGlobalUserList() override;

  VGlobalUserList2Eep* GetEep() { return Records.get(); }
  VGlobalUserXXX2Eep* GetNamesEep() { return Names.get(); }
  VGlobalUserXXX2Eep* GetPhonesEep() { return Phones.get(); }
  VGlobalUserXXX2Eep* GetPrefixesEep() { return Prefixes.get(); }
  VGlobalUserXXX2Eep* GetCodesEep() { return Codes.get(); }
  void SetXmlNode(IXmlElement* node);

  // Renumbers the pool indexes of one kind: first occurrence order, equal texts (letter case
  // aside, in code page 1250) share an index.
  void Reindex(int kind) override;
  // False, with a message, when the table is full.
  bool AddUser() override;
  // True when some per-event list held the user or renumbered its members.
  bool DeleteUser(int index) override;
  void AddRef(VUserList* list);
  void decRefCount(VUserList* list);
  void AddView(VSetting* binding);
  void RemoveView(VSetting* binding);

  int UserCount() const override { return int(Users.size()); }
  // None outside the table.
  const TGlobalUser* User(int index) const;
  // A user's current text of a kind; empty outside the table.
  std::string UserText(int index, int kind) const override;
  void SetUserText(int index, int kind, const std::string& text) override;
  void TableChanged() override { ChildChanged(this, false); }
  void RequestAccept() override { VSetting::RequestAccept(); }
  void RequestRevert() override { VSetting::RequestRevert(); }
  void RequestCellRevert() override { RequestOwnRevert(); }
  int RefCount(const VUserList* list) const;
  // `also`: lists that may still be empty and gain members (a list holds no reference while empty).
  TGlobalTableState TakeState(const std::vector<VUserList*>& also) const;
  void PutBackState(const TGlobalTableState& state);

  // The code a new user gets, and the code the import gives users who could send SMS commands.
  static constexpr const char* DefaultNewUserCode = "7358";
  std::string NewUserCode = DefaultNewUserCode;

  void Refresh() override;
  bool DiffersFromAccepted() override;
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;
  // The place of the user a list member's id names: by the ids of the last load while its users
  // stand as loaded, by the index afterwards (the per-event lists load after the table).
  std::optional<int> PlaceOfId(int64_t id) const;

private:
  friend class VGlobalUserList2Eep;
  // One user element of the file into u's accepted texts; tooLong tells a text cut to its pool.
  void LoadUser(IXmlElement& e, TGlobalUser& u, bool& tooLong) const;
  friend class VGlobalUserXXX2Eep;
  std::vector<TGlobalUser> Users;
  IXmlElement* XmlNode = nullptr;
  std::unique_ptr<VGlobalUserList2Eep> Records;
  std::unique_ptr<VGlobalUserXXX2Eep> Names, Prefixes, Phones, Codes;
  std::vector<std::pair<VUserList*, int>> Lists;
  std::vector<VSetting*> Views;
  // Where the last load placed the ids of its file; empty once the users changed.
  TUserPlaces LoadedPlaces;
};

// A text cut to what a pool can hold; tooLong tells whether it was cut.
std::string FitPoolText(const std::string& text, bool& tooLong);
