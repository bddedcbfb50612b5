// The compiled part of the R package mvrcg: the chains, the readers of a run's files and the
// statistics of graphs, over the library shared with the Python module. A graph is an n x n
// integer matrix of edge codes, m[a + 1, b + 1] holding cell [a][b]; many graphs are an array
// n x n x ..., one graph after the other. A refusal of the library comes back as a list of class
// "mvrcg_failure" (kind, message), which the R side raises as a condition of its kind.

#include <Rcpp.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <iterator>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/binding_services.hpp"
#include "chain/random_source.hpp"
#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "essential/validity.hpp"
#include "graph/graph_export.hpp"
#include "run/chain_output.hpp"
#include "run/layouts/layout_name.hpp"
#include "summary/statistics.hpp"

namespace mvrcg {
namespace {

const char* kindName(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::Argument:
      return "argument";
    case ProblemKind::Data:
      return "data";
    case ProblemKind::Read:
    case ProblemKind::Write:
      return "file";
    case ProblemKind::Memory:
      return "memory";
    case ProblemKind::System:
      break;
  }
  return "system";
}

// body()'s result, or the refusal it raised as an "mvrcg_failure".
template <typename Body>
SEXP guarded(Body&& body) {
  try {
    return Rcpp::wrap(body());
  } catch (const Problem& error) {
    Rcpp::List failure = Rcpp::List::create(Rcpp::Named("kind") = kindName(error.kind),
                                            Rcpp::Named("message") = error.what);
    failure.attr("class") = "mvrcg_failure";
    return failure;
  }
}

// A whole number given to R as a number (R's 42 is a double), checked to be one.
std::int64_t wholeNumber(const char* name, double value) {
  if (!std::isfinite(value) || value != std::floor(value) || std::fabs(value) > 9.0e15) {
    char shown[32];
    std::snprintf(shown, sizeof shown, "%.15g", value);
    refuse(ProblemKind::Argument, std::string(name) + " takes a whole number, not " + shown);
  }
  return static_cast<std::int64_t>(value);
}

std::int32_t nodesOfDimensions(const Rcpp::IntegerVector& dims, std::size_t least) {
  if (static_cast<std::size_t>(dims.size()) < least || dims[0] != dims[1])
    refuse(ProblemKind::Argument, least == 2 && dims.size() == 2
                                      ? "a graph must be an n x n matrix of edge codes"
                                      : "graphs must be an n x n x ... array of edge codes");
  return dims[0];
}

// The dimensions of `codes`: those it has, or a matrix's for a vector of one code.
Rcpp::IntegerVector dimensionsOf(SEXP codes) {
  SEXP dims = Rf_getAttrib(codes, R_DimSymbol);
  if (Rf_isNull(dims)) refuse(ProblemKind::Argument, "edge codes must be a matrix or an array");
  return Rcpp::IntegerVector(dims);
}

// Graph g of the n x n x ... integer array at `cells`, checked.
GraphMatrix graphAt(const int* cells, std::int32_t n, R_xlen_t g, const std::string& label) {
  const int* own = cells + g * static_cast<R_xlen_t>(n) * n;
  return graphFromCodes(n, label, [&](std::int32_t a, std::int32_t b) {
    return own[a + static_cast<R_xlen_t>(b) * n];
  });
}

void putGraph(const GraphView& graph, std::int32_t n, int* cells) {
  std::fill(cells, cells + static_cast<R_xlen_t>(n) * n, 0);
  forEachEdgeCell(graph, n, [&](std::int32_t a, std::int32_t b, std::int32_t code) {
    cells[a + static_cast<R_xlen_t>(b) * n] = code;
  });
}

Rcpp::IntegerVector graphArray(std::int32_t n, std::int64_t samples, std::int64_t chains) {
  Rcpp::IntegerVector cells(static_cast<R_xlen_t>(n) * n * samples * chains);
  cells.attr("dim") =
      Rcpp::IntegerVector{n, n, static_cast<int>(samples), static_cast<int>(chains)};
  return cells;
}

Rcpp::NumericVector numbers(const std::vector<std::uint32_t>& values) {
  return Rcpp::NumericVector(values.begin(), values.end());
}

Rcpp::NumericVector numbers(const std::vector<std::int64_t>& values) {
  return Rcpp::NumericVector(values.begin(), values.end());
}

std::int32_t checkedCodes(const Rcpp::IntegerVector& cells, std::size_t least) {
  return nodesOfDimensions(dimensionsOf(cells), least);
}

// How many n x n graphs an array of these dimensions holds.
R_xlen_t graphsIn(const Rcpp::IntegerVector& dims) {
  R_xlen_t count = 1;
  for (R_xlen_t d = 2; d < dims.size(); ++d) count *= dims[d];
  return count;
}

// A run's facts as the list of an mvrcg_run, beside its graphs.
Rcpp::List runFacts(std::int32_t n, std::int32_t transitions, std::int64_t samples,
                    const ChainFacts& chains) {
  return Rcpp::List::create(Rcpp::Named("n") = n, Rcpp::Named("its_between_samples") = transitions,
                            Rcpp::Named("n_samples") = static_cast<double>(samples),
                            Rcpp::Named("seed") = static_cast<double>(chains.runSeed),
                            Rcpp::Named("generator") = std::string(generatorName(chains.generator)),
                            Rcpp::Named("chain_ids") = numbers(chains.ids),
                            Rcpp::Named("chain_seeds") = numbers(chains.seeds),
                            Rcpp::Named("accepted") = numbers(chains.accepted),
                            Rcpp::Named("proposed") = numbers(chains.proposed));
}

// The bounds max_edges ... max_bidirected of EDGE_BOUND_NAMES' order, NA where absent.
std::vector<std::optional<std::int64_t>> boundsOf(const Rcpp::NumericVector& given) {
  std::vector<std::optional<std::int64_t>> bounds;
  for (R_xlen_t k = 0; k < given.size() && k < static_cast<R_xlen_t>(std::size(EDGE_BOUND_NAMES));
       ++k) {
    if (Rcpp::NumericVector::is_na(given[k])) {
      bounds.emplace_back();
    } else {
      bounds.emplace_back(wholeNumber(boundArgumentName(EDGE_BOUND_NAMES[k]).c_str(), given[k]));
    }
  }
  return bounds;
}

// The first `kept` of the `samples` samples of every chain of an array of graphArray().
Rcpp::IntegerVector firstSamples(const Rcpp::IntegerVector& graphs, std::int32_t n,
                                 std::int64_t samples, std::int64_t chains, std::int64_t kept) {
  Rcpp::IntegerVector first = graphArray(n, kept, chains);
  const R_xlen_t graphCells = static_cast<R_xlen_t>(n) * n;
  for (std::int64_t k = 0; k < chains; ++k) {
    const auto from = graphs.begin() + static_cast<R_xlen_t>(k * samples) * graphCells;
    std::copy(from, from + static_cast<R_xlen_t>(kept) * graphCells,
              first.begin() + static_cast<R_xlen_t>(k * kept) * graphCells);
  }
  return first;
}

// What a run planned to a target ESS decided at its last check, as list elements.
Rcpp::List targetFacts(std::int64_t targetEss, const TargetCheck& check) {
  auto optional = [](const std::optional<double>& value) { return value ? *value : NA_REAL; };
  return Rcpp::List::create(Rcpp::Named("target_ess") = static_cast<double>(targetEss),
                            Rcpp::Named("reached") = check.reached,
                            Rcpp::Named("samples") = static_cast<double>(check.samples),
                            Rcpp::Named("warmup_found") = check.warmupFound,
                            Rcpp::Named("warmup") = static_cast<double>(check.warmup),
                            Rcpp::Named("thin") = static_cast<double>(check.thin),
                            Rcpp::Named("kept") = static_cast<double>(check.kept),
                            Rcpp::Named("least_ess") = optional(check.leastEss),
                            Rcpp::Named("largest_rhat") = optional(check.largestRhat));
}

// The facts of the record of `samples`, with its layout.
Rcpp::List factsOf(const RecordSamples& samples) {
  const RunSettings& settings = samples.record().settings;
  Rcpp::List facts = runFacts(settings.nVars, settings.nItsBetweenSamples,
                              samples.samplesPerChain(), samples.chainFacts());
  facts.push_back(std::string(layoutName(settings.layout)), "layout");
  return facts;
}

std::optional<std::pair<std::uint32_t, std::int64_t>> nextSample(RecordSamples& samples,
                                                                 int* cells) {
  const std::int32_t n = samples.nodes();
  return samples.next([&] { std::fill(cells, cells + static_cast<R_xlen_t>(n) * n, 0); },
                      [&](std::int32_t a, std::int32_t b, std::int32_t code) {
                        cells[a + static_cast<R_xlen_t>(b) * n] = code;
                      });
}

}  // namespace
}  // namespace mvrcg

