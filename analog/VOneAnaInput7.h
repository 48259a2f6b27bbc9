#pragma once
#include "analog/AinPool.h"
#include "model/VEepSetting.h"

#include <string>
#include <vector>

class IAnaInputDialog;
class VESFixedByte;
class VESGDakGroup;
class VSettingBitByte;
class VSettingByte;
class VSVBA_PelString;
class VZelXmlNode;

// What a device module hands to one analog input; it creates and registers each piece itself.
struct TAnaInput7Parts {
  bool OnExpansion = false;
  // Words removed from the start of the name (none: no such constraint).
  const std::vector<std::string>* ReservedNames = nullptr;
  VMostGlobalAinExtract& Pool;
  int Number;  // the device's input number, 0-based
  int Index;   // the input's entry in each pool list
  VSVBA_PelString& NameSetting;
  VSVBA_PelString& PrefixSetting;
  VSVBA_PelString& PostfixSetting;
  VAinLevels& Levels;
  VAinStates& States;
  VAinLinear& Linear;
  VSettingByte& LevelCount;
  VSettingByte& Kind;
  int FixedKind = -1;  // below 0: the user chooses the kind
  VSettingByte& Filter;
  VSettingByte& ValueFormat;  // bits 0-2 decimals, 3 remember, 5 send state, 6 send value
  VSettingBitByte& ValueFormatBits;
  VZelXmlNode* XmlNode = nullptr;  // the input's element; none: no XML
  std::string LayoutName;
  VESFixedByte& NumberByte;
  VESGDakGroup& StringsGroup;
};

// One analog input of the newer devices: its 13-byte record in the image (number, strings-group
// address, the three table addresses, level count, kind, filter, value format), found by number when
// read, its three tables in the pool and their XML, and the rules its kind imposes on them.
class VOneAnaInput7 : public VEepSettingGroup {
public:
  static constexpr int RecordSize = 13;
  static constexpr uint8_t vfRemember = 0x08, vfSendState = 0x20, vfSendValue = 0x40;

  explicit VOneAnaInput7(const TAnaInput7Parts& parts);
  ~VOneAnaInput7() override;

  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  void SetCaption(const std::string& caption) { Caption = caption; }
  const std::string& GetCaption() const { return Caption; }
  // Below 0 lets the user choose; the kind becomes the value, or 255 for a negative one.
  void SetFixedKind(int fixedKind);
  // Flag 1 sets the name, 2 the first zone name, 4 the second (each only where the name exists).
  void OverrideTexts(int flags, const std::string& name, const std::string& zone0, const std::string& zone1);

  // The KTY sensor the base-board linear table matches (0 KTY 81-210, 1 KTY 81-121, 2 KTY 81-151),
  // -1 for none; always 0 on the expansion board.
  int GetKtyVariant() const;
  // The kind combo's items: base board "ComboAinKind_0".."_6" (voltage, current, three KTY sensors,
  // Ni 5000, logic), expansion board "ComboAinKind3_0".."_4" (voltage, current, KTY, Pt100, Pt1000).
  // The item that shows kind (item 0 and a notice for a kind without item).
  int ShowKindItem(int kind) const;
  // The kind an item stands for; on the base board the KTY items also choose the variant. False for
  // an item outside the list (kind untouched). forceChange: the kind stays, the item changed only the
  // variant or nothing.
  bool TakeKindItem(int item, uint8_t& kind, bool& forceChange);
  // Whether the item does not stand for the kind (nor, for a KTY item, for the table's variant).
  bool KindItemDiffers(int kind, int item) const;
  // Brings the tables, kind and decimals into line with the kind.
  void ApplyKindConstraints();
  // During a load's first reading: notes the linear table the source holds. The kind rules then
  // tell the load when the table they leave differs from it.
  void NoteTableGiven() const;
  bool LoadTablesFromXml();
  bool SaveTablesToXml();

  // Decimal separator of the readers' texts in the XML.
  static char XmlDecimalSeparator();

  VMostGlobalAinExtract* Pool;
  int FixedKind;
  const int Number;
  const int Index;
  VSVBA_PelString& NameSetting;
  VSVBA_PelString& PrefixSetting;
  VSVBA_PelString& PostfixSetting;
  VAinLevels& Levels;
  VAinStates& States;
  VAinLinear& Linear;
  VSettingByte& LevelCount;
  VSettingByte& Kind;
  VSettingByte& Filter;
  VSettingByte& ValueFormat;
  VSettingBitByte& ValueFormatBits;
  VESFixedByte& NumberByte;
  VESGDakGroup& StringsGroup;
  int KtyVariant = 0;
  // The kind byte as the last interpretation found it, before a fixed kind replaced it; -1 for none.
  int KindAsRead = -1;
  // A device, an image or a file gave the decimal places: the kind checks keep them rather than the
  // kind's own until the kind changes (DecimalsKind: the kind they were given for, -1 for the kind of
  // the first check).
  bool DecimalsGiven = false;
  int DecimalsKind = -1;
  // A file's document gave a sensor's standard table of the other board (it holds no image bytes to
  // compare): the kind rules tell its replacement as for an .eep.
  mutable bool OtherBoardTableGiven = false;
  VZelXmlNode* XmlNode;
  VZelXmlNode* TypeAndLinNode = nullptr;
  VZelXmlNode* StatesEventsNode = nullptr;
  std::string Caption;
  std::string CaptionKey = "Caption";
  bool Enabled = true;
  const bool OnExpansion;
  bool KindByJumpers = true;
  // The details window showing the input, told of a new name and of the input's end.
  IAnaInputDialog* Dialog = nullptr;

private:
  friend class VMostGlobalAinExtract;
  void PoolGone() { Pool = nullptr; }
  void SetTableAddresses(int address);
  // The kind an item stands for, -1 outside the list.
  int KindOfItem(int item) const;
  void ApplyKindRules();
  void CheckOwnLinearEntry() const;
};

// Rows of the analog-input dialog's zone list: a head row, then from the highest zone down a zone
// row and a boundary row alternately, and a foot row.
int ZoneListRowCount(int names);
// 2 head, 3 foot, 0 zone, 1 boundary.
int ZoneListRowKind(int row, int rowCount);
int ZoneListStateIndex(int row, int rowCount);
int ZoneListLevelIndex(int row, int rowCount);

// The standard linear table of a sensor kind: 2 KTY (by variant on the base board, the KTY 81-210
// rising on the expansion board), 3 Ni 5000 on the base board, 5 Pt100, 6 Pt1000; empty otherwise.
std::vector<TAinLinearPoint> AinStandardTable(int kind, bool expansion, int ktyVariant);
