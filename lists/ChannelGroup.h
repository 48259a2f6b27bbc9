#pragma once
#include "model/VEepSetting.h"

#include <string>

class VConfigByteArray;
class VESGDakGroup;
class VSettingVarByteArray;

// Shared parts of the channel groups that need no window.
namespace channelrow {
// An absent text counts as empty.
bool TextEmpty(const VSettingVarByteArray* text);
void ClearText(VSettingVarByteArray* text);
// A channel record (number byte, address word): -1 when a byte is missing, 0 when the record is
// not this channel's, 1 when it is.
int RecordState(VConfigByteArray& image, int position, int source, int number);
} // namespace channelrow

// A channel's settings group: left out of the image, with the group its address word points to,
// while the channel is empty; measuring recognises the channel's own record.
class VChannelGroup : public VEepSettingGroup {
public:
  bool Write(VConfigByteArray& image, int& position, bool measureOnly) override;
  int Measure(VConfigByteArray& image, int position, int source, bool& missing) override;
  virtual bool IsEmpty(const VConfigByteArray& image) const = 0;

protected:
  // missingMeasure: what a record cut short by the image's end measures.
  VChannelGroup(std::string name, int number, VESGDakGroup* addressed, int missingMeasure);

private:
  int Number;
  VESGDakGroup* Addressed;
  int MissingMeasure;
};
