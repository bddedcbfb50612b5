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

// Whether the layout keeps one stream per chain.
constexpr bool isStream(SampleLayout layout) {
  return layout == SampleLayout::Stream || layout == SampleLayout::StreamGzip;
}

}  // namespace mvrcg