using namespace mvrcg;

// [[Rcpp::export(.core_version)]]
std::string coreVersion() { return MVRCG_VERSION; }

// The statistic names, as the columns of the statistics table name them.
// [[Rcpp::export(.core_statistic_names)]]
Rcpp::CharacterVector coreStatisticNames() {
  Rcpp::CharacterVector names;
  for (const StatisticRow& row : STATISTICS) names.push_back(row.column);
  return names;
}

// [[Rcpp::export(.core_sample)]]
SEXP coreSample(double n, double its, double samples, Rcpp::Nullable<Rcpp::NumericVector> seed,
                double chains, double firstChainId, std::string generator,
                Rcpp::Nullable<Rcpp::NumericVector> targetEss, std::string kernel,
                Rcpp::NumericVector bounds) {
  return guarded([&] {
    std::optional<std::int64_t> given;
    if (seed.isNotNull()) given = wholeNumber("seed", Rcpp::NumericVector(seed)[0]);
    ChainRequest request =
        chainRequest(wholeNumber("n_vars", n), wholeNumber("its_between_samples", its),
                     wholeNumber("n_samples", samples), given, wholeNumber("chains", chains),
                     wholeNumber("first_chain_id", firstChainId), generator);
    std::optional<std::int64_t> target;
    if (targetEss.isNotNull())
      target = wholeNumber("target_ess", Rcpp::NumericVector(targetEss)[0]);
    planRequest(request, target, kernel);
    request.bounds = edgeBoundsOf(boundsOf(bounds), request.n);
    const std::int32_t nodes = request.n;
    checkMemory("the samples of " + counted(request.chains, "chain") + " x " +
                    counted(request.samples, "sample"),
                static_cast<std::uint64_t>(request.chains * request.samples), nodes,
                4 * static_cast<std::uint64_t>(request.chains), sizeof(int));
    Rcpp::IntegerVector graphs = graphArray(nodes, request.samples, request.chains);
    int* cells = graphs.begin();
    const R_xlen_t graphCells = static_cast<R_xlen_t>(nodes) * nodes;
    const ChainFacts sampled =
        sampleChains(request, [&](std::size_t k, std::int64_t i, const GraphView& graph) {
          const R_xlen_t graphIndex = static_cast<R_xlen_t>(k) * request.samples + i;
          putGraph(graph, nodes, cells + graphIndex * graphCells);
        });
    // A planned run holds the samples up to the check that ended it.
    const std::int64_t held = sampled.target ? sampled.target->samples : request.samples;
    Rcpp::List run = runFacts(nodes, request.transitions, held, sampled);
    run.push_front(held == request.samples
                       ? graphs
                       : firstSamples(graphs, nodes, request.samples, request.chains, held),
                   "graphs");
    run.push_back(kernel, "kernel");
    if (sampled.target) run.push_back(targetFacts(*request.targetEss, *sampled.target), "target");
    return run;
  });
}

