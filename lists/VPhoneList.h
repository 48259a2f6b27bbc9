#pragma once
#include "model/VEepSetting.h"
#include "model/VSetting.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

class IXmlElement;
class VPhoneList;

// A view bound to a phone list (the phone-list dialog's list view): it follows the list's passes
// and refills itself when the list takes new entries.
class VPhoneListView : public VSetting {
public:
  using VSetting::VSetting;
  virtual void Refill() = 0;
};

// Base of the layout nodes of phone lists: placed where the list body goes, publishing its
// start in an address word that the device module puts into its pointer table.
class VPhoneXList2Eep : public VEepSetting {
public:
  virtual void SetAddress(int address) = 0;
  virtual VESAddrWordLH* GetAddrWord() = 0;
};

// Base of the phone lists a digital input may carry.
class VPhoneXList : public VSetting {
public:
  using VSetting::VSetting;
  virtual bool IsEmpty() const = 0;
  virtual VPhoneXList2Eep* GetEep() = 0;
};

// One list entry from a typed number: complemented semi-octets without a terminator. A type of
// address 255 would put a 0 byte inside the entry (which ends the list), so that suffix is
// refused like any other bad suffix.
std::string EncodePhoneListEntry(std::string_view text, bool& error);

// A user's phone number or access code as a file gives it. The phone number (UTF-8, as the file
// holds it) is normalised as a typed one (blanks of every kind, dashes and the like dropped, "00" as
// "+"); the code (device code page) loses the blanks around it. What still cannot be coded (a code with blanks inside) is reported as a load problem at
// `where` and gives an empty text: the default, which the report names.
std::string LoadedPhoneText(const std::string& text, const std::string& where);
std::string LoadedCodeText(const std::string& text, const std::string& where);
// The same under the rules of the user tables' editors: a number of a phone list refuses the ",255"
// suffix as its cell does; a code of digits only (its cell refuses any other character) and of at most
// maxLength digits.
std::string LoadedPhoneListText(const std::string& text, const std::string& where);
std::string LoadedDigitCode(const std::string& text, const std::string& where, int maxLength);

// Entries: every non-empty entry followed by a 0, then a closing 0.
class VPhoneList2Eep : public VPhoneXList2Eep {
public:
  explicit VPhoneList2Eep(VPhoneList& list);
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
  void SetAddress(int address) override;
  VESAddrWordLH* GetAddrWord() override { return AddrWord.get(); }

  // A list without entries takes no room and its address word holds 0.
  bool AbsentWhenEmpty = true;

private:
  VPhoneList& List;
  std::unique_ptr<VESAddrWordLH> AddrWord;
};

// The numbers a device of the older layout calls or messages for one digital input.
class VPhoneList : public VPhoneXList {
public:
  VPhoneList(VSetting* parent, std::string captionSection, std::string captionKey, std::string captionDefault,
             int number);
  ~VPhoneList() override;

  // Encodes text into entry index (index == count appends); false when nothing changed, the
  // index lies beyond the end or the text cannot be coded (nothing of it is stored).
  virtual bool SetItem(int index, const std::string& text);
  void DeleteItem(int index);
  bool IsEmpty() const override;
  VPhoneList2Eep* GetEep() override { return Eep.get(); }
  static std::string ItemText(const std::string& entry);
  std::string GetCaption() const;
  void SetXmlNode(IXmlElement* node);
  void AddView(std::unique_ptr<VPhoneListView> view);
  void RemoveView(VPhoneListView* view);
  const std::vector<std::unique_ptr<VPhoneListView>>& GetViews() const { return Views; }
  void TakeAccepted();

  const std::vector<std::string>& Entries() const { return Items; }
  const std::vector<std::string>& AcceptedEntries() const { return AcceptedItems; }
  int Number() const { return Number_; }

  std::string getAsText(const std::string& arg, int option) override;
  bool DoPass(int pass) override;
  void Refresh() override;
  bool DiffersFromAccepted() override { return Items != AcceptedItems; }
  bool Accept() override;
  bool Revert() override;
  bool LoadFromXml() override;
  bool SaveToXml() override;

private:
  friend class VPhoneList2Eep;
  std::vector<std::string> Items;
  std::vector<std::string> AcceptedItems;
  std::vector<std::unique_ptr<VPhoneListView>> Views;
  std::unique_ptr<VPhoneList2Eep> Eep;
  IXmlElement* XmlNode = nullptr;
  std::string CaptionSection, CaptionKey, CaptionDefault;
  int Number_;
};
