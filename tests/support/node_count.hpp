#pragma once

#include <cstdint>

#include "graph/graph_matrix.hpp"

namespace mvrcg::testing {

// Sets nodeCount for the scope of a test and gives back the count it found on leaving it, so
// that no test runs on a count that another left behind.
class NodeCountScope {
 public:
  explicit NodeCountScope(std::int32_t n) : saved_(nodeCount) { nodeCount = n; }
  ~NodeCountScope() { nodeCount = saved_; }
  NodeCountScope(const NodeCountScope&) = delete;
  NodeCountScope& operator=(const NodeCountScope&) = delete;

 private:
  std::int32_t saved_;
};

}  // namespace mvrcg::testing
