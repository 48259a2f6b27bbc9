#pragma once
#include "model/VEepSetting.h"

#include <cstdint>
#include <memory>

// The children followed by one additive check byte.
class VESGDakCRC : public VEepSettingGroup {
public:
  using VEepSettingGroup::VEepSettingGroup;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// A CRC-16/MODBUS word (low byte first) followed by the children.
class VESGNewCRC2 : public VEepSettingGroup {
public:
  using VEepSettingGroup::VEepSettingGroup;
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;
};

// A group whose start address is also stored in an address word that the device module places
// elsewhere (an address table).
class VESGDakGroup : public VEepSettingGroup {
public:
  explicit VESGDakGroup(std::string name);
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  virtual VESAddrWordLH* GetAddressSetting() { return AddressWord.get(); }
  virtual void SetAddress(int address);
  // Groups of one share kind (the texts of records of one kind) may be one group in the device's
  // memory, several words pointing at it; empty: the group is never shared.
  std::string ShareKind;

private:
  std::unique_ptr<VESAddrWordLH> AddressWord;
};

// A group with a start and an end address word (both placed elsewhere), followed by zero bytes.
class VESG8Group : public VEepSettingGroup {
public:
  VESG8Group(std::string name, int itemCount, int trailingZeros);
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  virtual VESAddrWordLH* GetStartAddressSetting() { return StartAddressWord.get(); }
  virtual VESAddrWordLH* GetEndAddressSetting() { return EndAddressWord.get(); }
  int ItemCount;

private:
  std::unique_ptr<VESAddrWordLH> StartAddressWord;
  std::unique_ptr<VESAddrWordLH> EndAddressWord;
  int TrailingZeros;
};

// CRC-16/MODBUS (start 0xFFFF, reflected polynomial 0xA001, no final inversion).
uint16_t Crc16Modbus(const uint8_t* data, int length);
