/*
 * Declares a counter row as a channel group fed by two plain bundles of pointers: one with the
 * settings, given once at construction, and one with the widgets, given on each AttachControls
 * call.
 */
#pragma once
#include "lists/ui/ChannelRow.h"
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
class VOneCounter : public VChannelGroup {
public:
  explicit VOneCounter(const VOneCounterParams& params);

  bool Read(VConfigByteArray& image, int& position, int length) override;

  void AttachControls(const VOneCounterControls& controls);
  bool IsEmpty(const VConfigByteArray& image) const override;

private:
  VOneCounterParams P;
  // Slot i belongs to texts[i] and stays null when that text is absent, which AttachControls tests
  // before use.
  std::array<VSVBA2TEdit*, 3> Edits{};
};
