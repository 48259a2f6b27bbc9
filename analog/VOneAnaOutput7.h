#pragma once
#include "analog/AoutPool.h"
#include "model/VEepSetting.h"

#include <string>
#include <vector>

class VESFixedByte;
class VESGDakGroup;
class VSettingBitByte;
class VSettingByte;
class VSVBA_PelString;
class IAnaOutputDialog;
class VZelXmlNode;

// What a device module hands to one analog output; it creates and registers each piece itself.
struct TAnaOutput7Parts {
  const std::vector<std::string>* ReservedNames = nullptr;
  VMostGlobalAoutExtract& Pool;
  int Number;
  VSVBA_PelString& NameSetting;
  VAoutStates& States;
  VAoutLinear& Linear;
  VSettingByte& StateCount;
  VSettingByte& Kind;  // 0 voltage 0-5 V, 1 insulated digital output
  VSettingByte& ValueFormat;  // bits 0-2 decimals, 5 send state, 6 send value
  VSettingBitByte& ValueFormatBits;
  VZelXmlNode* XmlNode = nullptr;
  std::string LayoutName;
  VESFixedByte& NumberByte;
  VESGDakGroup& StringsGroup;
};

// One analog output of the A4 devices: its 10-byte record (number, strings-group address, the two
// table addresses, state count, kind, value format), found by number when read, and its two tables
// in the pool with their XML and kind rules.
class VOneAnaOutput7 : public VEepSettingGroup {
public:
  static constexpr int RecordSize = 10;
  static constexpr uint8_t vfSendState = 0x20, vfSendValue = 0x40;

  explicit VOneAnaOutput7(const TAnaOutput7Parts& parts);
  ~VOneAnaOutput7() override;

  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  int GetKind() const;
  void ApplyKindConstraints();
  bool LoadTablesFromXml();
  bool SaveTablesToXml();

  VMostGlobalAoutExtract* Pool;
  const int Number;
  VSVBA_PelString& NameSetting;
  VAoutStates& States;
  VAoutLinear& Linear;
  VSettingByte& StateCount;
  VSettingByte& Kind;
  VSettingByte& ValueFormat;
  VSettingBitByte& ValueFormatBits;
  VESFixedByte& NumberByte;
  VESGDakGroup& StringsGroup;
  VZelXmlNode* XmlNode;
  VZelXmlNode* TypeAndLinNode = nullptr;
  VZelXmlNode* StatesEventsNode = nullptr;
  // The details window showing the output, told of a new name and of the output's end.
  IAnaOutputDialog* Dialog = nullptr;
  // Decimal places a read or a file gave: kept in place of the kind's own until the kind changes
  // (DecimalsKind: the kind they were given for, -1 for the kind of the next pass).
  bool DecimalsGiven = false;
  int DecimalsKind = -1;

private:
  friend class VMostGlobalAoutExtract;
  void PoolGone() { Pool = nullptr; }
};

// Rows of the analog-output dialog's state list: a head row, the states from the last to the first,
// a foot row. Kinds: 1 head, 2 foot, 0 state.
int OutStateListRowCount(int states);
int OutStateListRowKind(int row, int rowCount);
int OutStateListStateIndex(int row, int rowCount);
