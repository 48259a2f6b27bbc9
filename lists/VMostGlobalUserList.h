#pragma once
#include "model/VEepSetting.h"
#include "lists/UserPlaces.h"
#include "model/VSetting.h"

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class VZelXmlNode;
class VMostGlobalUserList;

// One user of the device-wide user table, with the accepted copy of every field.
struct TMostGlobalUser {
  static constexpr int GroupCount = 5;
  using TRights = std::array<std::vector<uint8_t>, GroupCount>;

  int32_t ImageAddress = 0;  // where the record was last written or read; subsets refer to it
  bool Deleted = false;      // the user goes at the next accept
  bool AcceptedDeleted = false;
  // False until the first accept: a revert drops such a user instead of keeping an empty one.
  bool EverAccepted = false;
  std::string Phone, Prefix, Code, Name;  // ANSI texts
  std::string AcceptedPhone, AcceptedPrefix, AcceptedCode, AcceptedName;
  // A number typed that cannot be coded: its cell shows it red, Write names it, Phone holds the
  // number in force; it goes when a number is taken or the table reverts.
  std::string RefusedPhone;
  int32_t RightsAddress = 0;
  TRights Rights, AcceptedRights;  // one byte per right: bit 0 read, bit 1 change
  uint8_t CallPulse = 255;         // 0-based digital output a call pulses, 255 none
  uint8_t AcceptedCallPulse = 255;
  bool CodeChecked = false;  // scratch flag of the code editor
};

// Whoever owns a subset record of the table: a named user subset or an action with users.
class IMostGlobalSubsetOwner {
public:
  virtual ~IMostGlobalSubsetOwner() = default;
  // The record moved while the table compacted its subsets; -1 once the table is gone.
  virtual void SetSubsetIndex(int index) = 0;
  // The member list changed under the owner (a user was deleted).
  virtual void SubsetChanged() = 0;
  // Actions commit and revert their own subsets; the table does it for every other owner.
  virtual bool CommitsOwnSubset() const = 0;
  // The address word that gives the record's place in the image, where the owner has one of its own.
  virtual const VESAddr* ImageWord() const { return nullptr; }
};

// A list of users that the device treats alike, as indexes into the table's user array.
struct TMostGlobalSubset {
  // Marks a member whose image address matched no user record while reading.
  static constexpr int32_t Unresolved = -1;

  int32_t ImageAddress = VESAddr::NotSet;
  IMostGlobalSubsetOwner* Owner = nullptr;  // none for records only read from the image
  std::vector<int32_t> AcceptedMembers, Members, SavedMembers;
  int32_t MergeTarget = 0;  // used only while writing
};

// What a dialog may change of the table, kept so that its Cancel can put it back: the users with
// their accepted copies and each subset's member lists, by the owner that held the record.
struct TMostGlobalTableState {
  struct SubsetLists {
    IMostGlobalSubsetOwner* Owner;
    std::vector<int32_t> AcceptedMembers, Members, SavedMembers;
  };
  std::vector<TMostGlobalUser> Users;
  std::vector<SubsetLists> Subsets;
};

// The table's place in the byte layout: user records, shared rights blocks and the merged subset
// records, as one block headed by its length.
class VMostGlobalUserList2Eep : public VEepSetting {
public:
  explicit VMostGlobalUserList2Eep(VMostGlobalUserList& table) : Table(table) {}
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

private:
  VMostGlobalUserList& Table;
};

// The user table of the newer memory layout. Subsets (named ones and those of actions) keep their
// member lists here, so that identical lists are stored once.
class VMostGlobalUserList : public VSetting {
public:
  // Limits of the byte format: a count byte per subset, 16-bit words for the user count, the
  // table length and every address.
  static constexpr int MaxSubsetMembers = 255;
  static constexpr int MaxWord = 0xFFFF;
  static constexpr int MaxCodeLength = 20;
  static constexpr int MaxTextLength = 254;

  VMostGlobalUserList(uint8_t variant, VSetting* parent);
  ~VMostGlobalUserList() override;

  uint8_t Variant() const { return Variant_; }
  // Rights group sizes fixed by the variant; any variant above 4 has those of 4.
  int GroupSize(int group) const { return GroupSize(Variant_, group); }
  static int GroupSize(uint8_t variant, int group);
  bool HasRights() const;
  bool CodeFirst() const { return Variant_ == 1 || Variant_ == 2 || Variant_ == 4; }
  bool HasCallPulse() const { return HasCallPulse(Variant_); }
  static bool HasCallPulse(uint8_t variant) { return variant == 3 || variant == 4; }

