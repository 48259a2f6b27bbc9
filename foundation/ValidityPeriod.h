#pragma once
#include <cstdint>

// The relative validity period of SMS (TP-VP): 5-minute steps up to 12 hours, then 30-minute steps up to
// a day, then days up to 30 days, then weeks up to 63.
// The smallest code whose period is at least `seconds`; below 5 minutes 0, above 63 weeks 255.
uint8_t ValidityPeriodCode(int64_t seconds);
// The period of a code in seconds.
int32_t ValidityPeriodSeconds(uint8_t code);
