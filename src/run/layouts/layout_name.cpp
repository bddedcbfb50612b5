#include "run/layouts/layout_name.hpp"

#include <iterator>

namespace mvrcg {

namespace {

constexpr std::string_view NAMES[] = {"files", "stream", "stream.gz", "none"};

}  // namespace

std::string_view layoutName(SampleLayout layout) { return NAMES[static_cast<int>(layout)]; }

std::optional<SampleLayout> layoutNamed(std::string_view name) {
  for (std::size_t k = 0; k < std::size(NAMES); ++k)
    if (NAMES[k] == name) return static_cast<SampleLayout>(k);
  return std::nullopt;
}

}  // namespace mvrcg
