#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "essential/fast_validity_types.hpp"
#include "graph/mask_graph.hpp"

namespace mvrcg {

// The cycle test, the essential graph construction and the validity test over the mask form of
// a graph, in every width of MASK_WIDTHS. Each gives exactly the result of the matrix routine
// of the same name on matrixOf(graph); they are the chain's hot path, and the matrix routines
// are what they are tested against.

template <std::size_t W>
bool hasSemidirectedCycle(const MaskGraph<W>& graph);

template <std::size_t W>
MaskGraph<W> essentialGraphOf(const MaskGraph<W>& graph);

// True when none of the rules A, B and C, applied to `graph` itself at one of `nodes`, would add
// an arrowhead. The construction of an essential graph ends only after an iteration in which
// no rule adds anything, so a graph equal to its own essential graph passes at every node.
template <std::size_t W>
bool rulesAddNothingAt(const MaskGraph<W>& graph, const NodeSet<W>& nodes);

template <std::size_t W>
bool isEssentialGraph(const MaskGraph<W>& candidate);

// What essentialGraphImpliedBy returns on matrixOf(graph), for a graph that differs from some
// valid essential graph only at pairs between `centre` and nodes of `partners`: the essential
// graph that orienting its undirected edges without a new unshielded collider and without a
// semi-directed cycle gives, or none where no such orientation exists.
template <std::size_t W>
std::optional<MaskGraph<W>> essentialGraphImpliedBy(const MaskGraph<W>& graph, NodeIndex centre,
                                                    const NodeSet<W>& partners);

// The trace of a graph equal to its own essential graph.
template <std::size_t W>
EssentialGraphTrace<W> essentialGraphTraceOf(const MaskGraph<W>& graph);

// The storage that the validity test works in, sized once for a chain's n nodes, so that a test
// allocates nothing once the traces have grown to their size: each stage's scratch of its own.
// A workspace serves one chain, with its live trace and candidate trace, throughout, and a
// candidate that passes becomes its live graph.
template <std::size_t W>
struct ValidityWorkspace {
  explicit ValidityWorkspace(NodeIndex n) : cycles(n), rebuild(n), elimination(n) {}

  static constexpr ByteCount allocatedBytes(NodeIndex n) {
    return CycleScratch<W>::allocatedBytes(n) + RebuildScratch<W>::allocatedBytes(n) +
           EliminationScratch<W>::allocatedBytes(n);
  }

  CycleScratch<W> cycles;
  RebuildScratch<W> rebuild;
  EliminationScratch<W> elimination;
};

// isEssentialGraph(candidate) for a candidate made from the live graph by `change`, found faster
// from what the live graph is known to be and from its trace. `candidateTrace` receives the
// candidate's trace, complete when the result is true.
template <std::size_t W>
bool isEssentialGraphAfter(const MaskGraph<W>& candidate, const LocalChange<W>& change,
                           const EssentialGraphTrace<W>& liveTrace,
                           EssentialGraphTrace<W>& candidateTrace, ValidityWorkspace<W>& workspace);

}  // namespace mvrcg
