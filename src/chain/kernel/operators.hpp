#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <utility>

#include "graph/graph_matrix.hpp"

namespace mvrcg {

// What an operator changes when a transition draws it after the ordered pair (x, y): the pair
// x - y itself, or a set of x's neighbours drawn one by one (how many, then which of those not
// drawn yet), each changed alike.
enum class OperatorReach { Pair, Neighbours };

// The new cell of an operator that does not apply to the live cell; the whole proposal is then
// rejected before the bounds and the validity test.
inline constexpr std::int32_t NOT_APPLICABLE = 4;

// One operator of a proposal kernel: what it needs at each changed pair and what it writes
// there, as the new [x][z] for each live [x][z] from EDGE_FROM (-1) to EDGE_BIDIRECTED (3)
// (NOT_APPLICABLE where it needs another code), so that the lookup does not branch on the random
// operator; and the operator that undoes it. A new operator is one row of OPERATORS, with its
// number, and a place in the list of each kernel that draws it.
struct Operator {
  const char* name;
  OperatorReach reach;
  std::array<std::int32_t, 5> writes;
  std::int32_t reverse;       // the operator number that undoes it
  bool reverseFromY = false;  // under (y, x) instead of (x, y)
  // The candidate is not the changed graph itself but the essential graph that it implies: the
  // change at x with the marks that it forces or frees at pairs elsewhere (completedCandidate).
  bool completes = false;

