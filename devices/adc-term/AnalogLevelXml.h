#pragma once
#include "devices/adc-term/AnalogDescriptors.h"

class VSettingByte;
class VSettingWord;
class VZelXmlNode;

// A level or hysteresis of a three-state analog input as its element: the value in the input's
// unit, as the level edit shows it, so the file reads like the page. A text that does not read
// keeps the value and is reported.

// A byte level maps the whole byte onto the scale's ends, the hysteresis too.
void LevelElement(VSettingByte& level, VZelXmlNode* node, const TAnalogScale& scale);
// A word level maps rawLow..rawHigh onto the scale's ends; a hysteresis is a width, from 0.
void LevelElement(VSettingWord& level, VZelXmlNode* node, const TAnalogScale& scale, bool hysteresis, int rawLow,
                  int rawHigh);
