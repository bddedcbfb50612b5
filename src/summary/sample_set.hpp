#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "graph/sample_reader.hpp"
#include "run/run_arguments.hpp"
#include "run/run_record.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {

// Which samples of each chain count: the first `warmup` are dropped, then every `thin`-th is
// kept, starting with the first after the warm-up.
struct SampleSelection {
  std::int64_t warmup = 0;
  std::int64_t thin = 1;
  // Whether the warm-up was found from the samples rather than given.
  bool warmupFound = false;

  // How many of a chain's first `samples` samples are kept.
  std::int64_t keptOf(std::int64_t samples) const;
  // The sample number of the k-th kept sample.
  std::int64_t sampleNumber(std::int64_t kept) const { return warmup + kept * thin; }
  bool dropsSamples() const { return warmup > 0 || thin > 1; }
};

// Everything the summary reads: graphs on settings.nVars nodes, from the chains `chainIds` of
// the run with these settings, in its layout (settings.layout), each of `samplesPerChain`
// samples as far as the run claims. The claim sizes nothing: the samples are read one at a
// time, and a chain that ends early is an error.
struct SampleSet {
  RunSettings settings;
  std::vector<std::uint32_t> chainIds;
  std::int64_t samplesPerChain = 0;
  std::optional<std::uint32_t> seed;  // the run's seed, where it is known
  // A run planned to a precision (--target-ess): the warm-up and spacing of its last check.
  std::optional<SampleSelection> planned;
  std::optional<std::uint32_t> targetEss;
};

// The samples that a sampler run with these settings wrote: chains firstChainId and on.
SampleSet sampleSetOfRun(const RunSettings& settings);

// When the first file that the run arguments `settings` name is missing: a hint for the user,
// naming what lies beside it instead: the same chain's samples in another layout (and the
// --layout that reads them), or else a run record of the same savePath (and --record). None
// when the file is there or nothing is found.
std::optional<std::string> runFoundBeside(const RunSettings& settings);

// The files of every chain that a run record names, up to the number of samples that all of
// them have completed (a stopped run's chains may have come unequally far), found beside the
// record as it was read at `recordPath`.
SampleSet sampleSetOfRecord(const RunRecord& record, const std::string& recordPath);

// "warm-up 100, every 2nd sample" ("warm-up 100 by MSER-5, ..." for a warm-up found), either
// part only where it drops samples; empty for none.
std::string selectionText(const SampleSelection& selection);

// One chain's statistics: for each statistic, its value in every kept sample, in sample order;
// and the chain's last kept sample itself, for the report page's drawing.
struct ChainStatistics {
  std::int32_t chainId = 0;
  std::array<std::vector<double>, STATISTIC_COUNT> series;
  GraphMatrix lastGraph{0};
};

// The working copies of one statistic's values that the diagnostics may hold at once (pooled,
// ranked, autocovariances and their transforms), counted generously.
inline constexpr std::uint64_t DIAGNOSTIC_COPIES = 20;

// What the summary holds per kept sample of one chain: its value of every statistic, with room
// for the series to grow by doubling, and the diagnostics' working copies of one of them.
inline constexpr std::uint64_t BYTES_PER_KEPT_SAMPLE =
    2 * sizeof(GraphStatistics) + DIAGNOSTIC_COPIES * sizeof(double);

// Why `chains` chains of `kept` kept samples each cannot be summarised within `available`
// bytes, or nothing when they can: memoryProblem's message with what to do about it.
std::optional<Problem> keptSamplesMemoryProblem(std::size_t chains, std::int64_t kept,
                                                std::optional<std::uint64_t> available);

// Reads every chain (as graphs on the set's nVars nodes), chain by chain, one sample at a time
// through the run layer's reader of its layout (ChainSampleReader), up to its last kept sample:
// the dropped samples before it are read and checked too, as a stream must be read through
// anyway. The first kept sample of the first chain is read before anything is checked, so that
// a run that is not there is named at once; then the claimed count is checked against the
// memory available (keptSamplesMemoryProblem); then the rest is read. The first sample that cannot
// be read, or is not a graph on nVars nodes, ends the reading with its error; so does a selection
// that keeps no sample.
Result<std::vector<ChainStatistics>> readChains(const SampleSet& set,
                                                const SampleSelection& selection,
                                                std::optional<std::uint64_t> available);

}  // namespace mvrcg
