#pragma once

#include <optional>
#include <string_view>

namespace mvrcg {

// How a run keeps its samples: one matrix file per sample (the default), or per chain one
// stream of one line per sample, plain or gzip-compressed; or not at all (only the statistics
// table, which such a run must write).
enum class SampleLayout { Files, Stream, StreamGzip, None };

// "files", "stream", "stream.gz", "none": the names of --layout and of the run record.
std::string_view layoutName(SampleLayout layout);
std::optional<SampleLayout> layoutNamed(std::string_view name);

// Every layout, in the order of --help.
inline constexpr SampleLayout SAMPLE_LAYOUTS[] = {SampleLayout::Files, SampleLayout::Stream,
                                                  SampleLayout::StreamGzip, SampleLayout::None};

}  // namespace mvrcg
