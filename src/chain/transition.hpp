#pragma once

#include <cstdint>

#include "chain/random_source.hpp"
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

// One transition of the chain: draws x, y and an operator from `random`, builds the proposed
// change on a copy of `live`, and writes it into `live` only if the copy is still an essential
// graph. True exactly when `live` was changed. The order and number of draws fix the chain.
bool tryTransition(GraphMatrix& live, RandomSource& random);

}  // namespace mvrcg
