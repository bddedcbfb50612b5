#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace mvrcg {

// How a run keeps its samples: one matrix file per sample (the default), or per chain one
// stream of one line per sample, plain or gzip-compressed; or not at all (only the statistics
// table, which such a run must write).
enum class SampleLayout { Files, Stream, StreamGzip, None };

struct LayoutRow {
  SampleLayout layout;
  std::string_view name;  // as --layout and the run record name it
};

// Indexed by SampleLayout, in the order of --help.
inline constexpr LayoutRow LAYOUTS[] = {
    {SampleLayout::Files, "files"},
    {SampleLayout::Stream, "stream"},
    {SampleLayout::StreamGzip, "stream.gz"},
    {SampleLayout::None, "none"},
};

std::string_view layoutName(SampleLayout layout);
std::optional<SampleLayout> layoutNamed(std::string_view name);
// The names to offer in a message: "files, stream, stream.gz or none".
std::string layoutNames();

}  // namespace mvrcg
