#include "chain/chain.hpp"

#include <utility>

#include "chain/fast_transition.hpp"
#include "chain/transition.hpp"

namespace mvrcg {

// The one place where a chain's kinds meet their code: the form of the live graph (the mask
// width, or the matrix) is chosen when the chain is made, and the source's type at each step;
// the bounds, or none, are the chain's TargetSet.
class Chain::Form {
 public:
  virtual ~Form() = default;
  virtual std::unique_ptr<Form> clone() const = 0;
  virtual bool step(CRandSource& random) = 0;
  virtual bool step(PhiloxSource& random) = 0;
  virtual bool step(RandomSource& random) = 0;
  virtual GraphView view() const = 0;
  virtual void copyInto(GraphSnapshot::Graph& into) const = 0;
};

namespace {

// The graph of each form of a live graph.
template <std::size_t W>
const MaskGraph<W>& graphOf(const FastLiveGraph<W>& live) {
  return live.masks;
}
const GraphMatrix& graphOf(const GraphMatrix& live) { return live; }

// A chain's live graph in the form `Live` (FastLiveGraph of a width, or beyond the widest mask
// form the matrix with the reference transition), its kernel and its target set. The source's
// own type is kept so that the sampling run's draws need no virtual call.
template <typename Live>
class LiveForm final : public Chain::Form {
 public:
  LiveForm(Live live, Kernel kernel, TargetSet target)
      : live_(std::move(live)), kernel_(kernel), target_(std::move(target)) {}

  std::unique_ptr<Form> clone() const override { return std::make_unique<LiveForm>(*this); }
  bool step(CRandSource& random) override { return advance(random); }
  bool step(PhiloxSource& random) override { return advance(random); }
  bool step(RandomSource& random) override { return advance(random); }
  GraphView view() const override { return GraphView(graphOf(live_)); }
  void copyInto(GraphSnapshot::Graph& into) const override { into = graphOf(live_); }

 private:
  template <typename Source>
  bool advance(Source& random) {
    return tryTransition(live_, random, kernel_, target_);
  }

  Live live_;
  Kernel kernel_;
  TargetSet target_;
};

using MatrixForm = LiveForm<GraphMatrix>;
template <std::size_t W>
using MaskForm = LiveForm<FastLiveGraph<W>>;

TargetSet targetOf(const GraphMatrix& start, const EdgeBounds& bounds) {
  if (!bounds.any()) return TargetSet();
  return TargetSet(bounds, GraphView(start), start.nodes());
}

std::unique_ptr<Chain::Form> formOf(const GraphMatrix& start, const EdgeBounds& bounds,
                                    Kernel kernel) {
  if (start.nodes() > MASK_GRAPH_MAX_NODES)
    return std::make_unique<MatrixForm>(copyGraph(start), kernel, targetOf(start, bounds));
  return withMaskWidth(start.nodes(), [&]<std::size_t W>() -> std::unique_ptr<Chain::Form> {
    return std::make_unique<MaskForm<W>>(FastLiveGraph<W>(start), kernel, targetOf(start, bounds));
  });
}

// The empty graph's form, made without a matrix of it, which on many nodes would take more
// memory than the mask form itself.
std::unique_ptr<Chain::Form> emptyFormOf(std::int32_t n, Kernel kernel) {
  if (n > MASK_GRAPH_MAX_NODES)
    return std::make_unique<MatrixForm>(GraphMatrix(n), kernel, TargetSet());
  return withMaskWidth(n, [&]<std::size_t W>() -> std::unique_ptr<Chain::Form> {
    return std::make_unique<MaskForm<W>>(FastLiveGraph<W>(n), kernel, TargetSet());
  });
}

}  // namespace

Chain::Chain(std::int32_t n, Kernel kernel) : form_(emptyFormOf(n, kernel)) {}

Chain::Chain(const GraphMatrix& start, Kernel kernel)
    : form_(formOf(start, EdgeBounds{}, kernel)) {}

Chain::Chain(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel)
    : form_(formOf(start, bounds, kernel)) {}

Chain::Chain(const Chain& other) : form_(other.form_->clone()) {}

Chain& Chain::operator=(const Chain& other) {
  // The clone is complete before the old form is released, so an exception while cloning leaves
  // this chain as it was.
  if (this != &other) form_ = other.form_->clone();
  return *this;
}

Chain::Chain(Chain&&) noexcept = default;
Chain& Chain::operator=(Chain&&) noexcept = default;
Chain::~Chain() = default;

bool Chain::step(CRandSource& random) { return form_->step(random); }
bool Chain::step(PhiloxSource& random) { return form_->step(random); }
bool Chain::step(RandomSource& random) { return form_->step(random); }

GraphView Chain::view() const { return form_->view(); }

void Chain::copyInto(GraphSnapshot& snapshot) const { form_->copyInto(snapshot.graph_); }

GraphSnapshot::GraphSnapshot(const Chain& chain) { chain.copyInto(*this); }

GraphView GraphSnapshot::view() const {
  return std::visit([](const auto& graph) { return GraphView(graph); }, graph_);
}

GraphMatrix Chain::graph() const {
  const GraphView cells = view();
  GraphMatrix matrix(cells.nodes());
  // Writes just the cells of neighbours; the others keep the empty graph that GraphMatrix(n)
  // starts as.
  for (std::int32_t a = 0; a < cells.nodes(); ++a)
    forEachNeighbour(cells, a, 0, [&](std::int32_t b, std::int32_t code) { matrix[a][b] = code; });
  return matrix;
}

// Beyond the mask widths, four matrices are allocated but three matrix objects added, since the
// live one's object is already inside sizeof(MatrixForm).
ByteCount chainBytes(std::int32_t n) {
  if (n < 0) return 0;
  // The live graph, and the candidate, the working copy and the rebuilt essential graph of the
  // reference transition.
  if (n > MASK_GRAPH_MAX_NODES)
    return sizeof(Chain) + sizeof(MatrixForm) + 3 * sizeof(GraphMatrix) +
           4 * GraphMatrix::allocatedBytes(n);
  return withMaskWidth(n, [&]<std::size_t W>() -> ByteCount {
    return sizeof(Chain) + sizeof(MaskForm<W>) + FastLiveGraph<W>::allocatedBytes(n);
  });
}

ByteCount GraphSnapshot::allocatedBytes(std::int32_t n) {
  if (n < 0) return 0;
  // The same split as in formOf, so the figure is for the alternative that copyInto stores.
  if (n > MASK_GRAPH_MAX_NODES) return GraphMatrix::allocatedBytes(n);
  return withMaskWidth(
      n, [&]<std::size_t W>() -> ByteCount { return MaskGraph<W>::allocatedBytes(n); });
}

}  // namespace mvrcg
