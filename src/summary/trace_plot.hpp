#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "summary/sample_set.hpp"

namespace mvrcg {

// What the title line of the picture tells about the run.
struct TraceTitle {
  std::int32_t nVars = 0;
  std::int32_t transitionsBetweenSamples = 0;
  std::size_t chains = 0;
  std::optional<std::uint32_t> seed;
  SampleSelection selection;  // the samples are numbered as the run numbered them
};

// "n = 5, 100 transitions between samples, 4 chains, seed 42", the seed only where it is known,
// and the warm-up and thinning where they drop samples.
std::string traceTitleText(const TraceTitle& title);

// A self-contained SVG picture under a title line: on the left the value of `statistic` in
// every kept sample, by its sample number, one line per chain in its own colour with a legend;
// on the right, sharing its vertical axis, the histogram of all chains' values, with each
// chain's own histogram outlined in its colour when there are several, and its share axis
// ticked at round values. Chains with more samples than the plot has room for are drawn by the
// lowest and highest value of each run of samples that falls on one spot, so that no excursion
// disappears. Takes at least one chain, each of at least one sample, all of whole values.
std::string traceSvg(const std::vector<ChainStatistics>& chains, Statistic statistic,
                     const TraceTitle& title);

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most `parts` parts.
double roundStep(double span, int parts);

}  // namespace mvrcg
