#pragma once

#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "graph/edge_counts.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/text_file.hpp"
#include "run/append_file.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/run_record.hpp"
#include "run/statistics_columns.hpp"

namespace mvrcg {

// Appends the row of sample `index` of chain `chainId`, whose graph has `counts` (or is
// `graph`).
void appendStatisticsRow(std::string& text, std::uint32_t chainId, std::int64_t index,
                         std::int64_t transitions, const EdgeCounts& counts);
void appendStatisticsRow(std::string& text, std::uint32_t chainId, std::int64_t index,
                         std::int64_t transitions, const GraphView& graph);

// Everything a chain writes as it goes: its samples in the run's layout and, when asked for,
// its statistics table. Both are flushed and synced together, so that the record's counts hold
// for both. The chain's thread appends and flushes; syncFlushed() may run in another thread.
class ChainOutput {
 public:
  static Result<ChainOutput> open(const RunSettings& settings, const ChainRecord& chain);

  // Sample `index`, after `transitions` proposals; `sameAsLast` when it is the graph of the
  // sample appended before, which is then written again without reading `graph`.
  std::optional<Problem> append(std::int64_t index, std::int64_t transitions,
                                const GraphView& graph, bool sameAsLast);
  // Hands everything appended to the kernel and sets the lengths that the record keeps.
  std::optional<Problem> flush(ChainProgress& progress);
  // Puts everything flushed before the call on stable storage.
  std::optional<Problem> syncFlushed();

 private:
  ChainOutput(std::uint32_t id, std::unique_ptr<SampleWriter> samples,
              std::optional<AppendFile> statistics);

  std::uint32_t id_;
  std::unique_ptr<SampleWriter> samples_;
  std::optional<AppendFile> statistics_;
  EdgeCounts lastCounts_;  // of the last sample appended
  bool appendedAny_ = false;
};

struct SampleStatistics {
  EdgeStatistics values;
};

// The statistics of a chain's first `count` samples one at a time: from its graphs in the run's
// layout, or, for a run that keeps none (layout none), from the rows of its statistics table,
// checked strictly: the header, nine whole numbers a row, the chain's id, the sample indices in
// order. An error names the file (and the line) and ends the reading.
class ChainStatisticsReader {
 public:
  ChainStatisticsReader(const RunSettings& settings, std::uint32_t chainId, std::int64_t count);

  // The next sample's statistics, or why they cannot be read.
  Result<SampleStatistics> next();
  // The graph of the last sample read, where the run keeps graphs (the empty graph before the
  // first); none for a run that keeps only its statistics table.
  std::optional<GraphMatrix> lastGraph() const;

 private:
  std::uint32_t chainId_;
  std::int64_t count_;
  std::optional<ChainSampleReader> graphs_;
  std::string tablePath_;
  std::ifstream table_;
  std::int64_t line_ = 0;
  std::int64_t read_ = 0;
};

}  // namespace mvrcg
