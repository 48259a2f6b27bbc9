/*
 * Shows one event's byte as eight check boxes. The constructor builds a check binding for each
 * bit, with its texts and, when given, an XML child, and AttachControls later joins the bindings
 * to widgets.
 */
#include "lists/ui/VOneSendEvent.h"

#include "foundation/HexText.h"
#include "foundation/ZelUtils.h"
#include "model/VConfigByteArray.h"
#include "model/XmlElement.h"
#include "model/ui/VSettingBitBindings.h"

#include <QLabel>

VOneSendEvent::VOneSendEvent(const VOneSendEventParams& params) : VEepSettingGroup(params.groupName), P(params)
{
  // Without a bit byte the Checks entries stay null, which AttachControls allows for.
  if (!P.bits) return;
  for (int i = 0; i < 8; ++i) {
    VSettingBit* bit = P.bits->GetBit(i);
    BitCheckTexts texts;
    texts.hintKey = P.hintKey;
    texts.hintDefault = "HintDefaultFormat";
    texts.hintParam = std::to_string(i + 1);
    texts.composeSection = "SendEvents";
    texts.composeKey = P.nameKey;
    texts.composeDefault = P.defaultName;
    Checks[size_t(i)] = &bit->MakeDependant<VSettingBit2Check>(nullptr, texts);
    if (P.xml) Checks[size_t(i)]->SetXmlNode(P.xml->AddChild("T" + std::to_string(i + 1)));
  }
}

int VOneSendEvent::Measure(VConfigByteArray& image, int position, int source, bool& missing)
{
  // The length is one byte even when the source lacks it; the lack is only flagged through
  // missing.
  if (!image.HasByte(source, position)) image.FlagFault(missing);
  return 1;
}

bool VOneSendEvent::Read(VConfigByteArray& image, int& position, int length)
{
  if (length == 0) DebugNote("jak muzes?");
  return VEepSettingGroup::Read(image, position, length);
}

void VOneSendEvent::AttachControls(const VOneSendEventControls& c)
{
  // The high four bits come first, so code 0x42 shows as 42.
  if (c.code) SetControlText(c.code, std::string{HexDigitChar(P.code >> 4), HexDigitChar(P.code & 15)});
  if (c.name) SetControlText(c.name, TranslateText(P.nameKey, P.defaultName, "SendEvents"));
  for (size_t i = 0; i < 8; ++i)
    if (Checks[i]) Checks[i]->AttachControl(c.checks[i]);
}
