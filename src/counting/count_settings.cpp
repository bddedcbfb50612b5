/*
 * Turns the names of shares into values and back through the SHARES table.
 */
#include "counting/count_settings.hpp"

#include "common/name_table.hpp"

namespace mvrcg {

std::optional<Share> shareNamed(const std::string& name) {
  if (const ShareRow* row = rowNamed(SHARES, name)) return row->share;
  // An unknown name leaves this empty, which equals no row's statistic, so the search ends in
  // none.
  const std::optional<Statistic> statistic = statisticNamed(name);
  for (const ShareRow& row : SHARES)
    if (statistic == row.statistic) return row.share;
  return std::nullopt;
}

const char* shareName(Share share) {
  for (const ShareRow& row : SHARES)
    if (row.share == share) return row.name;
  return "";
}

std::string shareNames() { return namesText(SHARES); }

}  // namespace mvrcg
