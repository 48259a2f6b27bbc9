#pragma once
#include <cstdint>
#include <vector>

enum VZelLineOrientation { vzloVertical, vzloHorizontal, vzloFree, vzloLTRB, vzloLBRT };
enum VZelLineEndingKind { vzlekNone, vzlekEmpty, vzlekFull, vzlekAntenna };
enum VZelLineArrowKind { vzlakArrow, vzlakCircle };

// What a schematic line shows, independent of any painting device.
struct VZelLineProps {
  VZelLineOrientation Orientation = vzloVertical;
  int32_t OrientationAngle = 0; // tenths of a degree, kept within -3599..3599
  VZelLineEndingKind EndingLeftTopKind = vzlekNone;
  VZelLineEndingKind EndingRightBottomKind = vzlekNone;
  int32_t NegationPos = 0;
  int32_t NegationLength = 10;
  int32_t NegationWidth2 = 7;
  int32_t ArrowPos = 0;
  VZelLineArrowKind ArrowKind = vzlakArrow;
  bool DoLine = true;
};

// The stored form of an angle: modulo 3600 with its sign.
inline int32_t NormaliseLineAngle(int32_t tenths) { return tenths % 3600; }

// One drawing step. Segments use the pen's width; the other shapes the thin canvas pen. Ellipses
// span the rectangle (x1, y1)-(x2, y2) with the far edge excluded, as a bounding box; polylines
// join their points in order.
struct LinePrimitive {
  enum Kind { Segment, Stroke, HollowEllipse, FilledEllipse, Triangle };
  Kind kind;
  std::vector<int> pts; // x, y pairs: two points for segments, strokes and ellipses, three for triangles
};

// The primitives of a line control of width w and height h, in drawing order.
std::vector<LinePrimitive> BuildLinePrimitives(const VZelLineProps& props, int w, int h);
