#pragma once
#include "analog/AinPoolTables.h"
#include "model/VSetting.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class VSettingByte;
class VOneAnaInput7;

// One zone boundary of an analog input. Only Level, Hyst and the delay codes reach the image and the
// file; the edit mark and pending values belong to the analog-input dialog's unconfirmed edit.
struct TAinLevel {
  uint8_t EditMark = 0;
  uint16_t PendingLevel = 0;
  uint16_t Level = 0;
  uint16_t PendingHyst = 0;
  uint16_t Hyst = 0;
  uint16_t DelayUp = 0;    // time code of the transition to the upper zone
  uint16_t DelayDown = 0;  // time code of the transition to the lower zone

  bool operator==(const TAinLevel& o) const
  {
    return Level == o.Level && Hyst == o.Hyst && DelayUp == o.DelayUp && DelayDown == o.DelayDown;
  }
};

// The zone boundaries of one input: 8 bytes each (Level, Hyst, DelayUp, DelayDown, low byte first);
// their number is the input's level-count byte.
class VAinLevels : public VAinPoolTableOf<TAinLevel> {
public:
  VAinLevels(int index, VSettingByte& levelCount)
      : VAinPoolTableOf(index, AinNotPlaced + 1), LevelCount(levelCount)
  {
  }
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  void Read(VConfigByteArray& image, int& position) override;

  VSettingByte& LevelCount;

protected:
  bool CountFits() const override;
  int Size() const override { return 8 * int(Items.size()); }
  void WriteBytes(VConfigByteArray& image, int position) const override;
};

// The zone names of one input, lowest zone first: level count + 1 names of a length byte and bytes.
class VAinStates : public VAinPoolTableOf<std::string> {
public:
  VAinStates(int index, VSettingByte& levelCount)
      : VAinPoolTableOf(index, AinNotPlaced + 2), LevelCount(levelCount)
  {
  }
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  void Read(VConfigByteArray& image, int& position) override;

  VSettingByte& LevelCount;

protected:
  bool CountFits() const override;
  int Size() const override;
  void WriteBytes(VConfigByteArray& image, int position) const override;
};

class VMostGlobalAinExtract;

class VMostGlobalAinExtract2Eep : public ainpool::VPoolBlock2Eep {
public:
  explicit VMostGlobalAinExtract2Eep(VMostGlobalAinExtract& pool)
      : VPoolBlock2Eep(ainpool::EarlyCheck::FirstTable), Pool(pool)
  {
  }

  bool Read(VConfigByteArray& image, int& position, int length) override;

protected:
  std::vector<ainpool::TableList> Lists() const override;

private:
  VMostGlobalAinExtract& Pool;
};

// The device-wide pool of the analog inputs' tables: levels, names and linear points of every input,
// laid out as one block in which equal tables are written once. Input i owns entry i of each list.
class VMostGlobalAinExtract : public VSetting {
public:
  explicit VMostGlobalAinExtract(VSetting* parent = nullptr);
  ~VMostGlobalAinExtract() override;

  VEepSetting* GetEepSetting() { return Eep.get(); }
  VAinLevels& NewLevels(VSettingByte& levelCount);
  VAinStates& NewStates(VSettingByte& levelCount);
  VAinLinear& NewLinear();

  bool ApplyConstraint() override;
  bool AcceptAndShow() override { return false; }
  bool LoadFromXml() override;
  bool SaveToXml() override;

  const std::vector<std::unique_ptr<VAinLevels>>& LevelsList() const { return Levels; }
  const std::vector<std::unique_ptr<VAinStates>>& StatesList() const { return States; }
  const std::vector<std::unique_ptr<VAinLinear>>& LinearList() const { return Linear; }
  const std::vector<VOneAnaInput7*>& Inputs() const { return Inputs_; }

private:
  friend class VOneAnaInput7;
  void Register(VOneAnaInput7* input) { Inputs_.push_back(input); }
  void Unregister(VOneAnaInput7* input);

  std::vector<std::unique_ptr<VAinLevels>> Levels;
  std::vector<std::unique_ptr<VAinStates>> States;
  std::vector<std::unique_ptr<VAinLinear>> Linear;
  std::vector<VOneAnaInput7*> Inputs_;
  std::unique_ptr<VMostGlobalAinExtract2Eep> Eep;
};
