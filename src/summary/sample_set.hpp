#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "run/run_arguments.hpp"
#include "run/run_record.hpp"
#include "graph/sample_reader.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {

// The sample files of one chain, in sample order.
struct ChainFiles {
  std::int32_t chainId = 0;
  std::vector<std::string> samplePaths;
};

// Everything the summary reads: graphs on nVars nodes, from chains of equally many samples.
// However a run's output is named, it comes to the summary as this list.
struct SampleSet {
  std::int32_t nVars = 0;
  std::vector<ChainFiles> chains;
};

// The files that a sampler run with these settings wrote: chains firstChainId and on.
SampleSet sampleSetOfRun(const RunSettings& settings);

// The files of every chain that a run record names, up to the number of samples that all of
// them have completed (a stopped run's chains may have come unequally far), found beside the
// record as it was read at `recordPath`.
SampleSet sampleSetOfRecord(const RunRecord& record, const std::string& recordPath);

// One chain's statistics: for each statistic, its value in every sample, in sample order.
struct ChainStatistics {
  std::int32_t chainId = 0;
  std::array<std::vector<double>, STATISTIC_COUNT> series;
};

// Reads every sample file of every chain, in order, as graphs on set.nVars nodes, which must be
// nodeCount (the statistics count the graphs' cells by it). The first
// file that cannot be read or is not a graph on nVars nodes ends the reading with its error.
std::variant<std::vector<ChainStatistics>, ReadError> readChains(const SampleSet& set);

}  // namespace mvrcg
