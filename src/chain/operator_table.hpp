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
// x on x - z; EDGE_NONE where the live code rejects the whole proposal. Indexed by operator
// 6 or 7, then by the live code from EDGE_FROM (-1) to EDGE_BIDIRECTED (3), so that the
// lookup does not branch on the random operator.
inline constexpr std::int32_t MARKED_CODES[2][5] = {
    // live:   -1         0          1                2                3
    {EDGE_NONE, EDGE_NONE, EDGE_BIDIRECTED, EDGE_FROM, EDGE_NONE},  // OP_ADD_ARROWHEADS
    {EDGE_UNDIRECTED, EDGE_NONE, EDGE_NONE, EDGE_NONE, EDGE_TO},    // OP_REMOVE_ARROWHEADS
};

constexpr std::int32_t markedCode(std::int32_t op, std::int32_t liveCode) {
  return MARKED_CODES[op - OP_ADD_ARROWHEADS][liveCode - EDGE_FROM];
}

}  // namespace mvrcg
