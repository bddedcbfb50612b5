/*
 * Tests whether draws are near-independent at their present spacing and, if not, widens it.
 */
#include "diagnostics/spacing.hpp"

#include <algorithm>
#include <cmath>

namespace mvrcg {

bool nearIndependent(double iat, double draws) {
  constexpr double WINDOW_FACTOR = 2.0 * (2.0 * 2.0 + 1.0);
  const double error = draws > 0.0 ? iat * std::sqrt(WINDOW_FACTOR / draws) : 0.0;
  return iat <= NEAR_INDEPENDENT_IAT + 2.0 * error;
}

double suggestedSpacing(double iat, double spacing, double draws) {
  if (nearIndependent(iat, draws)) return std::max(1.0, std::ceil(spacing));
  // The return above leaves a positive iat over 1.2, so the logarithm below is finite and
  // negative; iat 3 at spacing 10 gives 0.5, then 58.
  const double lagOne = (iat - 1.0) / (iat + 1.0);
  return std::max(1.0, std::ceil(spacing * SPACED_LOG_CORRELATION / std::log(lagOne)));
}

}  // namespace mvrcg
