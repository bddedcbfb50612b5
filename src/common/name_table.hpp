#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace mvrcg {

// A name table is an array of rows, each with the value it names and its `name` as texts and
// files spell it; these read any such table, so that a kind's names live in its table alone.

// The row of this name, or none.
template <typename Row, std::size_t N>
constexpr const Row* rowNamed(const Row (&rows)[N], std::string_view name) {
  for (const Row& row : rows)
    if (name == row.name) return &row;
  return nullptr;
}

// The names to offer in a message, each between `quote`s: "local or mixed", "'a', 'b' or 'c'".
template <typename Row, std::size_t N>
std::string namesText(const Row (&rows)[N], std::string_view quote = "") {
  std::string names;
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0) names += k + 1 == N ? " or " : ", ";
    names += std::string(quote) + std::string(rows[k].name) + std::string(quote);
  }
  return names;
}

// The names joined by '|', as a usage line lists them: "local|mixed|component".
template <typename Row, std::size_t N>
std::string usageNames(const Row (&rows)[N]) {
  std::string names;
  for (std::size_t k = 0; k < N; ++k) {
    if (k > 0) names += '|';
    names += std::string(rows[k].name);
  }
  return names;
}

// Whether row k of the table names value k, so that the table can be indexed by its values.
template <typename Row, std::size_t N, typename Value>
constexpr bool indexedBy(const Row (&rows)[N], Value Row::*value) {
  for (std::size_t k = 0; k < N; ++k)
    if (static_cast<std::size_t>(rows[k].*value) != k) return false;
  return true;
}

}  // namespace mvrcg
