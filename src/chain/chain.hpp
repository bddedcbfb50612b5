#pragma once

#include <cstdint>
#include <memory>

#include "chain/random_source.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"

namespace mvrcg {

// One Markov chain over essential graphs: its live graph, moved by tryTransition. The sampling
// run drives chains only through this type.
//
// The live graph is kept in one form only: the mask form of the width that nodeCount needs,
// with the trace of its essential graph, on which the fast transition runs; beyond the widest
// mask form, the matrix with the reference transition.
class Chain {
 public:
  // Starts from the empty graph on nodeCount nodes.
  Chain();

  // Continues from `start`, a graph on nodeCount nodes that the chain reached before.
  explicit Chain(const GraphMatrix& start);

  Chain(const Chain& other);
  Chain& operator=(const Chain& other);
  Chain(Chain&&) noexcept;
  Chain& operator=(Chain&&) noexcept;
  ~Chain();

  // One transition, drawing from `random`; true when the proposal was accepted.
  bool step(RandomSource& random);
  // The same; the sampling run's source, whose draws the fast transition then takes inline.
  bool step(CRandSource& random);

  // The live graph cell by cell, as the sample files record it, without a copy; valid until
  // the next step.
  GraphView view() const;

  // A matrix copy of the live graph.
  GraphMatrix graph() const;

  // The form the live graph is kept in, with its transition.
  class Form;

 private:
  std::unique_ptr<Form> form_;
};

// The memory that one chain's graphs and working storage take at n nodes, in the form the chain
// keeps at that n, in MiB rounded up; lists that grow with the number of edges are counted at
// one entry per node. Exact for every n >= 0: a little over 2^46 MiB at most.
std::uint64_t chainMebibytes(std::int32_t n);

}  // namespace mvrcg
