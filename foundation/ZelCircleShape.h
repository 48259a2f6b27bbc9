#pragma once
#include <cstdint>

// Where the circle painters draw: a pen position and lines from it that leave out their end point.
class VZelLineCanvas {
public:
  virtual ~VZelLineCanvas() = default;
  virtual void MoveTo(int x, int y) = 0;
  virtual void LineTo(int x, int y) = 0;
};

// Walks the pixels of a bounding rectangle row by row with their squared distance from its centre
// (in doubled coordinates, so a centre on a half pixel stays integral) and hands each to PlotPixel.
class VZelPaintCircularShapeInfo {
public:
  virtual ~VZelPaintCircularShapeInfo() = default;

  int32_t Left = 0, Top = 0, Right = 0, Bottom = 0; // inclusive
  int32_t Size = 0;
  int32_t OuterLimit = 0;
  int32_t CurX = 0, CurY = 0, DX = 0, DY = 0, Dist = 0;
  bool Stop = false;

  void Paint();

protected:
  // Overflow is a programming fault (std::overflow_error).
  virtual int32_t Square(int32_t v) const;
  virtual void Prepare() {}
  virtual void BeginLine() {}
  virtual void EndLine() {}
  virtual void PlotPixel() = 0;
};

// Shared run logic of the painters: the pixels of region Target become MoveTo/LineTo runs.
class VZelPaintCircularShapeRuns : public VZelPaintCircularShapeInfo {
public:
  VZelLineCanvas* Canvas = nullptr;
  int32_t Target = 0;

protected:
  int32_t CurRegion = -1;
  void BeginLine() override { CurRegion = -1; }
  void EndLine() override;
  void Plot(int32_t region);
  // Upper-left half; pixels on the diagonal belong to the lower-right one.
  bool UpperLeft() const { return -DX > DY; }
};

// Classic radio button: 0 outer ring upper-left, 1 inner ring upper-left, 2 face, 3 inner ring
// lower-right, 4 outer ring lower-right, 5 dot (only with Dot); -1 outside.
class VZelPaintCircularShapeInfo_Radio : public VZelPaintCircularShapeRuns {
public:
  bool Dot = false;
  int32_t Ring2Limit = 0, InnerLimit = 0, DotLimit = 0;

  int32_t Region() const;

protected:
  void Prepare() override;
  void PlotPixel() override { Plot(Region()); }
};

// Lamp: 0 ring, 1 disc; -1 outside.
class VZelPaintCircularShapeInfo_Lamp : public VZelPaintCircularShapeRuns {
public:
  int32_t DiscLimit = 0;

  int32_t Region() const;

protected:
  void Prepare() override;
  void PlotPixel() override { Plot(Region()); }
};