  VMostGlobalUserList2Eep* GetEep() { return Eep.get(); }
  void SetXmlNode(VZelXmlNode* node);
  VZelXmlNode* GetXmlNode() const { return XmlNode; }

  std::vector<TMostGlobalUser>& Users() { return Users_; }
  const std::vector<TMostGlobalUser>& Users() const { return Users_; }
  std::vector<TMostGlobalSubset>& Subsets() { return Subsets_; }
  const std::vector<TMostGlobalSubset>& Subsets() const { return Subsets_; }
  // The record of an index an owner holds; none for an index out of range.
  TMostGlobalSubset* Subset(int index);

  int RegisterSubset(IMostGlobalSubsetOwner* owner);
  void UnregisterSubset(int index, IMostGlobalSubsetOwner* owner);
  void TakeSubsetFromImage(int index);
  // Whether a subset record the image holds (read with the table) begins at address.
  bool HoldsRecordAt(int address) const;

  // The tree bindings that show the table; the table owns them and passes its passes on to them.
  void AddBinding(std::unique_ptr<VSetting> binding);
  std::unique_ptr<VSetting> RemoveBinding(VSetting* binding);

  bool DeleteUser(int index);
  void NotifySubsetOwner(int index);
  void InitRights(int index);

  bool SubsetDiffers(int index);
  bool AcceptSubset(int index);
  bool RevertSubset(int index);
  void SaveSubset(int index);
  void RestoreSubset(int index);
  TMostGlobalTableState TakeState() const;
  // Users and member lists as they were; a record whose owner changed since keeps its lists.
  void PutBackState(const TMostGlobalTableState& state);
  // Members are read by the ids the table's load gave its users (LoadFromXml runs first).
  bool LoadSubsetFromXml(VZelXmlNode* node, int index);
  bool SaveSubsetToXml(VZelXmlNode* node, int index);

  // A code no accepted user has, starting from the configured first code.
  std::string NewUserCode() const;
  // "prozvoneni": decimal or "$" hexadecimal; an unreadable text counts as none (255). False for a
  // number outside 0..255.
  static bool PulseFromXml(const std::string& text, int& value);
  static std::string PulseOutputToText(uint8_t value);
  // Throws std::out_of_range for a number outside 1..256: the editor offers only its list items.
  static uint8_t TextToPulseOutput(const std::string& text);

  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override;
  bool RevertAndShow() override;
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

  // Drops ownerless records and renumbers the owners of the others.
  void CompactSubsets();

private:
  friend class VMostGlobalUserList2Eep;
  // One user element of the file; false (told in a box) for a call pulse outside 0 to 255.
  bool LoadUser(VZelXmlNode& e, int ordinal, TMostGlobalUser& u) const;
  // The place of the user a member's id names: by the ids of the last load while its users stand as
  // loaded, by the index afterwards.
  std::optional<int> PlaceOfId(int64_t id) const;
  // Removes user index from every member list of every subset (current, saved and accepted).
  void ForgetUserInSubsets(int index);

  uint8_t Variant_;
  std::vector<std::unique_ptr<VSetting>> Bindings;
  VZelXmlNode* XmlNode = nullptr;
  std::vector<TMostGlobalUser> Users_;
  std::vector<TMostGlobalSubset> Subsets_;
  std::unique_ptr<VMostGlobalUserList2Eep> Eep;
  // Where the last load placed the ids of its file; empty once the users changed.
  TUserPlaces LoadedPlaces;
};

// A rights group's XML text ("FF,03,00"), read into group by position. Unreadable: an entry is no
// number from 0 to 255 (group may hold the entries before it); Cut: the group had no room for the last
// ones.
enum class TRightsRead { Whole, Cut, Unreadable };
TRightsRead ReadRightsText(const std::string& text, std::vector<uint8_t>& group);
std::string RightsText(const std::vector<uint8_t>& group);

// The code after Code: "1" appended below 20 characters, else counted up like a decimal number
// (any non-digit counts as 9).
std::string NextUserCode(const std::string& code);
// The first code offered to a new user: "FirstUserCode" of "Options\Project" (the machine's value,
// the user's winning), "9573" when unset or not 1 to 20 digits.
std::string FirstUserCode();
