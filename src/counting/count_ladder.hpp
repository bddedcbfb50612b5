#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "chain/target_set.hpp"
#include "counting/count_settings.hpp"
#include "counting/level_ratio.hpp"

namespace mvrcg {

// The nested sets of a count, from the bounded set down: ladder[0] is settings.bounds, and each
// next set lies within the one before it, every one connected under the chain's moves
// (boundsProblem). The levels are chosen from a short run on the bounded set: edge bounds from
// its median edge count down to 2 (a count), bidirected bounds from its median down to 0, then
// for undirected_only directed bounds the same way (a share). The same settings give the same
// ladder, so that each of its levels can be run apart.
std::vector<EdgeBounds> countLadder(const CountSettings& settings);

// How level `level` (from 0) of a ladder of `levels` levels is run: its own seed drawn from the
// count's, and the count's relative error split evenly over the levels.
RatioSettings levelSettings(const CountSettings& settings, std::size_t level, std::size_t levels);

}  // namespace mvrcg
