#pragma once
#include <array>
#include <vector>

enum VZelCheckControlType { iacctCheck, iacctSelect, iacctReadOnly };
enum VZelCheckControlStyle {
  iaccsStyle1,
  iaccsBitmap,
  iaccsStyle2,
  iaccsStyle1Small,
  iaccsStyle3,
  iaccsStyleWin,
  iaccsStyleLamp,
  iaccsStyleButton
};
enum VZelCheckControlTextHAlign { iaccthaLeft, iaccthaRight, iaccthaCenter };
enum VZelCheckControlTextVAlign { iacctvaTop, iacctvaBottom, iacctvaCenter };
enum VZelCheckControlText3DStyle { izcct3dsSimple, izcct3dsUp, izcct3dsDown };

struct VZelPoint {
  int x = 0, y = 0;
  bool operator==(const VZelPoint&) const = default;
};

// What the check control's geometry depends on; the line extents are measured in its font.
struct VZelCheckLayout {
  VZelCheckControlStyle Style = iaccsStyleWin;
  VZelCheckControlTextHAlign TextAlign = iaccthaLeft;
  VZelCheckControlTextHAlign FieldHAlign = iaccthaLeft;
  VZelCheckControlTextVAlign FieldVAlign = iacctvaTop;
  bool AutoSize = true;
  int Width = 80, Height = 20;
  int Gap = 5;
  int TextAngle = 0; // tenths of a degree, counter-clockwise
  VZelPoint Field{13, 13};
  std::vector<VZelPoint> Lines; // width and height of each text line

  // The three styles drawn like the system's controls get a pixel of extra room.
  bool WinLike() const { return Style == iaccsStyleWin || Style == iaccsStyleLamp || Style == iaccsStyleButton; }

  VZelPoint TextBlockSize() const;
  VZelPoint CheckFieldPos() const;
  VZelPoint TextOrigin() const;
  VZelPoint LineOffset(int i) const;
  VZelPoint PreferredSize() const;
  // Corners of the visible text block for the window region; empty without lines.
  std::vector<VZelPoint> TextRegion() const;
  // Corners of the dotted focus frame.
  std::array<VZelPoint, 4> FocusFrame() const;
};

// Brings a text angle into -1799 ... 1800.
int NormalizeTextAngle(int angle);
// Rounds to the nearest integer, halves to the even neighbour.
int RoundEven(double v);

// The classic sunken check box of side (W, H): five bevel polygons and the six-point mark.
struct VZelWinCheckBox {
  int tx, ty, tt;
  std::array<std::vector<VZelPoint>, 5> Bevel; // shadow, dark shadow, face, light, highlight
  std::vector<VZelPoint> Mark;
};
VZelWinCheckBox WinCheckBoxShape(int W, int H);
