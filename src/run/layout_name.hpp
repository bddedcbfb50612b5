#pragma once

#include <optional>
#include <string_view>

namespace mvrcg {

// How a run keeps its samples: one matrix file per sample (the default), or per chain one
// stream of one line per sample, plain or gzip-compressed.
enum class SampleLayout { Files, Stream, StreamGzip };

// "files", "stream", "stream.gz": the names of --layout and of the run record.
std::string_view layoutName(SampleLayout layout);
std::optional<SampleLayout> layoutNamed(std::string_view name);

}  // namespace mvrcg
