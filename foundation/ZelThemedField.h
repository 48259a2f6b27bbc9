#pragma once
#include "foundation/ZelColors.h"

#include <vector>

// The drawing state of a check field.
struct VZelFieldState {
  bool pushed = false, checked = false, hot = false, inactive = false;
};

// One pixel of a themed field: the colour of its own parts, already weighted, and the weight the
// background underneath keeps (0 ... 1).
struct VZelThemedPixel {
  int x, y;
  double r, g, b;
  double background;
};

// The themed look of a check box and of a radio button of side S, pixel by pixel, relative to the
// field's top-left corner. Pixels left out are not drawn.
std::vector<VZelThemedPixel> ThemedCheckPixels(int S, VZelFieldState state);
std::vector<VZelThemedPixel> ThemedRadioPixels(int S, VZelFieldState state);

// A pixel laid over a background colour.
TColor ComposeThemedPixel(const VZelThemedPixel& p, TColor background);
