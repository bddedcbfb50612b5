/*
 * Runs one accept-or-reject step on the live graph, where the operator number chooses between
 * changing the edge x - y and marking several edges at x. Each path first settles what would
 * change, then tests it against the target's bounds, then builds a candidate copy and tests that
 * for validity. The live graph and the target's counts are written only after both tests pass, so
 * a false return leaves both as they were, even though draws may have been used up.
 */
#include "chain/transition.hpp"

#include <vector>

#include "essential/validity.hpp"

namespace mvrcg {

namespace {

// The unrestricted chain passes no target.
bool admitted(const TargetSet* target, std::int32_t x, const EdgeWrite* writes, std::size_t count) {
  return target == nullptr || target->admits(x, writes, count);
}
void accepted(TargetSet* target, std::int32_t x, const EdgeWrite* writes, std::size_t count) {
  if (target != nullptr) target->accept(x, writes, count);
}

bool tryEdgeOperator(GraphMatrix& live, std::int32_t op, std::int32_t x, std::int32_t y,
                     TargetSet* target) {
  const EdgeOperator& edgeOp = EDGE_OPERATORS[op];
  if (live[x][y] != edgeOp.appliesWhen) return false;
  const EdgeWrite write{y, edgeOp.appliesWhen, edgeOp.writes};
  if (!admitted(target, x, &write, 1)) return false;
  GraphMatrix candidate = copyGraph(live);
  setEdge(candidate, x, y, edgeOp.writes);
  if (!isEssentialGraph(candidate)) return false;
  setEdge(live, x, y, edgeOp.writes);
  accepted(target, x, &write, 1);
  return true;
}

template <typename Source>
bool tryArrowheadOperator(GraphMatrix& live, std::int32_t op, std::int32_t x, Source& random,
                          TargetSet* target) {
  std::vector<std::int32_t> neighbours;
  for (std::int32_t k = 0; k < live.nodes(); ++k)
    if (live[x][k] != EDGE_NONE) neighbours.push_back(k);
  if (neighbours.size() < 2) return false;

  // The count is 1 up to the number of neighbours, which are then drawn without replacement. With
  // neighbours 2, 5, 7, a first draw of 1 gives a count of 2; positions 2 and 0 then pick 7 and 2.
  const std::int32_t drawCount =
      RandomSource::below(random, static_cast<std::int32_t>(neighbours.size())) + 1;
  std::vector<std::int32_t> drawn;
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const std::int32_t position =
        RandomSource::below(random, static_cast<std::int32_t>(neighbours.size()));
    const std::int32_t z = neighbours[static_cast<std::size_t>(position)];
    // One edge that the operator cannot mark rejects the whole move at once, and the remaining
    // draws are not taken.
    if (markedCode(op, live[x][z]) == EDGE_NONE) return false;
    drawn.push_back(z);
    neighbours.erase(neighbours.begin() + position);
  }

  std::vector<EdgeWrite> writes;
  // Without a target the list stays empty, as neither helper reads it then.
  if (target != nullptr) {
    for (const std::int32_t z : drawn)
      writes.push_back({z, live[x][z], markedCode(op, live[x][z])});
    if (!admitted(target, x, writes.data(), writes.size())) return false;
  }

  GraphMatrix candidate = copyGraph(live);
  for (const std::int32_t z : drawn) setEdge(candidate, x, z, markedCode(op, live[x][z]));
  if (!isEssentialGraph(candidate)) return false;
  // The drawn nodes are distinct, so each code read here is still the one from before the move.
  for (const std::int32_t z : drawn) setEdge(live, x, z, markedCode(op, live[x][z]));
  accepted(target, x, writes.data(), writes.size());
  return true;
}

template <typename Source>
bool transition(GraphMatrix& live, Source& random, Kernel kernel, TargetSet* target) {
  // On a single node the redraw of y until it differs from x would never end.
  if (live.nodes() < 2) return false;
  const auto [x, y, op] = drawProposal(random, live.nodes(), operatorCount(kernel));
  if (op < OP_ADD_ARROWHEADS) return tryEdgeOperator(live, op, x, y, target);
  if (op <= OP_REMOVE_ARROWHEADS) return tryArrowheadOperator(live, op, x, random, target);
  // Operators above the arrowhead pair change x - y by its current code; EDGE_NONE means that this
  // one does not apply.
  const std::int32_t after = pairChangeCode(op, live[x][y]);
  if (after == EDGE_NONE) return false;
  const EdgeWrite write{y, live[x][y], after};
  if (!admitted(target, x, &write, 1)) return false;
  GraphMatrix candidate = copyGraph(live);
  setEdge(candidate, x, y, after);
  if (!isEssentialGraph(candidate)) return false;
  setEdge(live, x, y, after);
  accepted(target, x, &write, 1);
  return true;
}

}  // namespace

#define MVRCG_DEFINE_TRANSITION(Source)                                                     \
  bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel) {                    \
    return transition(live, random, kernel, nullptr);                                       \
  }                                                                                         \
  bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel, TargetSet& target) { \
    return transition(live, random, kernel, &target);                                       \
  }
MVRCG_FOR_EACH_SOURCE(MVRCG_DEFINE_TRANSITION)
#undef MVRCG_DEFINE_TRANSITION

}  // namespace mvrcg
