#include "chain/transition.hpp"

#include <vector>

#include "essential/validity.hpp"

namespace mvrcg {

namespace {

bool tryEdgeOperator(GraphMatrix& live, std::int32_t op, std::int32_t x, std::int32_t y) {
  const EdgeOperator& edgeOp = EDGE_OPERATORS[op];
  if (live[x][y] != edgeOp.appliesWhen) return false;
  GraphMatrix candidate = copyGraph(live);
  setEdge(candidate, x, y, edgeOp.writes);
  if (!isEssentialGraph(candidate)) return false;
  setEdge(live, x, y, edgeOp.writes);
  return true;
}

template <typename Source>
bool tryArrowheadOperator(GraphMatrix& live, std::int32_t op, std::int32_t x, Source& random) {
  std::vector<std::int32_t> neighbours;
  for (std::int32_t k = 0; k < live.nodes(); ++k)
    if (live[x][k] != EDGE_NONE) neighbours.push_back(k);
  if (neighbours.size() < 2) return false;

  const std::int32_t drawCount = RandomSource::below(random, static_cast<std::int32_t>(neighbours.size())) + 1;
  std::vector<std::int32_t> drawn;
  for (std::int32_t d = 0; d < drawCount; ++d) {
    const std::int32_t position = RandomSource::below(random, static_cast<std::int32_t>(neighbours.size()));
    const std::int32_t z = neighbours[static_cast<std::size_t>(position)];
    if (markedCode(op, live[x][z]) == EDGE_NONE) return false;
    drawn.push_back(z);
    neighbours.erase(neighbours.begin() + position);
  }

  GraphMatrix candidate = copyGraph(live);
  for (const std::int32_t z : drawn) setEdge(candidate, x, z, markedCode(op, live[x][z]));
  if (!isEssentialGraph(candidate)) return false;
  for (const std::int32_t z : drawn) setEdge(live, x, z, markedCode(op, live[x][z]));
  return true;
}

template <typename Source>
bool transition(GraphMatrix& live, Source& random, Kernel kernel) {
  if (live.nodes() < 2) return false;
  const auto [x, y, op] = drawProposal(random, live.nodes(), operatorCount(kernel));
  if (op < OP_ADD_ARROWHEADS) return tryEdgeOperator(live, op, x, y);
  if (op <= OP_REMOVE_ARROWHEADS) return tryArrowheadOperator(live, op, x, random);
  const std::int32_t after = pairChangeCode(op, live[x][y]);
  if (after == EDGE_NONE) return false;
  GraphMatrix candidate = copyGraph(live);
  setEdge(candidate, x, y, after);
  if (!isEssentialGraph(candidate)) return false;
  setEdge(live, x, y, after);
  return true;
}

}  // namespace

#define MVRCG_DEFINE_TRANSITION(Source)                                       \
  bool tryTransition(GraphMatrix& live, Source& random, Kernel kernel) { \
    return transition(live, random, kernel);                                  \
  }
MVRCG_FOR_EACH_SOURCE(MVRCG_DEFINE_TRANSITION)
#undef MVRCG_DEFINE_TRANSITION

}  // namespace mvrcg
