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
// ticked at round values. A chain with more samples than the trace panel has pixel columns is
// drawn per column as a band (class "trace-band") from the lowest to the highest of the samples
// that fall on it, under a line through their mean (class "trace-mean"), so that neither an
// excursion nor the level disappears; a shorter one as a line through every sample (class
// "trace-line"). Takes at least one chain, each of at least one sample, all of whole values.
std::string traceSvg(const std::vector<ChainStatistics>& chains, Statistic statistic,
                     const TraceTitle& title);

// The Monte Carlo standard error of the mean of every chain's first `count` kept samples.
struct RunningError {
  std::size_t count;
  double mcse;
};

// How the estimate of one statistic settles as samples come in: after the first k + 1 kept
// samples of every chain, the mean of all of them (all[k]) and of each chain's own
// (chains[c][k]); and the standard error of all[count - 1] at about 40 counts spaced
// geometrically up to all samples, where it is defined and finite (diagnose of those samples).
struct RunningMean {
  std::vector<double> all;
  std::vector<std::vector<double>> chains;
  std::vector<RunningError> errors;
};

// Takes at least one chain, all of one length of at least one sample.
RunningMean runningMean(const std::vector<ChainStatistics>& chains, Statistic statistic);

// A self-contained SVG picture under the same title line as traceSvg's: the running mean of
// all chains by sample number with a band of two standard errors either side, each chain's own
// running mean in its colour when there are several, and `exact`, where known, as a dashed line.
// The vertical range fits what the curves reach after the first twentieth of the samples;
// the early climb beyond it is drawn at the panel's edge.
std::string runningMeanSvg(const std::vector<ChainStatistics>& chains, Statistic statistic,
                           const TraceTitle& title, std::optional<double> exact);

// A step of 1, 2 or 5 times a power of ten that cuts `span` into at most `parts` parts.
double roundStep(double span, int parts);

}  // namespace mvrcg
