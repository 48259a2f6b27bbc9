#pragma once
#include <cstdint>

// A colour as an RGB value, red in the low byte; system colours are turned into RGB by the
// user-interface layer before they reach these routines.
using TColor = uint32_t;
inline constexpr TColor clNone = 0x1FFFFFFF;

bool IsDarkColor(TColor Color);
// The colour Step of Steps on the way from From to To (each channel truncated toward zero);
// clNone when either end is clNone, From when Steps is 0.
TColor BlendColors(TColor From, TColor To, int Steps, int Step);

// The constant pi.
constexpr double GetPi() { return 3.1415926535897932385; }
