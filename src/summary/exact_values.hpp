#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "chain/target_set.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {

// What the chain's samples estimate, known exactly on few nodes: the uniform distribution over
// the essential graphs on n nodes, each counted once. It is held as their number and the sum of
// each statistic over them; the statistics are whole numbers, so the sums are exact.
struct ExactValues {
  std::uint64_t essentialGraphs = 0;
  std::array<std::uint64_t, STATISTIC_COUNT> totals{};

  bool operator==(const ExactValues&) const = default;
};

// A rational number in lowest terms.
struct Fraction {
  std::uint64_t numerator = 0;
  std::uint64_t denominator = 1;

  bool operator==(const Fraction&) const = default;
  double value() const { return static_cast<double>(numerator) / static_cast<double>(denominator); }
};

// The uniform mean of one statistic: its total over the number of essential graphs.
Fraction exactMean(const ExactValues& values, Statistic statistic);

// "p/q", or "p" for a whole number.
std::string fractionText(Fraction fraction);

// The largest node count with exact values.
inline constexpr std::int32_t MAX_EXACT_NODES = enumeration::MAX_ENUMERATED_NODES;

// The values from the brute-force enumeration of all MVR chain graphs on n nodes (0 to
// MAX_EXACT_NODES), on `threads` threads, over the essential graphs within `bounds` (all of
// them without a bound).
ExactValues enumeratedValues(std::int32_t n, unsigned threads, const EdgeBounds& bounds = {});

// The values for a summary of graphs on n nodes within `bounds`: enumerated at once for up to
// five nodes (hundredths of a second); for six taken from a table without a bound, and else
// enumerated on every core (seconds); none for more nodes.
std::optional<ExactValues> exactValues(std::int32_t n, const EdgeBounds& bounds = {});

}  // namespace mvrcg
