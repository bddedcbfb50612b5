#pragma once

#include <cstdint>
#include <memory>
#include <utility>
#include <variant>

#include "chain/kernel/kernel.hpp"
#include "chain/random_source.hpp"
#include "chain/target_set.hpp"
#include "common/memory_budget.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// The forms a live graph is kept in: the matrix, or the mask form of each width.
template <std::size_t... Position>
std::variant<GraphMatrix, MaskGraph<MASK_WIDTHS[Position]>...> graphFormsOf(
    std::index_sequence<Position...>);
using GraphForms = decltype(graphFormsOf(std::make_index_sequence<MASK_WIDTHS.size()>()));

// A copy of a chain's live graph in the form the chain keeps it, to be read while the chain
// moves on (by another thread); a copy into it reuses its storage when the form is the same.
class Chain;
class GraphSnapshot {
 public:
  // A copy of the chain's graph as it stands.
  explicit GraphSnapshot(const Chain& chain);

  GraphView view() const;

  // What a snapshot of a chain on n nodes allocates.
  static ByteCount allocatedBytes(std::int32_t n);

  using Graph = GraphForms;

 private:
  friend class Chain;
  Graph graph_{GraphMatrix(0)};
};

// One Markov chain over essential graphs: its live graph, moved by tryTransition. The sampling
// run drives chains only through this type.
//
// The live graph is kept in one form only: the mask form of the width that its node count needs,
// with the trace of its essential graph, on which the fast transition runs; beyond the widest
// mask form, the matrix with the reference transition.
class Chain {
 public:
  // Starts from the empty graph on n nodes, its transitions drawn by `kernel`.
  explicit Chain(std::int32_t n, Kernel kernel = DEFAULT_KERNEL);

  // Continues from `start`, a valid essential graph that the chain reached before; the chain's
  // graphs have start's node count.
  explicit Chain(const GraphMatrix& start, Kernel kernel = DEFAULT_KERNEL);

  // The chain restricted to the essential graphs within `bounds`, from `start` within them: the
  // same draws, with every candidate outside the bounds rejected. Without a bound, the chain
  // above.
  Chain(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel = DEFAULT_KERNEL);

  Chain(const Chain& other);
  Chain& operator=(const Chain& other);
  Chain(Chain&&) noexcept;
  Chain& operator=(Chain&&) noexcept;
  ~Chain();

  // One transition, drawing from `random`; true when the proposal was accepted. For each
  // generator's own type, whose draws the transition then takes inline, and for any source
  // through its virtual draws.
  bool step(CRandSource& random);
  bool step(PhiloxSource& random);
  bool step(RandomSource& random);

  // The live graph cell by cell, as the sample files record it, without a copy; valid until
  // the next step.
  GraphView view() const;

  // Copies the live graph into `snapshot`.
  void copyInto(GraphSnapshot& snapshot) const;

  // A matrix copy of the live graph.
  GraphMatrix graph() const;

  // The form the live graph is kept in, with its transition.
  class Form;

 private:
  std::unique_ptr<Form> form_;
};

// The bytes that one chain's graphs and working storage take at n nodes, in the form the chain
// keeps at that n; lists that grow with the number of edges are counted at one entry per node.
ByteCount chainBytes(std::int32_t n);

}  // namespace mvrcg
