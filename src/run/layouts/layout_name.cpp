/*
 * Translates between layouts and their names through the one table LAYOUTS; finding a layout's
 * name indexes that table directly, which the assertion below keeps valid.
 */
#include "run/layouts/layout_name.hpp"

#include "common/name_table.hpp"

namespace mvrcg {

static_assert(indexedBy(LAYOUTS, &LayoutRow::layout), "LAYOUTS is indexed by SampleLayout");

std::string_view layoutName(SampleLayout layout) {
  return LAYOUTS[static_cast<std::size_t>(layout)].name;
}

std::optional<SampleLayout> layoutNamed(std::string_view name) {
  if (const LayoutRow* row = rowNamed(LAYOUTS, name)) return row->layout;
  return std::nullopt;
}

std::string layoutNames() { return namesText(LAYOUTS); }

}  // namespace mvrcg
