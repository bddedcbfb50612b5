#pragma once

#include <optional>

#include "chain/fast_transition.hpp"
#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"

namespace mvrcg {

// One Markov chain over essential graphs: its live graph, moved by tryTransition. The sampling
// run drives chains only through this type.
class Chain {
 public:
  // Starts from the empty graph on nodeCount nodes.
  Chain();

  // Continues from `start`, a graph on nodeCount nodes that the chain reached before.
  explicit Chain(const GraphMatrix& start);

  // One transition, drawing from `random`; true when the proposal was accepted.
  bool step(RandomSource& random);
  // The same; the sampling run's source, whose draws the fast transition then takes inline.
  bool step(CRandSource& random);

  // The live graph, as the sample files record it.
  const GraphMatrix& graph() const { return live_; }

 private:
  GraphMatrix live_;
  // The live graph again in the fast forms when it has few enough nodes; the transition then
  // runs on those and writes accepted changes into both.
  std::optional<FastLiveGraph> fast_;
};

}  // namespace mvrcg
