#pragma once

#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// tryTransition over the mask form of the live graph (nodeCount <= MASK_GRAPH_MAX_NODES): the
// same draws, the same decision and the same cells written. `live` and `liveMatrix` hold the same
// graph, and an accepted change is written into both; no storage is allocated on the way.
bool tryTransition(MaskGraph& live, GraphMatrix& liveMatrix, RandomSource& random);

}  // namespace mvrcg
