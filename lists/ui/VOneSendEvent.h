#pragma once
#include "model/VEepSetting.h"

#include <array>
#include <cstdint>
#include <string>

class IXmlElement;
class QLabel;
class QWidget;
class VSettingBit2Check;
class VSettingBitByte;

struct VOneSendEventParams {
  uint8_t code = 0;
  std::string nameKey, defaultName;  // section "SendEvents"
  std::string hintKey;
  VSettingBitByte* bits = nullptr;  // bit i: report to phone T(i+1)
  IXmlElement* xml = nullptr;       // gets the children "T1" ... "T8"
  std::string groupName;
};

struct VOneSendEventControls {
  QLabel* code = nullptr;
  QLabel* name = nullptr;
  std::array<QWidget*, 8> checks{};
};

// An event the device can report to the phones T1 to T8, one bit per phone.
class VOneSendEvent : public VEepSettingGroup {
public:
  explicit VOneSendEvent(const VOneSendEventParams& params);

  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  void AttachControls(const VOneSendEventControls& controls);
  VSettingBit2Check* Check(int index) const { return Checks[size_t(index)]; }

private:
  VOneSendEventParams P;
  std::array<VSettingBit2Check*, 8> Checks{};
};
