#pragma once

#include <optional>

#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// One Markov chain over essential graphs: its live graph, moved by tryTransition. The sampling
// run drives chains only through this type.
class Chain {
 public:
  // Starts from the empty graph on nodeCount nodes.
  Chain();

  // One transition, drawing from `random`; true when the proposal was accepted.
  bool step(RandomSource& random);

  // The live graph, as the sample files record it.
  const GraphMatrix& graph() const { return live_; }

 private:
  GraphMatrix live_;
  // The live graph again in mask form when it has few enough nodes; the transition then runs on
  // the masks and writes accepted changes into both forms.
  std::optional<MaskGraph> liveMasks_;
};

}  // namespace mvrcg