// The estimate of mvrcg-count with these settings (a count, or a share with `share`).
// [[Rcpp::export(.core_count)]]
SEXP coreCount(double n, double seed, double threads, double relError,
               Rcpp::Nullable<Rcpp::CharacterVector> share, std::string generator,
               Rcpp::NumericVector bounds) {
  return guarded([&] {
    std::optional<std::string> wanted;
    if (share.isNotNull()) wanted = Rcpp::as<std::string>(Rcpp::CharacterVector(share)[0]);
    const CountSettings settings = countRequest(wholeNumber("n", n), wholeNumber("seed", seed),
                                                wholeNumber("threads", threads), relError, wanted,
                                                generator, boundsOf(bounds));
    const CountEstimate estimate = estimateCount(settings);
    const auto levels = estimate.levels.size();
    Rcpp::CharacterVector set(levels), subset(levels);
    Rcpp::NumericVector ratio(levels), standardError(levels), ess(levels), transitions(levels);
    for (std::size_t k = 0; k < levels; ++k) {
      const LevelRatio& level = estimate.levels[k];
      set[k] = boundsText(level.outer);
      subset[k] = boundsText(level.inner);
      ratio[k] = level.ratio;
      standardError[k] = level.standardError;
      ess[k] = level.effectiveSampleSize;
      transitions[k] = static_cast<double>(level.transitions);
    }
    Rcpp::List result = Rcpp::List::create(
        Rcpp::Named("estimate") = estimate.estimate,
        Rcpp::Named("standard_error") = estimate.standardError,
        Rcpp::Named("interval") = Rcpp::NumericVector{estimate.low, estimate.high},
        Rcpp::Named("levels") = Rcpp::List::create(
            Rcpp::Named("set") = set, Rcpp::Named("subset") = subset, Rcpp::Named("ratio") = ratio,
            Rcpp::Named("standard_error") = standardError, Rcpp::Named("ess") = ess,
            Rcpp::Named("transitions") = transitions),
        Rcpp::Named("transitions") = static_cast<double>(estimate.transitions),
        Rcpp::Named("n") = settings.n, Rcpp::Named("bounds") = boundsText(settings.bounds),
        Rcpp::Named("seed") = static_cast<double>(settings.seed),
        Rcpp::Named("threads") = static_cast<double>(settings.threads),
        Rcpp::Named("generator") = std::string(generatorName(settings.generator)));
    if (settings.share == Share::None) {
      result.push_back(static_cast<double>(estimate.baseSize), "base_size");
      result.push_back(chainGraphCount(settings.n), "chain_graphs");
    } else {
      result.push_back(std::string(shareName(settings.share)), "share");
    }
    return result;
  });
}

