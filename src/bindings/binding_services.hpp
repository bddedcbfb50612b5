#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/target_set.hpp"
#include "common/problem.hpp"
#include "counting/count_estimate.hpp"
#include "diagnostics/ess_target.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/sample_reader.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/run_record.hpp"

namespace mvrcg {

// What the language packages (the Python module, the R package) share over the library: the
// checks of their arguments, the chains sampled into memory, the samples of a run record read
// in turn. Each package turns a Problem into an error of its language by its kind (Read: a
// file that cannot be read); its `what` is the whole message, the command line's.

// Throws the Problem of this kind with the whole message as its `what`.
[[noreturn]] void refuse(ProblemKind kind, std::string message);

// "1 chain", "3 chains".
std::string counted(std::int64_t count, const std::string& word);

// `value` when it is from `low` to `high`, refused otherwise naming the argument `name`.
std::int64_t checkedRange(const char* name, std::int64_t value, std::int64_t low,
                          std::int64_t high);

// Refuses `graphs` graphs of `n` nodes at `bytesPerCell` bytes a cell that, with `working` more
// graphs in the library's form, would not fit the memory available, before anything is
// allocated, as the sampler decides it (memoryProblem); `what` names them in the message.
void checkMemory(const std::string& what, std::uint64_t graphs, std::int64_t n,
                 std::uint64_t working, std::uint64_t bytesPerCell = 1);

// The graph on n nodes whose cell [a][b] is code(a, b), checked as a sample file's rows are;
// `label` is put before the problem of a graph among several. Every graph carries its own node
// count, so calls on graphs of different sizes, from several threads of a package, run at once.
template <typename Code>
GraphMatrix graphFromCodes(std::int32_t n, const std::string& label, Code&& code) {
  GraphMatrix graph(n);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b) {
      const std::int64_t value = code(a, b);
      if (auto problem = cellCodeProblem(graph, a, b, value))
        refuse(ProblemKind::Data, label + problem->what);
      graph[a][b] = static_cast<std::int32_t>(value);
    }
  return graph;
}

// The essential graph of `graph`, which is defined for chain graphs only: one with a
// semi-directed cycle (a directed cycle, say) is refused, as its "essential graph" would be a
// graph of no meaning.
GraphMatrix essentialGraphOfChainGraph(const GraphMatrix& graph);

// The MVR chain graphs whose essential graph is `essentialGraph`, found from the definitions as
// mvrcg-enumerate --members finds them: sized(count) once with their number, after the check
// that `count` graphs at `bytesPerCell` bytes a cell fit the memory available, then
// member(i, graph) for each, i from 0. A graph beyond the listing's bounds is refused as an
// Argument error, one that is no essential graph as a Data error.
void listClassMembers(const GraphMatrix& essentialGraph, std::uint64_t bytesPerCell,
                      const std::function<void(std::uint64_t)>& sized,
                      const std::function<void(std::uint64_t, const GraphView&)>& member);

// put(a, b, code) for every cell of the graph that is not EDGE_NONE.
template <typename Put>
void forEachEdgeCell(const GraphView& graph, std::int32_t n, Put&& put) {
  for (std::int32_t a = 0; a < n; ++a)
    forEachNeighbour(graph, a, 0, [&](std::int32_t b, std::int32_t code) { put(a, b, code); });
}

// The run seed, the generator and, per chain, its id, its seed (of its rand() sequence) and its
// accepted and proposed transitions: of chains sampled in memory, or of a run record.
struct ChainFacts {
  // Of chains sampled in memory: the steady-clock seconds (CLOCK_MONOTONIC, the clock of
  // Python's time.monotonic()) at which they started and at which all had finished.
  double started = 0;
  double finished = 0;
  std::uint32_t runSeed = 0;
  Generator generator = DEFAULT_GENERATOR;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> seeds;
  std::vector<std::int64_t> accepted;
  std::vector<std::int64_t> proposed;
  // Of chains sampled with a target ESS: the last check, which ended them.
  std::optional<TargetCheck> target;
};

