// The mask form's essential graph construction and the rule check at a set of nodes, on the
// rule engine of the validity test.

#include "essential/fast_rules.hpp"

#include <algorithm>

#include "essential/fast_validity.hpp"

namespace mvrcg {

namespace {

using validity::intoNode;
using validity::IntoNode;
using validity::Propagation;
using validity::putColliderArrowheads;
using validity::Rule;
using validity::ruleAHeads;
using validity::ruleBTargets;
using validity::ruleCHeads;
using validity::Writer;

// Arrowheads everywhere, so that an essential graph grows without a bound.
template <std::size_t W>
MaskGraph<W> noBound(NodeIndex n) {
  MaskGraph<W> all(n);
  std::fill(all.headAt.begin(), all.headAt.end(), allNodes<W>());
  std::fill(all.headAway.begin(), all.headAway.end(), allNodes<W>());
  return all;
}

}  // namespace

template <std::size_t W>
MaskGraph<W> essentialGraphOf(const MaskGraph<W>& graph) {
  MaskGraph<W> result(graph.nodes());
  putColliderArrowheads(graph, result);
  const MaskGraph<W> bound = noBound<W>(graph.nodes());
  Writer<W> writer(result, bound, -1, nullptr);
  Propagation<W>(writer).run(Rule::A, false, 0);
  return result;
}

template <std::size_t W>
bool rulesAddNothingAt(const MaskGraph<W>& graph, const NodeSet<W>& nodes) {
  return !anyNode(nodes, [&](NodeIndex i) {
    const IntoNode<W> into = intoNode(graph, i);
    return !isEmpty(ruleAHeads(graph, i, into)) || !isEmpty(ruleBTargets(graph, i, into)) ||
           !isEmpty(ruleCHeads(graph, i));
  });
}

#define MVRCG_INSTANTIATE(W)                                      \
  template MaskGraph<W> essentialGraphOf<W>(const MaskGraph<W>&); \
  template bool rulesAddNothingAt<W>(const MaskGraph<W>&, const NodeSet<W>&);
MVRCG_FOR_EACH_MASK_WIDTH(MVRCG_INSTANTIATE)
#undef MVRCG_INSTANTIATE

}  // namespace mvrcg