  constexpr std::int32_t rewrite(std::int32_t liveCode) const {
    return writes[static_cast<std::size_t>(liveCode - EDGE_FROM)];
  }
};

// The operator numbers: positions in OPERATORS.
inline constexpr std::int32_t OP_ADD_UNDIRECTED = 0;
inline constexpr std::int32_t OP_REMOVE_UNDIRECTED = 1;
inline constexpr std::int32_t OP_ADD_DIRECTED = 2;
inline constexpr std::int32_t OP_REMOVE_DIRECTED = 3;
inline constexpr std::int32_t OP_ADD_BIDIRECTED = 4;
inline constexpr std::int32_t OP_REMOVE_BIDIRECTED = 5;
inline constexpr std::int32_t OP_ADD_ARROWHEADS = 6;
inline constexpr std::int32_t OP_REMOVE_ARROWHEADS = 7;
inline constexpr std::int32_t OP_REVERSE_DIRECTED = 8;
inline constexpr std::int32_t OP_SWITCH_DIRECTED_BIDIRECTED = 9;
inline constexpr std::int32_t OP_ADD_ARROWHEADS_COMPLETED = 10;
inline constexpr std::int32_t OP_REMOVE_ARROWHEADS_COMPLETED = 11;

// An operator's writes from the pairs (live code, new code) where it applies.
constexpr std::array<std::int32_t, 5> changes(
    std::initializer_list<std::pair<std::int32_t, std::int32_t>> applied) {
  std::array<std::int32_t, 5> writes{};
  writes.fill(NOT_APPLICABLE);
  for (const auto& [live, written] : applied)
    writes[static_cast<std::size_t>(live - EDGE_FROM)] = written;
  return writes;
}

// Every operator of the proposal kernels, centred on the drawn node x.
//
// A proposal of a kernel leads from a graph G to a graph G' by one draw of (x, y, operator and,
// for an operator on neighbours, the neighbours drawn in their order), and every such draw has a
// reverse draw, of the same probability, that leads from G' back to G: the row's reverse operator
// under the same (x, y), or under (y, x) where the row says so (an undirected or bidirected edge
// is added or removed under (y, x) too, in both directions alike). An operator on neighbours
// keeps every edge and so x's degree, and its reverse applies to the same neighbours drawn in
// the same order, with the same probabilities. Taking each draw to its reverse pairs the draws
// that lead from G to G' one to one with those that lead back (several may, as "switch directed
// bidirected" and "add arrowheads" on the one neighbour y both make x -> y into x <-> y), so
// q(G -> G') = q(G' -> G): the proposal is symmetric wherever a kernel holds every operator's
// reverse. A proposal is accepted exactly when G' is a valid essential graph, which is the
// Metropolis–Hastings rule min(1, pi(G') q(G' -> G) / (pi(G) q(G -> G'))) for pi uniform over
// the essential graphs. So pi(G) P(G -> G') = pi(G') P(G' -> G) for all G != G' (detailed
// balance), and pi is stationary for each kernel.
//
// The completed operators draw and change the pairs at x as "add arrowheads" and "remove
// arrowheads" do, and then take as the candidate G' the essential graph that the changed graph
// L implies: its undirected edges oriented without a new unshielded collider or a semi-directed
// cycle, and the essential graph of that rebuilt (essentialGraphImpliedBy). A new collider at x
// then carries its arrowheads on along the undirected edges: a whole undirected component is
// oriented at once, with the arrowheads around it, and removing the collider frees it again;
// pairs far from x change, which no operator centred on x can do in one step. Such a proposal
// is kept only when the reverse draw (the reverse operator under the same x, y, neighbours and
// order) applies to G' and leads from G' back to G exactly; otherwise it is rejected. The
// skeleton does not change (neither the marks at x nor the rebuilt essential graph change an
// adjacency), so x's degree, and with it the probability of every draw, is the same from G and
// from G'. The kept draws from G to G' and from G' to G are then paired one to one by taking
// each to its reverse, of the same probability: q(G -> G') = q(G' -> G) again, the
// Metropolis–Hastings factor of the proposal is 1, and with G' accepted exactly when it is a
// valid essential graph (and differs from G, which the reverse check already ensures), the
// completed operators keep pi stationary as the others do. Wherever L is itself a valid
// essential graph, G' = L and the reverse check holds, so these operators accept every change
// that the plain arrowhead operators accept, and more.
inline constexpr Operator OPERATORS[] = {
    {"add undirected", OperatorReach::Pair, changes({{EDGE_NONE, EDGE_UNDIRECTED}}),
     OP_REMOVE_UNDIRECTED},
    {"remove undirected", OperatorReach::Pair, changes({{EDGE_UNDIRECTED, EDGE_NONE}}),
     OP_ADD_UNDIRECTED},
    {"add directed", OperatorReach::Pair, changes({{EDGE_NONE, EDGE_TO}}), OP_REMOVE_DIRECTED},
    {"remove directed", OperatorReach::Pair, changes({{EDGE_TO, EDGE_NONE}}), OP_ADD_DIRECTED},
    {"add bidirected", OperatorReach::Pair, changes({{EDGE_NONE, EDGE_BIDIRECTED}}),
     OP_REMOVE_BIDIRECTED},
    {"remove bidirected", OperatorReach::Pair, changes({{EDGE_BIDIRECTED, EDGE_NONE}}),
     OP_ADD_BIDIRECTED},
    // The arrowhead at x on each drawn x - z: x -> z becomes x <-> z, x - z becomes x <- z.
    {"add arrowheads", OperatorReach::Neighbours,
     changes({{EDGE_TO, EDGE_BIDIRECTED}, {EDGE_UNDIRECTED, EDGE_FROM}}), OP_REMOVE_ARROWHEADS},
    {"remove arrowheads", OperatorReach::Neighbours,
     changes({{EDGE_BIDIRECTED, EDGE_TO}, {EDGE_FROM, EDGE_UNDIRECTED}}), OP_ADD_ARROWHEADS},
    // x -> y becomes y -> x.
    {"reverse directed", OperatorReach::Pair, changes({{EDGE_TO, EDGE_FROM}}), OP_REVERSE_DIRECTED,
     true},
    // x -> y becomes x <-> y, and x <-> y becomes x -> y.
    {"switch directed bidirected", OperatorReach::Pair,
     changes({{EDGE_TO, EDGE_BIDIRECTED}, {EDGE_BIDIRECTED, EDGE_TO}}),
     OP_SWITCH_DIRECTED_BIDIRECTED},
    // The arrowhead changes at x, each with what it forces or frees elsewhere.
    {"add arrowheads completed", OperatorReach::Neighbours,
     changes({{EDGE_TO, EDGE_BIDIRECTED}, {EDGE_UNDIRECTED, EDGE_FROM}}),
     OP_REMOVE_ARROWHEADS_COMPLETED, false, true},
    {"remove arrowheads completed", OperatorReach::Neighbours,
     changes({{EDGE_BIDIRECTED, EDGE_TO}, {EDGE_FROM, EDGE_UNDIRECTED}}),
     OP_ADD_ARROWHEADS_COMPLETED, false, true},
};

// The new [x][z] that operator `op` writes over the live code, or NOT_APPLICABLE.
constexpr std::int32_t rewritten(std::int32_t op, std::int32_t liveCode) {
  return OPERATORS[static_cast<std::size_t>(op)].rewrite(liveCode);
}

}  // namespace mvrcg
