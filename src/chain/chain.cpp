#include "chain/chain.hpp"

#include <optional>
#include <vector>

#include "chain/fast_transition.hpp"
#include "chain/transition.hpp"

namespace mvrcg {

class Chain::Form {
 public:
  virtual ~Form() = default;
  virtual std::unique_ptr<Form> clone() const = 0;
#define MVRCG_STEP(Source) virtual bool step(Source& random) = 0;
  MVRCG_FOR_EACH_SOURCE(MVRCG_STEP)
#undef MVRCG_STEP
  virtual GraphView view() const = 0;
  virtual void copyInto(GraphSnapshot::Graph& into) const = 0;
};

namespace {

// A restricted chain moves through its target; the unrestricted one has none.
#define MVRCG_FORM_STEP(Source)                                              \
  bool step(Source& random) override {                                       \
    return target_ ? tryTransition(live_, random, kernel_, *target_)        \
                   : tryTransition(live_, random, kernel_);                 \
  }

// The mask form of width W; the source's own type is kept so that the sampling run's draws
// need no virtual call.
template <std::size_t W>
class MaskForm final : public Chain::Form {
 public:
  MaskForm(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel)
      : live_(start), kernel_(kernel) {
    if (bounds.any()) target_.emplace(bounds, GraphView(start), nodeCount);
  }

  std::unique_ptr<Form> clone() const override { return std::make_unique<MaskForm>(*this); }
  MVRCG_FOR_EACH_SOURCE(MVRCG_FORM_STEP)
  GraphView view() const override { return GraphView(live_.masks); }
  void copyInto(GraphSnapshot::Graph& into) const override { into = live_.masks; }

 private:
  FastLiveGraph<W> live_;
  Kernel kernel_;
  std::optional<TargetSet> target_;
};

// Beyond the widest mask form: the matrix and the reference transition.
class MatrixForm final : public Chain::Form {
 public:
  MatrixForm(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel)
      : live_(copyGraph(start)), kernel_(kernel) {
    if (bounds.any()) target_.emplace(bounds, GraphView(start), nodeCount);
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
  if (nodeCount > MASK_GRAPH_MAX_NODES) return std::make_unique<MatrixForm>(start, bounds, kernel);
  return withMaskWidth(nodeCount, [&]<std::size_t W>() -> std::unique_ptr<Chain::Form> {
    return std::make_unique<MaskForm<W>>(start, bounds, kernel);
  });
}

// Rows of node sets per node: the live graph (3), the two traces' collider steps (4), and the
// validity test's workspace (3 for the rebuilt graph, 2 for the cycle test and the orientation,
// 1 for the differing pairs).
constexpr std::uint64_t MASK_ROWS_PER_NODE = 13;

}  // namespace

Chain::Chain(Kernel kernel) : Chain(GraphMatrix(), kernel) {}

Chain::Chain(const GraphMatrix& start, Kernel kernel) : form_(formOf(start, EdgeBounds{}, kernel)) {}

Chain::Chain(const GraphMatrix& start, const EdgeBounds& bounds, Kernel kernel)
    : form_(formOf(start, bounds, kernel)) {}

Chain::Chain(const Chain& other) : form_(other.form_->clone()) {}

Chain& Chain::operator=(const Chain& other) {
  if (this != &other) form_ = other.form_->clone();
  return *this;
}

Chain::Chain(Chain&&) noexcept = default;
Chain& Chain::operator=(Chain&&) noexcept = default;
Chain::~Chain() = default;

#define MVRCG_CHAIN_STEP(Source) \
  bool Chain::step(Source& random) { return form_->step(random); }
MVRCG_FOR_EACH_SOURCE(MVRCG_CHAIN_STEP)
#undef MVRCG_CHAIN_STEP

GraphView Chain::view() const { return form_->view(); }

void Chain::copyGraph(GraphSnapshot& snapshot) const { form_->copyInto(snapshot.graph_); }

GraphSnapshot::GraphSnapshot(const Chain& chain) { chain.copyGraph(*this); }

GraphView GraphSnapshot::view() const {
  return std::visit([](const auto& graph) { return GraphView(graph); }, graph_);
}

GraphMatrix Chain::graph() const {
  const GraphView cells = view();
  GraphMatrix matrix;
  for (std::int32_t a = 0; a < nodeCount; ++a)
    forEachNeighbour(cells, a, 0, [&](std::int32_t b, std::int32_t code) { matrix[a][b] = code; });
  return matrix;
}

std::uint64_t chainMebibytes(std::int32_t n) {
  // In 128 bits: four matrices of 2^31 rows take about 2^66 bytes.
  __extension__ using Wide = unsigned __int128;
  const auto nodes = static_cast<Wide>(n < 0 ? 0 : n);
  Wide bytes = 0;
  if (n > MASK_GRAPH_MAX_NODES) {
    // The live graph, the candidate, the working copy and the rebuilt essential graph of the
    // reference transition, each a row array of vectors of 4-byte cells.
    bytes = 4 * (nodes * nodes * sizeof(std::int32_t) + nodes * sizeof(std::vector<std::int32_t>));
  } else {
    const std::uint64_t setBytes = 8 * maskWidthFor(n);
    // Besides the rows: per node an event of each trace, an edge write, a component number and
    // an entry of the search path.
    bytes = nodes * (MASK_ROWS_PER_NODE * setBytes + 2 * (setBytes + 12) + sizeof(EdgeWrite) +
                     2 * sizeof(NodeIndex));
  }
  constexpr Wide MIB = 1024 * 1024;
  return static_cast<std::uint64_t>((bytes + MIB - 1) / MIB);
}

}  // namespace mvrcg
