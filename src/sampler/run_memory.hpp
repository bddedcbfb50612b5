#pragma once

#include <optional>
#include <string>

#include "run/run_settings.hpp"

namespace mvrcg {

// Refuses a node count whose graphs cannot exist or cannot fit the memory available, before
// anything is allocated: per chain its graphs and working storage, the sample hand-off's ring,
// a sample's matrix text in the per-sample files, and a live graph read back on `resuming`.
std::optional<Problem> nodeCountProblem(const RunSettings& settings, bool resuming);

}  // namespace mvrcg
