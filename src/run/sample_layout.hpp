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
#include "run/run_record.hpp"
#include "run/sample_stream.hpp"

namespace mvrcg {

// Everything that depends on how a run keeps its samples (settings.layout) is here: the writer
// of a chain's samples, the reader of them, and what resume takes from them. The file names are
// composed in run_files.

// Writes one chain's samples in the run's layout. append() may only gather the sample in
// memory; flush() hands every appended sample to the kernel, and flushedBytes() is then what
// the run record keeps for the chain (the stream's length; 0 for per-sample files), once
// syncFlushed() has put them on stable storage. syncFlushed() may run in another thread while
// the chain's thread appends on, so that a chain never waits for the disk.
class SampleWriter {
 public:
  virtual ~SampleWriter() = default;
  virtual std::optional<Problem> append(std::int64_t index, const GraphView& graph) = 0;
  virtual std::optional<Problem> flush() = 0;
  virtual std::int64_t flushedBytes() const = 0;
  virtual std::optional<Problem> syncFlushed() = 0;
  // Layout none: the matrix text of the last sample flushed, which the record keeps instead.
  virtual SharedText flushedLastSample() const { return {}; }
};

// The writer of chain `chain` from where its record stands: a stream is cut back to the length
// the record counts (and refused when shorter), or started with its header; per-sample files
// need their folder. Whatever cannot be opened is told as a failed write.
Result<std::unique_ptr<SampleWriter>> openSampleWriter(const RunSettings& settings,
                                                       const ChainRecord& chain);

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

 private:
  RunSettings settings_;
  std::uint32_t chainId_;
  std::int64_t count_;
  std::int64_t read_ = 0;
  std::optional<SampleStreamReader> stream_;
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
