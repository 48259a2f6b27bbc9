#pragma once
#include "model/VEepSetting.h"

#include <array>
#include <string>

class QLabel;
class QLineEdit;
class QWidget;
class VESGDakGroup;
class VSettingBit2Check;
class VSettingByte;
class VSettingVarByteArray;
class VSVBA2TEdit;

struct VOneCounterParams {
  int number = 0;  // 0-based
  VESGDakGroup* addressed = nullptr;
  std::array<VSettingVarByteArray*, 3> texts{};  // text 1 required
  VSettingByte* flagByte = nullptr;
  std::array<VSettingBit2Check*, 8> checks{};
  std::string groupName;
};

struct VOneCounterControls {
  QLabel* number = nullptr;
  std::array<QLineEdit*, 3> texts{};
  std::array<QWidget*, 8> checks{};
};

// One counter; present in the image while its first text is not empty.
class VOneCounter : public VEepSettingGroup {
public:
  explicit VOneCounter(const VOneCounterParams& params);

  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  bool Read(VConfigByteArray& image, int& position, int length) override;

  void AttachControls(const VOneCounterControls& controls);
  bool IsEmpty(const VConfigByteArray& image) const;

private:
  VOneCounterParams P;
  std::array<VSVBA2TEdit*, 3> Edits{};
};
