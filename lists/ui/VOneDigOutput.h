#pragma once
#include "lists/ui/ChannelRow.h"
#include "model/VEepSetting.h"

#include <QPointer>

#include <array>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QSlider;
class QWidget;
class VESGDakGroup;
class VSetting;
class VSettingBit2Check;
class VSettingByte;
class VSettingByte2TComboIndex;
class VSettingByte2TrackBar;
class VSettingVarByteArray;
class VSVBA2TEdit;

// What a device module gives a digital output; absent parts stay null.
struct VOneDigOutputParams {
  int number = 0;  // 0-based
  const std::vector<std::string>* reservedWords = nullptr;  // removed from the start of word 1
  VESGDakGroup* addressed = nullptr;
  // Word 1 is the name, word 2 the value word; words 2 to 4 are kept from being prefixes of one another.
  std::array<VSettingVarByteArray*, 4> words{};
  VSettingByte* flagByte = nullptr;
  std::array<VSettingBit2Check*, 8> checks{};
  std::array<VSettingByte2TrackBar*, 4> trackBars{};
  std::string groupName;
  // A VSettingWord2LogTime, a VSettingByte2Tenths or none.
  VSetting* pulse = nullptr;
  VSettingByte2TComboIndex* mode = nullptr;
};

struct VOneDigOutputControls {
  QLabel* number = nullptr;
  std::array<QLineEdit*, 4> words{};
  std::array<QWidget*, 8> checks{};
  std::array<QSlider*, 4> trackBars{};
  QLineEdit* pulse = nullptr;
  QComboBox* mode = nullptr;
};

// One digital output; its record and addressed group are left out while it is empty.
class VOneDigOutput : public VChannelGroup {
public:
  // What an output word may hold: the device matches them in commands.
  static constexpr const char* WordCharacters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_";

  explicit VOneDigOutput(const VOneDigOutputParams& params);

  bool Read(VConfigByteArray& image, int& position, int length) override;

  void AttachControls(const VOneDigOutputControls& controls);
  void AttachPulseEdits(QLineEdit* minutes, QLineEdit* seconds);
  bool IsEmpty(const VConfigByteArray& image) const override;

  std::string Caption;

private:
  VOneDigOutputParams P;
  std::array<VSVBA2TEdit*, 4> Edits{};
};
