#pragma once
// The fake frames' logs of every module of the newer layout, for a rig that holds them all.
#include "B5Rig.h"
#include "B5v3Rig.h"
#include "devices/a-series/A4Rig.h"
#include "devices/a-series/KX6Rig.h"

#include <memory>

namespace kxtest {

struct NewerFrameLogs {
  std::shared_ptr<FakeFrame::Log> aSeries = std::make_shared<FakeFrame::Log>();
  std::shared_ptr<FakeFrameKX6::Log> kx6 = std::make_shared<FakeFrameKX6::Log>();
  std::shared_ptr<FakeFrameKXA9::Log> b5 = std::make_shared<FakeFrameKXA9::Log>();
  std::shared_ptr<FakeFrameKXA9v3::Log> b5v3 = std::make_shared<FakeFrameKXA9v3::Log>();
};

} // namespace kxtest