// The statistics of every graph of an n x n x ... array, as a matrix of one column per graph.
// [[Rcpp::export(.core_statistics)]]
SEXP coreStatistics(Rcpp::IntegerVector graphs) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graphs, 2);
    const R_xlen_t count = graphsIn(dimensionsOf(graphs));
    Rcpp::NumericMatrix values(STATISTIC_COUNT, count);
    for (R_xlen_t g = 0; g < count; ++g) {
      const GraphStatistics statistics = graphStatistics(
          graphAt(graphs.begin(), n, g, count == 1 ? "" : "graph " + std::to_string(g + 1) + ": "));
      std::copy(statistics.begin(), statistics.end(), values.begin() + g * STATISTIC_COUNT);
    }
    return values;
  });
}

// The graph checked, with its dimensions only.
// [[Rcpp::export(.core_checked_graph)]]
SEXP coreCheckedGraph(Rcpp::IntegerVector graph) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graph, 2);
    if (Rf_xlength(graph) != static_cast<R_xlen_t>(n) * n)
      refuse(ProblemKind::Argument, "a graph must be an n x n matrix of edge codes");
    Rcpp::IntegerVector cells(static_cast<R_xlen_t>(n) * n);
    cells.attr("dim") = Rcpp::IntegerVector{n, n};
    putGraph(graphAt(graph.begin(), n, 0, ""), n, cells.begin());
    return cells;
  });
}

// [[Rcpp::export(.core_is_essential_graph)]]
SEXP coreIsEssentialGraph(Rcpp::IntegerVector graph) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graph, 2);
    return isEssentialGraph(graphAt(graph.begin(), n, 0, ""));
  });
}

// [[Rcpp::export(.core_essential_graph_of)]]
SEXP coreEssentialGraphOf(Rcpp::IntegerVector graph) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graph, 2);
    checkMemory("the essential graph", 1, n, 3, sizeof(int));
    Rcpp::IntegerVector cells(static_cast<R_xlen_t>(n) * n);
    cells.attr("dim") = Rcpp::IntegerVector{n, n};
    putGraph(essentialGraphOfChainGraph(graphAt(graph.begin(), n, 0, "")), n, cells.begin());
    return cells;
  });
}

