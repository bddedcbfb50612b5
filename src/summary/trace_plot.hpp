#pragma once

#include <string>
#include <vector>

#include "summary/sample_set.hpp"

namespace mvrcg {

// A self-contained SVG picture: on the left the number of adjacencies of every sample, one
// line per chain in its own colour with a legend; on the right, sharing its vertical axis, the
// histogram of the adjacencies of all chains' samples, with each chain's own histogram outlined
// in its colour when there are several. Chains with more samples than the plot has room for
// are drawn by the lowest and highest value of each run of samples that falls on one spot, so
// that no excursion disappears. Takes at least one chain, each of at least one sample.
std::string traceSvg(const std::vector<ChainStatistics>& chains);

}  // namespace mvrcg
