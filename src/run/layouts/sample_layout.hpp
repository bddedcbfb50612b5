#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/text_file.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_record.hpp"

namespace mvrcg {

// What the run does with a chain's samples in whatever layout it keeps them (each layout's own
// part is its type, layout_type.hpp): open their writer, read them back, take resume's last
// graph from them, and check the statistics table against the record.

// The writer of chain `chain` from where its record stands: a stream is cut back to the length
// the record counts (and refused when shorter), or started with its header; per-sample files
// need their folder. Whatever cannot be opened is told as a failed write.
SampleWriterOpened openSampleWriter(const RunSettings& settings, const ChainRecord& chain);

// Reads the first `count` samples of chain `chainId` in the run's layout, one at a time, with
// bounded memory: the per-sample files in index order, or the chain's stream. A missing file,
// or a stream that ends before `count` samples, is an error naming the file.
class ChainSampleReader {
 public:
  ChainSampleReader(const RunSettings& settings, std::uint32_t chainId, std::int64_t count);
  ChainSampleReader(ChainSampleReader&&) noexcept;
  ~ChainSampleReader();

  // Sample 0, 1, ... up to count - 1, then EndOfSamples.
  SampleRead next();
  // The same without the graphs, which a stream then does not build; lastGraph() is the graph
  // of the last sample read so (the empty graph before the first).
  SampleCountsRead nextCounts();
  GraphMatrix lastGraph() const;

 private:
  RunSettings settings_;
  std::uint32_t chainId_;
  std::int64_t count_;
  std::int64_t read_ = 0;
  std::optional<SampleStreamReader> stream_;
  GraphMatrix lastFile_{0};  // the last per-sample file read

  // The next sample of the stream by `nextOf`; a stream that ends before `count` samples is an
  // error.
  template <typename Read>
  Read readFromStream(Read (SampleStreamReader::*nextOf)());
};

// The live graph of a chain as its record has it: its last counted sample, or the empty graph
// before the first. A stream's first streamBytes bytes, the length that the record counts,
// must hold exactly the counted samples; what follows them is not read.
Result<GraphMatrix> lastCountedSample(const RunSettings& settings, const ChainRecord& chain);

// Why the first statisticsBytes bytes of the chain's statistics table (with --statistics) do
// not hold exactly `header` and a row per counted sample, or none.
std::optional<Problem> countedRowsProblem(const RunSettings& settings, const ChainRecord& chain,
                                          std::string_view header);

}  // namespace mvrcg
