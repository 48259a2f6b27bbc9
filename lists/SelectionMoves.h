#pragma once
#include <vector>

// Moving the selected rows of a list by one place, as the list dialogs do with their Up and Down
// buttons: every run of adjacent selected rows with an unselected row just above (below) it moves up
// (down) by one and that row goes to the other side of the run; runs at the edge stay.

// Whether Up (Down) would move anything: some selected row directly follows (precedes) an
// unselected one.
bool CanMoveSelectedUp(const std::vector<bool>& selected);
bool CanMoveSelectedDown(const std::vector<bool>& selected);

// The new order as old row indices (result[k] is the row that ends at place k); `selected` is
// permuted alongside, so the selection stays with the rows it was on.
std::vector<int> MoveSelectedUp(std::vector<bool>& selected);
std::vector<int> MoveSelectedDown(std::vector<bool>& selected);
