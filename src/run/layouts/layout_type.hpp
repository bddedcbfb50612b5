#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "common/memory_budget.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/text_file.hpp"
#include "run/chain_record.hpp"
#include "run/json_writer.hpp"
#include "run/record_field.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

// Writes one chain's samples in the run's layout. append() may only gather the sample in
// memory; flush() hands every appended sample to the kernel, and flushedBytes() is then what
// the run record keeps for the chain (the stream's length; 0 for per-sample files), once
// syncFlushed() has put them on stable storage. syncFlushed() may run in another thread while
// the chain's thread appends on, so that a chain never waits for the disk.
class SampleWriter {
 public:
  virtual ~SampleWriter() = default;
  virtual std::optional<Problem> append(std::int64_t index, const GraphView& graph) = 0;
  // Sample `index`, the same graph as the sample appended before it (no proposal was accepted
  // in between): written again from what that one left, without reading a graph.
  virtual std::optional<Problem> appendSameAsLast(std::int64_t index) = 0;
  virtual std::optional<Problem> flush() = 0;
  virtual std::int64_t flushedBytes() const = 0;
  virtual std::optional<Problem> syncFlushed() = 0;
  // Layout none: the last sample flushed, which the record keeps instead.
  virtual LastSample flushedLastSample() const { return {}; }
};

using SampleWriterOpened = Result<std::unique_ptr<SampleWriter>>;

// One way of keeping a run's samples, with everything about it that the rest of the run asks:
// the run's code asks its layout's type (layoutType) and never tells the layouts apart itself.
// Each type is defined in a file of its own (files_layout.cpp, stream_layout.cpp,
// none_layout.cpp); a new layout is a new such file, its name and a row of layoutType().
struct LayoutType {
  // False for a layout that keeps no graphs, only the statistics table, which its runs need.
  bool keepsGraphs;
  // The end of each chain's stream of samples (".samples.txt"), null for a layout without one.
  const char* streamSuffix;
  // What the record says the layout keeps of each chain, in the message of a record too large.
  const char* recordKeeps;
  // The bytes that a chain's writer holds beyond the chain's graphs, for the memory check.
  ByteCount (*writerBytes)(std::int32_t nodes);
  // The bytes that the record keeps of each chain for the layout, beyond its counts and names.
  std::size_t (*recordBytes)(std::int32_t nodes);
  // The writer of chain `chain` from where its record stands; see openSampleWriter. Opened once
  // per chain, so that the samples go to the writer's own type without asking the layout again.
  SampleWriterOpened (*openWriter)(const RunSettings& settings, const ChainRecord& chain);
  // The live graph of a chain as its record has it; see lastCountedSample.
  Result<GraphMatrix> (*lastCounted)(const RunSettings& settings, const ChainRecord& chain);
  // The first file that a chain of a run in the layout has once it holds a sample.
  std::string (*firstFile)(const RunSettings& settings, std::uint32_t chainId);
  // The layout's own members of a chain's entry in the run record, written, and read back
  // into the chain's progress (every other layout's members refused).
  void (*writeRecordMembers)(JsonWriter& json, const RunSettings& settings,
                             const ChainRecord& chain);
  void (*readRecordMembers)(const RecordField& chain, ChainProgress& progress);
};

// The costs of a layout that holds or keeps nothing of its own.
inline ByteCount noWriterBytes(std::int32_t) { return 0; }
inline std::size_t noRecordBytes(std::int32_t) { return 0; }

// The type of each layout, in the file of its own; layoutType() finds them by SampleLayout.
extern const LayoutType FILES_LAYOUT;
extern const LayoutType STREAM_LAYOUT;
extern const LayoutType STREAM_GZIP_LAYOUT;
extern const LayoutType NONE_LAYOUT;

const LayoutType& layoutType(SampleLayout layout);

// For the layouts' own files: why the file at `path` is shorter than `counted` bytes, the length
// the run record counts of it; and the error of a file whose counted bytes hold `held` of
// `what` (samples, rows) instead of the `counted` ones.
std::optional<Problem> shorterThanCounted(const std::string& path, std::int64_t counted);
Problem notTheCounted(const std::string& path, std::int64_t bytes, const std::string& held,
                      std::int64_t counted, const char* what);

}  // namespace mvrcg
