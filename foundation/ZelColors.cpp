/*
 * Judges and mixes colours channel by channel.
 */
#include "foundation/ZelColors.h"

#include <initializer_list>

namespace {

int Channel(TColor c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

} // namespace

bool IsDarkColor(TColor Color)
{
  // The weights add up to 1000, so a grey of 127 is dark and one of 128 is not.
  return 292 * Channel(Color, 0) + 594 * Channel(Color, 8) + 114 * Channel(Color, 16) < 128000;
}

TColor BlendColors(TColor From, TColor To, int Steps, int Step)
{
  if (From == clNone || To == clNone) return clNone;
  if (Steps == 0) return From;
  TColor result = 0;
  for (const int shift : {0, 8, 16}) {
    const int from = Channel(From, shift);
    // Multiplying first keeps the fraction: 0 to 255 at step 1 of 2 gives 127.
    const int value = from + Step * (Channel(To, shift) - from) / Steps;
    result |= static_cast<TColor>(value & 0xFF) << shift;
  }
  return result;
}
