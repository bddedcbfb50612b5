#pragma once

#include <cstdint>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// The eight proposals of one transition, centred on the drawn node x.
inline constexpr std::int32_t OP_ADD_UNDIRECTED = 0;
inline constexpr std::int32_t OP_REMOVE_UNDIRECTED = 1;
inline constexpr std::int32_t OP_ADD_DIRECTED = 2;
inline constexpr std::int32_t OP_REMOVE_DIRECTED = 3;
inline constexpr std::int32_t OP_ADD_BIDIRECTED = 4;
inline constexpr std::int32_t OP_REMOVE_BIDIRECTED = 5;
inline constexpr std::int32_t OP_ADD_ARROWHEADS = 6;
inline constexpr std::int32_t OP_REMOVE_ARROWHEADS = 7;
inline constexpr std::int32_t OPERATOR_COUNT = 8;

struct EdgeOperator {
  std::int32_t appliesWhen;  // the live [x][y] that the operator needs
  std::int32_t writes;       // the new [x][y]; [y][x] gets its partner
};

// Operators 0 to 5, indexed by operator number.
inline constexpr EdgeOperator EDGE_OPERATORS[] = {
    {EDGE_NONE, EDGE_UNDIRECTED},       {EDGE_UNDIRECTED, EDGE_NONE},
    {EDGE_NONE, EDGE_TO},               {EDGE_TO, EDGE_NONE},
    {EDGE_NONE, EDGE_BIDIRECTED},       {EDGE_BIDIRECTED, EDGE_NONE},
};

// The mark table: the new [x][z] when operator 6 adds, or operator 7 removes, the arrowhead at
// x on x - z; EDGE_NONE where the live code rejects the whole proposal.
constexpr std::int32_t markedCode(std::int32_t op, std::int32_t liveCode) {
  if (op == OP_ADD_ARROWHEADS) {
    if (liveCode == EDGE_TO) return EDGE_BIDIRECTED;
    if (liveCode == EDGE_UNDIRECTED) return EDGE_FROM;
  } else {
    if (liveCode == EDGE_FROM) return EDGE_UNDIRECTED;
    if (liveCode == EDGE_BIDIRECTED) return EDGE_TO;
  }
  return EDGE_NONE;
}

}  // namespace mvrcg
