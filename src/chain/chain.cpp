/*
 * Picks a storage form for a chain's graph from its node count and hides the choice behind a
 * virtual interface. formOf and emptyFormOf choose at construction; after that, steps, views and
 * copies go through form_ to a MaskForm or a MatrixForm, whose step calls the tryTransition
 * overload for its own graph type. The byte counts at the end branch on the same threshold, so a
 * change to the forms or to the threshold must be made there too.
 */
#include "chain/chain.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "chain/fast_transition.hpp"
#include "chain/transition.hpp"

namespace mvrcg {

class Chain::Form {
 public:
  virtual ~Form() = default;
  virtual std::unique_ptr<Form> clone() const = 0;
// A virtual function cannot be a template, so the source list is expanded into one overload per
// source type; the forms expand the same list to override them.
#define MVRCG_STEP(Source) virtual bool step(Source& random) = 0;
  MVRCG_FOR_EACH_SOURCE(MVRCG_STEP)
#undef MVRCG_STEP
  virtual GraphView view() const = 0;
  virtual void copyInto(GraphSnapshot::Graph& into) const = 0;
};

namespace {

// A restricted chain moves through its target; the unrestricted one has none.
#define MVRCG_FORM_STEP(Source)                                      \
  bool step(Source& random) override {                               \
    return target_ ? tryTransition(live_, random, kernel_, *target_) \
                   : tryTransition(live_, random, kernel_);          \
  }

// The mask form of width W; the source's own type is kept so that the sampling run's draws
// need no virtual call.
template <std::size_t W>
class MaskForm final : public Chain::Form {
 public:
  MaskForm(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel)
      : live_(start), kernel_(kernel) {
    // Without a bound target_ stays empty, and step then takes the unrestricted overload.
    if (bounds.any()) target_.emplace(bounds, GraphView(start), start.nodes());
  }
  MaskForm(NodeIndex n, Kernel kernel) : live_(n), kernel_(kernel) {}

  std::unique_ptr<Form> clone() const override { return std::make_unique<MaskForm>(*this); }
  MVRCG_FOR_EACH_SOURCE(MVRCG_FORM_STEP)
  GraphView view() const override { return GraphView(live_.masks); }
  // Assigning to the variant writes into the graph it holds if that has this width, and otherwise
  // replaces the alternative.
  void copyInto(GraphSnapshot::Graph& into) const override { into = live_.masks; }

 private:
  FastLiveGraph<W> live_;
  Kernel kernel_;
  std::optional<TargetSet> target_;
};

// Beyond the widest mask form: the matrix and the reference transition.
class MatrixForm final : public Chain::Form {
 public:
  MatrixForm(GraphMatrix start, const EdgeBounds& bounds, Kernel kernel)
      : live_(std::move(start)), kernel_(kernel) {
    // Reads live_ and not start, which has been moved from by now.
    if (bounds.any()) target_.emplace(bounds, GraphView(live_), live_.nodes());
  }

  std::unique_ptr<Form> clone() const override { return std::make_unique<MatrixForm>(*this); }
  MVRCG_FOR_EACH_SOURCE(MVRCG_FORM_STEP)
  GraphView view() const override { return GraphView(live_); }
  void copyInto(GraphSnapshot::Graph& into) const override { into = live_; }

 private:
  GraphMatrix live_;
  Kernel kernel_;
  std::optional<TargetSet> target_;
};

#undef MVRCG_FORM_STEP

std::unique_ptr<Chain::Form> formOf(const GraphMatrix& start, const EdgeBounds& bounds,
                                    Kernel kernel) {
  // A graph of exactly MASK_GRAPH_MAX_NODES nodes still gets a mask form.
  if (start.nodes() > MASK_GRAPH_MAX_NODES)
    return std::make_unique<MatrixForm>(start, bounds, kernel);
  // Turns the run-time node count into the compile-time W. The return type is spelled out because
  // each width would otherwise return a different pointer type.
  return withMaskWidth(start.nodes(), [&]<std::size_t W>() -> std::unique_ptr<Chain::Form> {
    return std::make_unique<MaskForm<W>>(start, bounds, kernel);
  });
}

// The empty graph's form, made without a matrix of it, which on many nodes would take more
// memory than the mask form itself.
std::unique_ptr<Chain::Form> emptyFormOf(std::int32_t n, Kernel kernel) {
  if (n > MASK_GRAPH_MAX_NODES)
    return std::make_unique<MatrixForm>(GraphMatrix(n), EdgeBounds{}, kernel);
  return withMaskWidth(n, [&]<std::size_t W>() -> std::unique_ptr<Chain::Form> {
    return std::make_unique<MaskForm<W>>(n, kernel);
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

// Defaulted here, where Form is a complete type, as destroying form_ requires. A moved-from chain
// holds a null form_: assign to it or destroy it, but do not step, view or copy it.
Chain::Chain(Chain&&) noexcept = default;
Chain& Chain::operator=(Chain&&) noexcept = default;
Chain::~Chain() = default;

#define MVRCG_CHAIN_STEP(Source) \
  bool Chain::step(Source& random) { return form_->step(random); }
MVRCG_FOR_EACH_SOURCE(MVRCG_CHAIN_STEP)
#undef MVRCG_CHAIN_STEP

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
