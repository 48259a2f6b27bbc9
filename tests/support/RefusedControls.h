#pragma once

#include "model/ui/ControlBinding.h"

#include <vector>

class QWidget;

// The controls of the edits their settings refused under `root`, in the order of the settings tree.
inline std::vector<QWidget*> RefusedControls(VSetting& root)
{
  std::vector<QWidget*> controls;
  for (const TRefusedEdit& e : RefusedEdits(root)) controls.push_back(e.control);
  return controls;
}
