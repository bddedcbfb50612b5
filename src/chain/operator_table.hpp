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
// The mixed kernel's two more, on the pair x - y: x -> y becomes y -> x; x -> y becomes x <-> y
// and x <-> y becomes x -> y.
inline constexpr std::int32_t OP_REVERSE_DIRECTED = 8;
inline constexpr std::int32_t OP_SWITCH_DIRECTED_BIDIRECTED = 9;
inline constexpr std::int32_t MIXED_OPERATOR_COUNT = 10;

// The proposal kernels, by the operators that a transition draws from.
//
// local: the eight operators above, each drawn with probability 1/8 after the ordered pair
// (x, y), one of the n (n - 1), is drawn.
// mixed: the same and the two pair operators, each drawn with probability 1/10.
//
// Both keep the uniform distribution over the essential graphs exactly. A proposal of either
// kernel leads from a graph G to a graph G' by one draw of (x, y, operator and, for 6 and 7, the
// neighbours drawn in their order), and every such draw has a reverse draw, of the same
// probability, that leads from G' back to G: operators 0 to 5 are reversed by the operator that
// removes or adds the same edge under the same (x, y) (an undirected or bidirected edge also under
// (y, x), in both directions alike); operator 6 on a set of neighbours by operator 7 on the same
// set in the same order, which G' gives the same degree at x and so the same probabilities;
// operator 8 on x -> y by operator 8 under (y, x) on y -> x; operator 9 under (x, y) on x -> y by
// operator 9 under (x, y) on x <-> y, and under (y, x) alike. Taking each draw to its reverse
// pairs the draws that lead from G to G' one to one with those that lead back (several may, as
// operator 9 and operator 6 on the one neighbour y both make x -> y into x <-> y), so
// q(G -> G') = q(G' -> G): the proposal is symmetric. A proposal is accepted exactly when G'
// is a valid essential graph, which is the Metropolis–Hastings rule
// min(1, pi(G') q(G' -> G) / (pi(G) q(G -> G'))) for pi uniform over the essential graphs. So pi(G)
// P(G -> G') = pi(G') P(G' -> G) for all G != G' (detailed balance), and pi is stationary for each
// kernel.
enum class Kernel { Local, Mixed };

constexpr std::int32_t operatorCount(Kernel kernel) {
  return kernel == Kernel::Mixed ? MIXED_OPERATOR_COUNT : OPERATOR_COUNT;
}

// The new [x][y] of operator 8 or 9 on the live [x][y]; EDGE_NONE where it does not apply.
constexpr std::int32_t pairChangeCode(std::int32_t op, std::int32_t liveCode) {
  if (op == OP_REVERSE_DIRECTED) return liveCode == EDGE_TO ? EDGE_FROM : EDGE_NONE;
  if (liveCode == EDGE_TO) return EDGE_BIDIRECTED;
  return liveCode == EDGE_BIDIRECTED ? EDGE_TO : EDGE_NONE;
}

struct EdgeOperator {
  std::int32_t appliesWhen;  // the live [x][y] that the operator needs
  std::int32_t writes;       // the new [x][y]; [y][x] gets its partner
};

// Operators 0 to 5, indexed by operator number.
inline constexpr EdgeOperator EDGE_OPERATORS[] = {
    {EDGE_NONE, EDGE_UNDIRECTED}, {EDGE_UNDIRECTED, EDGE_NONE}, {EDGE_NONE, EDGE_TO},
    {EDGE_TO, EDGE_NONE},         {EDGE_NONE, EDGE_BIDIRECTED}, {EDGE_BIDIRECTED, EDGE_NONE},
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
