#pragma once
// Table edits of the analog dialogs, kept apart from the windows so that they can be tested alone.
#include "analog/AinPool.h"

#include <cstdint>
#include <string>
#include <vector>

// Most boundaries the input dialog lets the user create (at most four zones).
inline constexpr int AinDialogMaxBoundaries = 3;
// Linear points of an input table, as the dialog allows them.
inline constexpr int AinDialogMaxPoints = 20;
inline constexpr int AinDialogMinPoints = 2;

// Where boundary i may lie, as signed user values: above Lower and below Upper.
struct TAinBoundaryBounds {
  int Lower;
  int Upper;
};
TAinBoundaryBounds AinBoundaryBounds(const std::vector<TAinLevel>& levels, int i);

// A boundary level and hysteresis after correction; the flags say which one had to give way.
struct TAinBoundaryFix {
  int Level;
  int Hyst;
  bool LevelFixed = false;
  bool HystFixed = false;
};
TAinBoundaryFix AinFixBoundary(const TAinBoundaryBounds& bounds, int level, int hyst);

// Makes every boundary's pending values its stored ones, then puts the corrected level and
// hysteresis of boundary i into its pending values and marks it 1 (corrected) or 2 (as typed).
TAinBoundaryFix AinSetPendingBoundary(std::vector<TAinLevel>& levels, int i, int level, int hyst);
// Takes a pending edit of the boundary into its stored values; false when none was pending.
bool AinCommitBoundary(TAinLevel& level);

// Appends a boundary above the highest one and an empty name for the new highest zone.
void AinAddBoundary(std::vector<TAinLevel>& levels, std::vector<std::string>& names);
// Removes the highest boundary and zone name; the last name left is emptied. False with no boundary.
bool AinRemoveBoundary(std::vector<TAinLevel>& levels, std::vector<std::string>& names);

// Keeps the shown user values when the decimals change between the value formats; differences of
// more than two decimals leave the values alone.
void AinRescaleFixed(std::vector<TAinLinearPoint>& points, uint8_t newFormat, uint8_t oldFormat);

// Duplicates a point in place next to the focused one (-1: none); an empty table gets the single
// point at the top of the converter range. Gives the new point's index.
int AinAddPoint(std::vector<TAinLinearPoint>& points, int focused);
// Removes the focused point (an end point stands for its inner neighbour); false with 2 points or
// fewer. Gives the removed index through removed.
bool AinRemovePoint(std::vector<TAinLinearPoint>& points, int focused, int* removed = nullptr);
// The output table only ever grows to two points: the new one is the top of both ranges.
void AoutAddPoint(std::vector<TAinLinearPoint>& points);

// Whether the user may edit an input's linear table for its kind on its board.
bool AinLinearEditable(int kind, bool expansion);
// Whether a cell of the input's linear table (rows points) opens an editor: the counts of inner
// points and every user value; the end counts are the converter range and stay.
bool AinLinearCellEditable(int row, int column, int rows);

// Decimals and units text that a new kind brings; -1 decimals or no units keep the current ones.
struct TAinKindFormat {
  int Decimals = -1;
  bool SetUnits = false;
  std::string Units;
};
TAinKindFormat AinKindFormat(int kind, bool expansion);

// A boundary row of the zone list: "level ± hysteresis" as user values (the pending ones while an
// edit is pending) and the units; a logic input's boundary is fixed in the device.
std::string AinBoundaryText(const TAinLevel& level, int kind, uint8_t valueFormat, const std::string& units,
                            char decimalSeparator);

class VOneAnaInput7;
// After the user changed an input's kind: the kind's default tables, zones, decimals and units.
// The decimals change without rescaling: the tables are new.
void AinResetForKind(VOneAnaInput7& input);
// An edit of the pool's tables: the image must be written again and the tree learns of it.
void AinMarkPoolChanged(VOneAnaInput7& input);