// The checked arguments of sampleChains(), in the library's types.
struct ChainRequest {
  Generator generator = DEFAULT_GENERATOR;
  std::int32_t n = 0;
  std::int32_t transitions = 0;
  std::int64_t samples = 0;
  std::int64_t chains = 1;
  std::uint32_t firstChainId = 0;
  std::uint32_t runSeed = 0;
  EdgeBounds bounds;  // a restricted target, as the sampler's --max-edges and the like
  Kernel kernel = DEFAULT_KERNEL;
  // As mvrcg-sampler --target-ess: the chains meet at its checks and stop where it is reached.
  std::optional<std::int64_t> targetEss;
};

// "max_edges", "max_degree", "max_directed", "max_undirected", "max_bidirected": the bounds'
// names in the packages (the sampler's options without "--", "_" for "-"), in the order of
// EDGE_BOUND_NAMES.
std::string boundArgumentName(const EdgeBoundName& bound);

// The bounds max_edges, max_degree, max_directed, max_undirected and max_bidirected (the order
// of EDGE_BOUND_NAMES, each absent or a whole number), as the packages name them; bounds whose
// set the chain's moves do not connect on n nodes are refused with the sampler's message.
EdgeBounds edgeBoundsOf(const std::vector<std::optional<std::int64_t>>& bounds, std::int32_t n);

// The arguments checked as the sampler checks its command line, named as the packages name them
// (n_vars, its_between_samples, n_samples, chains, first_chain_id, seed, generator); without a
// seed, a fresh one (resolvedSeed), as the sampler's.
ChainRequest chainRequest(std::int64_t n, std::int64_t its, std::int64_t samples,
                          std::optional<std::int64_t> seed, std::int64_t chains,
                          std::int64_t firstChainId,
                          std::string_view generator = generatorName(DEFAULT_GENERATOR));

// The target ESS (1 to 100000000, or none) and the kernel by its name ("local" or "mixed", as
// the sampler's --target-ess and --kernel) into `request`, checked and named as the packages
// name them (target_ess, kernel).
void planRequest(ChainRequest& request, std::optional<std::int64_t> targetEss,
                 std::string_view kernel);

// The settings of mvrcg-count, checked and named as the packages name them (n, seed, threads,
// rel_error, share: "no_bidirected", "undirected_only" or none for a count, generator, and the
// bounds of edgeBoundsOf); levels whose chains would not fit the memory available are refused
// before any chain is made.
CountSettings countRequest(std::int64_t n, std::int64_t seed, std::int64_t threads, double relError,
                           const std::optional<std::string>& share, std::string_view generator,
                           const std::vector<std::optional<std::int64_t>>& bounds);

// Chains firstChainId .. + chains - 1 of the run seed, each on a thread of its own from the
// empty graph (within the request's bounds), with `sampled(k, i, graph)` for sample i of the k-th
// chain, exactly as the sampler writes it to a file (with a target ESS: up to the check that
// reached it, or all).
ChainFacts sampleChains(
    const ChainRequest& request,
    const std::function<void(std::size_t, std::int64_t, const GraphView&)>& sampled);

// The samples of a run record's chains, chain after chain, one at a time and in any layout of
// the run, as far as every chain has come (a stopped run's chains may have come unequally
// far), as mvrcg-summary reads them; the files are looked for beside the record, wherever the
// run wrote them.
class RecordSamples {
 public:
  // A record that cannot be read or used is refused with the reader's message.
  explicit RecordSamples(const std::string& recordPath);

  const RunRecord& record() const { return record_; }
  ChainFacts chainFacts() const;
  std::int32_t nodes() const { return record_.settings.nVars; }
  std::int64_t chains() const { return static_cast<std::int64_t>(record_.chains.size()); }
  std::int64_t samplesPerChain() const { return count_; }

  // The next sample with its chain id and index, put as forEachEdgeCell puts it, after
  // clear() has emptied the caller's graph; nothing after the last.
  // A file that cannot be read is refused as a File error, one that is not a graph of the run
  // as a Data error, with mvrcg-summary's message.
  std::optional<std::pair<std::uint32_t, std::int64_t>> next(
      const std::function<void()>& clear,
      const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& put);

 private:
  RunRecord record_;
  std::int64_t count_ = 0;
  std::size_t chain_ = 0;
  std::optional<ChainSampleReader> reader_;
};

}  // namespace mvrcg
