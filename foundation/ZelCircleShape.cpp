/*
 * Scans a circle's bounding rectangle and turns the pixels of one region into horizontal lines.
 * Paint keeps the position and distance in shared fields, the subclass maps the distance to a
 * region, and Plot draws when that region changes. Bounds, Size, Canvas and Target must be set
 * before Paint, and another region needs another Paint.
 */
#include "foundation/ZelCircleShape.h"

#include <algorithm>
#include <stdexcept>

int32_t VZelPaintCircularShapeInfo::Square(int32_t v) const
{
  int32_t r = 0;
  if (__builtin_mul_overflow(v, v, &r)) throw std::overflow_error("VZelPaintCircularShapeInfo: square overflows");
  return r;
}

void VZelPaintCircularShapeInfo::Paint()
{
  // Set before Prepare, so that an override can replace it.
  OuterLimit = Square(Size);
  Prepare();
  CurY = Top;
  DY = Top - Bottom;
  int32_t e = DY * DY + (Left - Right) * (Left - Right);
  do {
    int32_t h = e;
    CurX = Left;
    DX = Left - Right;
    Stop = false;
    BeginLine();
    do {
      Dist = h + 1;
      PlotPixel();
      if (Stop) break;
      // Steps the square without multiplying: from DX -12 to -10 it changes by 4 * -12 + 4 = -44,
      // as 144 becomes 100.
      h += 4 * DX + 4;
      DX += 2;
      ++CurX;
    } while (CurX <= Right);
    EndLine();
    e += 4 * DY + 4;
    DY += 2;
    ++CurY;
  } while (CurY <= Bottom);
}

void VZelPaintCircularShapeRuns::Plot(int32_t region)
{
  if (region == CurRegion) return;
  if (CurRegion == Target) {
    // CurX is already the first pixel past the run, which LineTo leaves out: pixels 3 to 6 are
    // drawn from 3 to 7.
    Canvas->LineTo(CurX, CurY);
    if (DX > 0) Stop = true; // right of the centre no further run of the target can start
  }
  if (region == Target) Canvas->MoveTo(CurX, CurY);
  CurRegion = region;
  if (region == -1) Stop = true;
}

void VZelPaintCircularShapeRuns::EndLine()
{
  if (!Stop && CurRegion == Target) Canvas->LineTo(CurX, CurY);
}

void VZelPaintCircularShapeInfo_Radio::Prepare()
{
  OuterLimit = Square(Size) - 23;
  Ring2Limit = Square(std::min(Size * 6 / 7, Size - 2)) - 15;
  InnerLimit = Square(std::min(Size * 5 / 7, Size - 4)) - 7;
  // At least 4, so a small button keeps its centre pixels, whose Dist is 1 or 3.
  DotLimit = std::max(Square(Size * 3 / 7) - 7, 4);
}

int32_t VZelPaintCircularShapeInfo_Radio::Region() const
{
  if (Dist > OuterLimit) return -1;
  if (Dist > Ring2Limit) return UpperLeft() ? 0 : 4;
  if (Dist > InnerLimit) return UpperLeft() ? 1 : 3;
  if (Dot && Dist < DotLimit) return 5;
  return 2;
}

void VZelPaintCircularShapeInfo_Lamp::Prepare()
{
  OuterLimit = Square(Size) - 23;
  DiscLimit = Square(std::min(Size * 6 / 7, Size - 2)) - 15;
}

int32_t VZelPaintCircularShapeInfo_Lamp::Region() const
{
  if (Dist > OuterLimit) return -1;
  if (Dist > DiscLimit) return 0;
  return 1;
}