// The MVR chain graphs whose essential graph is `graph`, as an n x n x members array.
// [[Rcpp::export(.core_class_members)]]
SEXP coreClassMembers(Rcpp::IntegerVector graph) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graph, 2);
    const R_xlen_t graphCells = static_cast<R_xlen_t>(n) * n;
    Rcpp::IntegerVector members;
    listClassMembers(
        graphAt(graph.begin(), n, 0, ""), sizeof(int),
        [&](std::uint64_t count) {
          members = Rcpp::IntegerVector(graphCells * static_cast<R_xlen_t>(count));
          members.attr("dim") = Rcpp::IntegerVector{n, n, static_cast<int>(count)};
        },
        [&](std::uint64_t i, const GraphView& member) {
          putGraph(member, n, members.begin() + static_cast<R_xlen_t>(i) * graphCells);
        });
    return members;
  });
}

// The graph's cells as ggm's adjacency codes.
// [[Rcpp::export(.core_ggm_codes)]]
SEXP coreGgmCodes(Rcpp::IntegerVector graph) {
  return guarded([&] {
    const std::int32_t n = checkedCodes(graph, 2);
    Rcpp::IntegerVector cells(static_cast<R_xlen_t>(n) * n);
    cells.attr("dim") = Rcpp::IntegerVector{n, n};
    forEachEdgeCell(graphAt(graph.begin(), n, 0, ""), n,
                    [&](std::int32_t a, std::int32_t b, std::int32_t code) {
                      cells[a + static_cast<R_xlen_t>(b) * n] = ggmCode(code);
                    });
    return cells;
  });
}

// Every sample that all chains of the record have completed, with the record's facts.
// [[Rcpp::export(.core_read_run)]]
SEXP coreReadRun(std::string record) {
  return guarded([&] {
    RecordSamples samples(record);
    const std::int32_t n = samples.nodes();
    const std::int64_t perChain = samples.samplesPerChain();
    checkMemory("the samples of " + counted(samples.chains(), "chain") + " x " +
                    counted(perChain, "sample"),
                static_cast<std::uint64_t>(samples.chains() * perChain), n, 2, sizeof(int));
    Rcpp::IntegerVector graphs = graphArray(n, perChain, samples.chains());
    for (int* out = graphs.begin(); nextSample(samples, out); out += static_cast<R_xlen_t>(n) * n) {
    }
    Rcpp::List run = factsOf(samples);
    run.push_front(graphs, "graphs");
    return run;
  });
}

// A reader of the record's samples, one at a time.
// [[Rcpp::export(.core_open_reader)]]
SEXP coreOpenReader(std::string record) {
  return guarded([&] {
    Rcpp::XPtr<RecordSamples> reader(new RecordSamples(record), true);
    return Rcpp::List::create(Rcpp::Named("reader") = reader,
                              Rcpp::Named("facts") = factsOf(*reader));
  });
}

// The next sample of the reader as list(chain, sample, graph), or NULL after the last.
// [[Rcpp::export(.core_next_sample)]]
SEXP coreNextSample(SEXP reader) {
  return guarded([&]() -> SEXP {
    Rcpp::XPtr<RecordSamples> samples(reader);
    if (samples.get() == nullptr) refuse(ProblemKind::Argument, "the reader is closed");
    const std::int32_t n = samples->nodes();
    checkMemory("one sample", 1, n, 2, sizeof(int));
    Rcpp::IntegerVector graph(static_cast<R_xlen_t>(n) * n);
    graph.attr("dim") = Rcpp::IntegerVector{n, n};
    const auto read = nextSample(*samples, graph.begin());
    if (!read) return R_NilValue;
    return Rcpp::List::create(Rcpp::Named("chain") = static_cast<double>(read->first),
                              Rcpp::Named("sample") = static_cast<double>(read->second),
                              Rcpp::Named("graph") = graph);
  });
}
