/*
 * Checks the arguments a binding passes in, runs chains in parallel, lists equivalence classes and
 * reads recorded samples back one at a time. Refusals are thrown, so a binding can catch them in
 * one place and turn them into its own kind of error. For sampling, chainRequest builds the
 * request, planRequest and edgeBoundsOf complete it, checkMemory comes before the caller allocates
 * its array, and sampleChains runs last. Graphs reach the caller through callbacks that write into
 * storage the caller owns. A RecordSamples carries its position from one next() call to the next.
 */
#include "bindings/binding_services.hpp"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <ctime>
#include <exception>
#include <stop_token>
#include <string>
#include <system_error>
#include <variant>

#include "chain/chain.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "common/memory_budget.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "essential/essential_graph.hpp"
#include "essential/semidirected_cycle.hpp"
#include "graph/edge_counts.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/run_arguments.hpp"
#include "run/run_files.hpp"
#include "sampling/chain_samples.hpp"
#include "sampling/chain_threads.hpp"
#include "sampling/target_plan.hpp"
#include "summary/sample_set.hpp"

namespace mvrcg {

// Does not return, so callers may use a value straight after testing it, as generatorArgument
// dereferences its optional.
void refuse(ProblemKind kind, std::string message) { throw problemOf(kind, std::move(message)); }

std::string counted(std::int64_t count, const std::string& word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// Both ends are allowed. Callers narrow the returned value to 32 bits, so low and high must fit
// the type they cast to.
std::int64_t checkedRange(const char* name, std::int64_t value, std::int64_t low,
                          std::int64_t high) {
  if (value < low || value > high)
    refuse(ProblemKind::Argument, std::string(name) + " takes an integer from " +
                                      std::to_string(low) + " to " + std::to_string(high) +
                                      ", not " + std::to_string(value));
  return value;
}

// Adds the result's cells to the matrices held while working, and refuses before anything is
// allocated. For 2 chains of 100 samples on 10 nodes with 4-byte cells, the result takes 100 * 200
// * 4 = 80000 bytes, and working = 8 adds eight GraphMatrix objects with their storage. n is cast
// to 32 bits, so it must already be in range.
void checkMemory(const std::string& what, std::uint64_t graphs, std::int64_t n,
                 std::uint64_t working, std::uint64_t bytesPerCell) {
  const ByteCount cells = static_cast<ByteCount>(n) * static_cast<ByteCount>(n);
  const ByteCount matrix =
      sizeof(GraphMatrix) + GraphMatrix::allocatedBytes(static_cast<std::int32_t>(n));
  if (auto problem =
          memoryProblem(what + " on " + std::to_string(n) + " nodes",
                        cells * graphs * bytesPerCell + matrix * working, memoryAvailable()))
    refuse(ProblemKind::Memory, problem->what);
}

GraphMatrix essentialGraphOfChainGraph(const GraphMatrix& graph) {
  if (hasSemidirectedCycle(graph))
    refuse(ProblemKind::Data, "the graph is not a chain graph: it has a semi-directed cycle");
  return essentialGraphOf(graph);
}

// sized runs exactly once, after the count and the memory check have passed and before the first
// member, so the caller can allocate there. member then receives indices rising from 0, which the
// R binding uses as offsets into that array. Nothing is allocated by the caller if the graph is
// refused.
void listClassMembers(const GraphMatrix& essentialGraph, std::uint64_t bytesPerCell,
                      const std::function<void(std::uint64_t)>& sized,
                      const std::function<void(std::uint64_t, const GraphView&)>& member) {
  if (const auto problem = enumeration::memberListingProblem(essentialGraph))
    refuse(ProblemKind::Argument, problem->what);
  const std::optional<std::uint64_t> count = enumeration::classMemberCount(essentialGraph);
  if (!count)
    refuse(ProblemKind::Data, "the graph is not the essential graph of any MVR chain graph");
  checkMemory("the members of the class", *count, essentialGraph.nodes(), 1, bytesPerCell);
  sized(*count);
  std::uint64_t index = 0;
  enumeration::forEachClassMember(
      essentialGraph, [&](const GraphMatrix& graph) { member(index++, GraphView(graph)); });
}

// Drops the option's two leading characters and turns dashes into underscores, so an option
// spelled --max-edges is reported as max_edges, the name a caller of the binding typed.
std::string boundArgumentName(const EdgeBoundName& bound) {
  std::string keyword = std::string(bound.option).substr(2);
  std::replace(keyword.begin(), keyword.end(), '-', '_');
  return keyword;
}

// Bounds are matched to EDGE_BOUND_NAMES by position, so the caller must keep that order. An
// absent entry, or a list that ends early, leaves the member's default, and entries past the last
// name are ignored. boundsProblem runs after the loop because it judges the bounds together and
// against n.
EdgeBounds edgeBoundsOf(const std::vector<std::optional<std::int64_t>>& bounds, std::int32_t n) {
  EdgeBounds edgeBounds;
  for (std::size_t k = 0; k < bounds.size() && k < std::size(EDGE_BOUND_NAMES); ++k) {
    if (!bounds[k]) continue;
    edgeBounds.*EDGE_BOUND_NAMES[k].member = static_cast<std::int32_t>(
        checkedRange(boundArgumentName(EDGE_BOUND_NAMES[k]).c_str(), *bounds[k], 0, INT32_MAX));
  }
  if (const auto problem = boundsProblem(edgeBounds, n))
    refuse(ProblemKind::Argument, problem->what);
  return edgeBounds;
}

namespace {
// The random source named `generator` ("philox" or "rand"), refused naming the argument.
Generator generatorArgument(std::string_view generator) {
  const auto named = generatorNamed(generator);
  if (!named)
    refuse(ProblemKind::Argument,
           "generator must be " + generatorNames() + ", got '" + std::string(generator) + "'");
  return *named;
}
}  // namespace

ChainRequest chainRequest(std::int64_t n, std::int64_t its, std::int64_t samples,
                          std::optional<std::int64_t> seed, std::int64_t chains,
                          std::int64_t firstChainId, std::string_view generator) {
  if (n < 0) refuse(ProblemKind::Argument, "n_vars must not be negative, got " + std::to_string(n));
  ChainRequest request;
  request.n = static_cast<std::int32_t>(checkedRange("n_vars", n, 0, INT32_MAX));
  request.transitions =
      static_cast<std::int32_t>(checkedRange("its_between_samples", its, 0, INT32_MAX));
  request.samples = checkedRange("n_samples", samples, 0, INT32_MAX);
  request.chains = checkedRange("chains", chains, 1, MAX_CHAINS);
  // The upper limit keeps the last chain's id within 32 bits: with 4 chains the highest first id
  // is 4294967292, giving ids up to 4294967295. chains must be checked before this line, since the
  // limit is computed from it.
  request.firstChainId = static_cast<std::uint32_t>(
      checkedRange("first_chain_id", firstChainId, 0, UINT32_MAX - (chains - 1)));
  // The seed is resolved here, once, so that every chain and the facts reported afterwards share
  // the same runSeed even when the caller gave none.
  request.runSeed = resolvedSeed(
      seed ? std::optional(static_cast<std::uint32_t>(checkedRange("seed", *seed, 0, UINT32_MAX)))
           : std::nullopt);
  request.generator = generatorArgument(generator);
  return request;
}

CountSettings countRequest(std::int64_t n, std::int64_t seed, std::int64_t threads, double relError,
                           const std::optional<std::string>& share, std::string_view generator,
                           const std::vector<std::optional<std::int64_t>>& bounds) {
  CountSettings settings;
  settings.n = static_cast<std::int32_t>(checkedRange("n", n, 0, MAX_COUNT_NODES));
  settings.seed = static_cast<std::uint32_t>(checkedRange("seed", seed, 0, UINT32_MAX));
  settings.threads = static_cast<unsigned>(checkedRange("threads", threads, 1, 1024));
  // Written as a negated condition so that NaN is refused too: comparisons with NaN are false,
  // which makes the whole test true.
  if (!(relError >= MIN_RELATIVE_ERROR && relError < 1.0))
    refuse(ProblemKind::Argument, "rel_error must be at least " +
                                      std::to_string(MIN_RELATIVE_ERROR) + " and below 1, got " +
                                      std::to_string(relError));
  settings.relativeError = relError;
  if (share) {
    const auto named = shareNamed(*share);
    if (!named)
      refuse(ProblemKind::Argument, "share must be " + shareNames() + ", got '" + *share + "'");
    settings.share = *named;
  }
  settings.generator = generatorArgument(generator);
  // Needs settings.n, and the memory check after it needs the finished settings, so these two
  // steps stay last.
  settings.bounds = edgeBoundsOf(bounds, settings.n);
  if (const auto problem = countMemoryProblem(settings)) refuse(ProblemKind::Memory, problem->what);
  return settings;
}

namespace {
// One chain's results. Only that chain's thread writes them, and the calling thread reads them
// once the threads are done, so there is no lock.
struct ChainOutcome {
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;
  std::exception_ptr failure;
};

// Seconds on the steady clock.
double monotonicSeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
}  // namespace

void planRequest(ChainRequest& request, std::optional<std::int64_t> targetEss,
                 std::string_view kernel) {
  if (targetEss) request.targetEss = checkedRange("target_ess", *targetEss, 1, 100000000);
  const std::optional<Kernel> named = kernelNamed(kernel);
  if (!named)
    refuse(ProblemKind::Argument,
           "kernel takes " + kernelNames("\"") + ", not \"" + std::string(kernel) + "\"");
  request.kernel = *named;
}

// Runs one thread per chain. sampled is called from those threads at the same time, with the
// chain's position k (not its id) and the sample's index i, so it must write to a separate place
// for each pair; the R binding uses graph k * samples + i. With a target, a chain can end before
// request.samples, and result.target tells how many samples count.
ChainFacts sampleChains(
    const ChainRequest& request,
    const std::function<void(std::size_t, std::int64_t, const GraphView&)>& sampled) {
  ChainFacts result;
  result.runSeed = request.runSeed;
  result.generator = request.generator;
  for (std::int64_t k = 0; k < request.chains; ++k) {
    // Ids run on from firstChainId, so a first id of 3 with 2 chains gives 3 and 4. Seeds derive
    // from the run seed and the id, not from the position k.
    result.ids.push_back(request.firstChainId + static_cast<std::uint32_t>(k));
    result.seeds.push_back(chainSeed(request.runSeed, result.ids.back()));
  }
  // Sized before any thread starts and never resized, so the reference each thread takes to its
  // element stays valid.
  std::vector<ChainOutcome> outcomes(static_cast<std::size_t>(request.chains));
  std::optional<TargetPlan> plan;
  if (request.targetEss)
    plan.emplace(
        static_cast<double>(*request.targetEss), request.samples,
        std::vector<std::vector<EdgeStatistics>>(static_cast<std::size_t>(request.chains)));
  std::stop_source failed;  // a failing chain releases the others from the plan's checks
  auto chainThread = [&](std::size_t k) {
    ChainOutcome& outcome = outcomes[k];
    try {
      Chain chain(GraphMatrix(request.n), request.bounds, request.kernel);
      bool planEnded = false;
      withSource(startState(request.generator, request.runSeed, result.ids[k]), [&](auto& random) {
        takeChainSamples(
            chain, random, 0, request.samples, request.transitions, outcome.accepted,
            outcome.proposed, [&] { return planEnded; }, [](bool) {},
            [&](std::int64_t i, const GraphView& graph) {
              sampled(k, i, graph);
              if (plan) {
                // The sample must be in the plan before goOn is asked about i + 1, the number this
                // chain has now taken: at i = 99 the plan already holds the 100th. The answer
                // reaches the sampling loop through planEnded; without a target it stays false and
                // the chain runs to request.samples.
                plan->sampleTaken(k, edgeStatistics(edgeCounts(graph)));
                planEnded = !plan->goOn(i + 1, failed.get_token());
              }
            });
      });
    } catch (...) {
      // An exception leaving a thread's function would end the process, so it is kept here and
      // rethrown on the calling thread.
      outcome.failure = std::current_exception();
      failed.request_stop();
    }
  };
  std::string threadProblem;
  result.started = monotonicSeconds();
  try {
    // The outcomes are read after this scope closes, so the threads must have been joined by then.
    // chainThread catches its own exceptions, which leaves the handler below to failures in
    // starting threads.
    ChainThreads threads(outcomes.size(), [&](std::stop_token, std::size_t k) { chainThread(k); });
  } catch (const std::system_error& error) {
    threadProblem = "cannot start a thread for each of " + counted(request.chains, "chain") + ": " +
                    error.what();
  }
  result.finished = monotonicSeconds();
  // Tested before the outcomes, because a chain that never started has no failure and would pass
  // as one with zero counts.
  if (!threadProblem.empty()) refuse(ProblemKind::System, threadProblem);
  for (const ChainOutcome& outcome : outcomes) {
    // With several failures, the one of the lowest chain position is raised, whichever happened
    // first.
    if (outcome.failure) std::rethrow_exception(outcome.failure);
    result.accepted.push_back(outcome.accepted);
    result.proposed.push_back(outcome.proposed);
  }
  if (plan) result.target = plan->lastCheck();
  return result;
}

namespace {
RunRecord recordAt(const std::string& path) {
  auto read = readRunRecord(path);
  if (const auto* why = std::get_if<Problem>(&read))
    refuse(ProblemKind::Data, "cannot use the run record " + why->where + ": " + why->what);
  return std::get<RunRecord>(std::move(read));
}
}  // namespace

RecordSamples::RecordSamples(const std::string& recordPath) : record_(recordAt(recordPath)) {
  if (!layoutType(record_.settings.layout).keepsGraphs)
    refuse(ProblemKind::Data, "the run of " + recordPath + " keeps no graphs (layout " +
                                  std::string(layoutName(record_.settings.layout)) +
                                  "), only its statistics tables");
  count_ = sampleSetOfRecord(record_, recordPath).samplesPerChain;
  std::string& savePath = record_.settings.savePath;
  // Replaced before any reader exists, since next() opens its readers from record_.settings.
  savePath = savePathBesideRecord(savePath, recordPath);
}

// The accepted and proposed counts are each chain's recorded progress as it stands, not cut down
// to the count_ samples that next() reads.
ChainFacts RecordSamples::chainFacts() const {
  ChainFacts facts;
  facts.runSeed = record_.runSeed;
  facts.generator = record_.settings.generator;
  for (const ChainRecord& chain : record_.chains) {
    facts.ids.push_back(chain.id);
    facts.seeds.push_back(chain.seed);
    facts.accepted.push_back(chain.progress.accepted);
    facts.proposed.push_back(chain.progress.proposed);
  }
  return facts;
}

// Reads the chains in record order with one reader open at a time. If two chains yield 3 samples
// each, the fourth call finds the first reader at its end, drops it, and returns the second
// chain's first sample; the seventh call returns nothing, as do later ones. A chain without
// samples is passed over.
std::optional<std::pair<std::uint32_t, std::int64_t>> RecordSamples::next(
    const std::function<void()>& clear,
    const std::function<void(std::int32_t, std::int32_t, std::int32_t)>& put) {
  while (chain_ < record_.chains.size()) {
    const std::uint32_t id = record_.chains[chain_].id;
    if (!reader_) reader_.emplace(record_.settings, id, count_);
    SampleRead read = reader_->next();
    // A problem with no line number is reported as a failed read, and one tied to a line as bad
    // data.
    if (const auto* error = std::get_if<Problem>(&read))
      refuse(error->line == 0 ? ProblemKind::Read : ProblemKind::Data, describe(*error));
    if (const auto* sample = std::get_if<NumberedGraph>(&read)) {
      // put is called for edge cells only, so without clearing first, edges of the previous sample
      // would remain in a reused buffer.
      clear();
      forEachEdgeCell(sample->graph, nodes(), put);
      return std::pair{id, sample->index};
    }
    reader_.reset();
    ++chain_;
  }
  return std::nullopt;
}

}  // namespace mvrcg
