// The extension module mvrcg._core: the chains, the validity test, the essential graph, the
// summary's statistics and diagnostics, the readers of a run's files and the drawing of a graph,
// over numpy arrays of edge codes.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <ctime>
#include <exception>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "chain/chain.hpp"
#include "chain/chain_samples.hpp"
#include "chain/chain_seed.hpp"
#include "chain/random_source.hpp"
#include "common/physical_memory.hpp"
#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "essential/essential_graph.hpp"
#include "essential/validity.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_svg.hpp"
#include "graph/sample_reader.hpp"
#include "run/run_arguments.hpp"
#include "run/layout_name.hpp"
#include "run/run_record.hpp"
#include "run/sample_layout.hpp"
#include "run/sample_stream.hpp"
#include "summary/diagnostics.hpp"
#include "summary/statistics.hpp"

namespace py = pybind11;

namespace mvrcg {
namespace {

// A Python exception of the given type, thrown from C++ anywhere (also without the GIL) and
// raised once the call is back in Python.
struct PythonError {
  PyObject* type;
  std::string message;
};

[[noreturn]] void refuse(PyObject* type, std::string message) {
  throw PythonError{type, std::move(message)};
}

// Every routine of the library takes the node count from the process-wide nodeCount, so the
// calls of this module take turns: a lease holds the lock and the count for one call. It is
// only ever taken with the GIL released, so that a call waiting for it never holds up Python.
std::mutex nodeCountLock;

class NodeCountLease {
 public:
  explicit NodeCountLease(std::int32_t n) : lock_(nodeCountLock) { nodeCount = n; }

 private:
  std::lock_guard<std::mutex> lock_;
};

// Refuses an array of `graphs` graphs of `n` nodes (one byte a cell) that with `working` more
// graphs in the library's form would not fit this machine's memory, before anything is
// allocated.
void checkMemory(const std::string& what, std::uint64_t graphs, std::int64_t n,
                 std::uint64_t working) {
  __extension__ using Wide = unsigned __int128;
  const Wide cells = static_cast<Wide>(n) * static_cast<Wide>(n);
  const Wide matrixBytes =
      cells * sizeof(std::int32_t) + static_cast<Wide>(n) * sizeof(std::vector<std::int32_t>);
  const Wide bytes = cells * graphs + matrixBytes * working;
  const std::uint64_t memory = physicalMemory();
  if (memory == 0 || bytes <= memory) return;
  constexpr std::uint64_t MIB = 1024 * 1024;
  const Wide needed = bytes / MIB;
  refuse(PyExc_MemoryError,
         what + " on " + std::to_string(n) + " nodes need " +
             (needed > UINT64_MAX ? std::string("more than 2^64 bytes")
                                  : std::to_string(static_cast<std::uint64_t>(needed)) + " MiB") +
             ", more than the " + std::to_string(memory / MIB) + " MiB of memory of this machine");
}

std::int64_t checkedRange(const char* name, std::int64_t value, std::int64_t low,
                          std::int64_t high) {
  if (value < low || value > high)
    refuse(PyExc_ValueError, std::string(name) + " takes an integer from " + std::to_string(low) +
                                 " to " + std::to_string(high) + ", not " +
                                 std::to_string(value));
  return value;
}

// The cells of the square arrays in `array`, whose last two dimensions are n x n, as 64-bit
// codes in C order. A type other than an integer one, or one that does not fit 64 signed bits
// whole, is refused; the codes themselves are checked as each graph is taken.
py::array_t<std::int64_t, py::array::c_style> cellsOf(const py::object& given,
                                                       std::size_t dimensions) {
  const py::array array = py::array::ensure(given);
  if (!array) refuse(PyExc_TypeError, "edge codes must be an array of integers");
  const py::dtype type = array.dtype();
  const char kind = type.kind();
  if (!(kind == 'i' || (kind == 'u' && type.itemsize() < 8)))
    refuse(PyExc_TypeError, "edge codes must be an array of a signed or a small unsigned integer "
                            "type (int8 is enough), got " +
                                py::str(static_cast<const py::handle&>(type)).cast<std::string>());
  const auto ndim = static_cast<std::size_t>(array.ndim());
  const bool square = ndim >= 2 && array.shape(static_cast<py::ssize_t>(ndim - 1)) ==
                                       array.shape(static_cast<py::ssize_t>(ndim - 2));
  if ((dimensions != 0 && ndim != dimensions) || !square) {
    // Built by appending: GCC 12 misreads "literal" + std::string as an overlapping copy.
    std::string message = dimensions == 2 ? "a graph must be an n x n array"
                                          : "graphs must be an array of n x n arrays";
    message += " of edge codes, got shape (";
    for (std::size_t d = 0; d < ndim; ++d) {
      if (d) message += ", ";
      message += std::to_string(array.shape(static_cast<py::ssize_t>(d)));
    }
    message += ndim == 1 ? ",)" : ")";
    refuse(PyExc_ValueError, message);
  }
  return py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>::ensure(array);
}

// The graph of the n x n codes at `cells` (nodeCount is n), checked as a sample file's rows are.
GraphMatrix graphOf(const std::int64_t* cells, std::int32_t n, const std::string& which) {
  GraphMatrix graph;
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b) {
      const std::int64_t code = cells[std::int64_t{a} * n + b];
      if (auto problem = cellCodeProblem(graph, a, b, code)) refuse(PyExc_ValueError, which + *problem);
      graph[a][b] = static_cast<std::int32_t>(code);
    }
  return graph;
}

void copyCells(const GraphView& graph, std::int32_t n, std::int8_t* cells) {
  for (std::int32_t a = 0; a < n; ++a) {
    std::int8_t* row = cells + std::int64_t{a} * n;
    std::fill(row, row + n, std::int8_t{0});
    forEachNeighbour(graph, a, 0,
                     [&](std::int32_t b, std::int32_t code) { row[b] = static_cast<std::int8_t>(code); });
  }
}

std::int32_t nodesOf(const py::array& cells) {
  const auto n = cells.shape(cells.ndim() - 1);
  if (n > INT32_MAX) refuse(PyExc_ValueError, "graphs of more than 2147483647 nodes");
  return static_cast<std::int32_t>(n);
}

// "graph 3: " before the problem of one graph among several.
std::string graphLabel(py::ssize_t index, py::ssize_t count) {
  return count == 1 ? std::string() : "graph " + std::to_string(index) + ": ";
}

// The graph of `array` checked, made into `transform` of it with the GIL released, and given
// back as int8 codes; `graphs` is how many graphs of its size that takes at once.
template <typename Transform>
py::array_t<std::int8_t> graphResult(const py::object& array, const char* what, int graphs,
                                     Transform transform) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  checkMemory(what, 1, n, graphs);
  py::array_t<std::int8_t> result({py::ssize_t{n}, py::ssize_t{n}});
  std::int8_t* out = result.mutable_data();
  const std::int64_t* data = cells.data();
  {
    py::gil_scoped_release released;
    NodeCountLease lease(n);
    copyCells(transform(graphOf(data, n, "")), n, out);
  }
  return result;
}

// The graph checked and copied.
py::array_t<std::int8_t> checkedGraph(const py::object& array) {
  return graphResult(array, "the graph", 1, [](GraphMatrix graph) { return graph; });
}

// to_svg(): the drawing of mvrcg-summary's report page.
std::string graphDrawing(const py::object& array, const std::string& caption) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  checkMemory("the graph", 1, n, 1);
  const std::int64_t* data = cells.data();
  py::gil_scoped_release released;
  NodeCountLease lease(n);
  return graphSvg(graphOf(data, n, ""), caption);
}

bool isEssential(const py::object& array) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  const std::int64_t* data = cells.data();
  py::gil_scoped_release released;
  NodeCountLease lease(n);
  return isEssentialGraph(graphOf(data, n, ""));
}

py::array_t<std::int8_t> essentialOf(const py::object& array) {
  return graphResult(array, "the essential graph", 3,
                     [](const GraphMatrix& graph) { return essentialGraphOf(graph); });
}

// The statistics of every graph of (..., n, n), as (..., STATISTIC_COUNT).
py::array_t<double> statisticsOf(const py::object& array) {
  const auto cells = cellsOf(array, 0);
  const std::int32_t n = nodesOf(cells);
  std::vector<py::ssize_t> shape(cells.shape(), cells.shape() + cells.ndim() - 2);
  shape.push_back(STATISTIC_COUNT);
  py::array_t<double> result(shape);
  const py::ssize_t graphs = result.size() / static_cast<py::ssize_t>(STATISTIC_COUNT);
  double* out = result.mutable_data();
  const std::int64_t* data = cells.data();
  {
    py::gil_scoped_release released;
    NodeCountLease lease(n);
    for (py::ssize_t g = 0; g < graphs; ++g) {
      const GraphStatistics values =
          graphStatistics(graphOf(data + g * std::int64_t{n} * n, n, graphLabel(g, graphs)));
      std::copy(values.begin(), values.end(), out + g * static_cast<py::ssize_t>(STATISTIC_COUNT));
    }
  }
  return result;
}

py::dict diagnostics(const py::array_t<double, py::array::c_style | py::array::forcecast>& draws) {
  if (draws.ndim() != 2 || draws.shape(0) < 1 || draws.shape(1) < 1)
    refuse(PyExc_ValueError, "draws must be a chains x samples array with at least one chain of "
                             "at least one draw");
  ChainDraws chains(static_cast<std::size_t>(draws.shape(0)));
  for (py::ssize_t c = 0; c < draws.shape(0); ++c)
    chains[static_cast<std::size_t>(c)].assign(draws.data(c, 0), draws.data(c, 0) + draws.shape(1));
  const Diagnostics d = diagnose(chains);
  py::dict result;
  result["mean"] = d.mean;
  result["mcse"] = d.mcse ? py::object(py::float_(*d.mcse)) : py::object(py::none());
  result["ess_bulk"] = d.essBulk ? py::object(py::float_(*d.essBulk)) : py::object(py::none());
  result["rhat"] = d.rhat ? py::object(py::float_(*d.rhat)) : py::object(py::none());
  return result;
}

struct ChainOutcome {
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;
  std::exception_ptr failure;
};

// The keywords max_edges and so on, in the order of EDGE_BOUND_NAMES, as bounds that the chain's
// moves connect on n nodes.
EdgeBounds boundsOf(const std::vector<std::optional<std::int64_t>>& bounds, std::int32_t n) {
  EdgeBounds edgeBounds;
  for (std::size_t k = 0; k < bounds.size() && k < std::size(EDGE_BOUND_NAMES); ++k) {
    if (!bounds[k]) continue;
    std::string keyword = std::string(EDGE_BOUND_NAMES[k].option).substr(2);
    std::replace(keyword.begin(), keyword.end(), '-', '_');
    edgeBounds.*EDGE_BOUND_NAMES[k].member =
        static_cast<std::int32_t>(checkedRange(keyword.c_str(), *bounds[k], 0, INT32_MAX));
  }
  if (const auto problem = boundsProblem(edgeBounds, n)) refuse(PyExc_ValueError, *problem);
  return edgeBounds;
}

// count(): the estimate of mvrcg-count with the same settings, as a dict.
py::dict countGraphs(std::int64_t nVars, std::int64_t seed, std::int64_t threads, double relError,
                     const std::optional<std::string>& shareName,
                     const std::vector<std::optional<std::int64_t>>& bounds) {
  CountSettings settings;
  settings.n = static_cast<std::int32_t>(checkedRange("n", nVars, 0, 4096));
  settings.seed = static_cast<std::uint32_t>(checkedRange("seed", seed, 0, UINT32_MAX));
  settings.threads = static_cast<unsigned>(checkedRange("threads", threads, 1, 1024));
  if (!(relError > 0.0 && relError < 1.0))
    refuse(PyExc_ValueError, "rel_error must lie between 0 and 1, got " + std::to_string(relError));
  settings.relativeError = relError;
  if (shareName) {
    const auto share = shareNamed(*shareName);
    if (!share) refuse(PyExc_ValueError, "share must be no_bidirected or undirected_only, got '" + *shareName + "'");
    settings.share = *share;
  }
  settings.bounds = boundsOf(bounds, settings.n);
  CountEstimate estimate;
  {
    py::gil_scoped_release released;
    NodeCountLease lease(settings.n);
    estimate = estimateCount(settings);
  }
  py::list levels;
  for (const LevelRatio& level : estimate.levels) {
    py::dict entry;
    entry["set"] = boundsText(level.outer);
    entry["subset"] = boundsText(level.inner);
    entry["ratio"] = level.ratio;
    entry["standard_error"] = level.standardError;
    entry["ess"] = level.effectiveSampleSize;
    entry["transitions"] = level.transitions;
    levels.append(entry);
  }
  py::dict result;
  result["estimate"] = estimate.estimate;
  result["standard_error"] = estimate.standardError;
  result["interval"] = py::make_tuple(estimate.low, estimate.high);
  result["levels"] = levels;
  result["transitions"] = estimate.transitions;
  if (settings.share == Share::None) {
    result["base_size"] = estimate.baseSize;
    result["chain_graphs"] = py::int_(py::str(chainGraphCount(settings.n)));
  }
  return result;
}

// sample(): chains firstChainId .. + chains - 1 of the run seed, each on a thread of its own,
// every sample copied into the array as the sampler writes it to a file.
py::tuple sampleChains(std::int64_t nVars, std::int64_t its, std::int64_t nSamples,
                       std::optional<std::int64_t> seed, std::int64_t chains,
                       std::int64_t firstChainId, const std::vector<std::optional<std::int64_t>>& bounds) {
  if (nVars < 0) refuse(PyExc_ValueError, "n_vars must not be negative, got " + std::to_string(nVars));
  const auto n = static_cast<std::int32_t>(checkedRange("n_vars", nVars, 0, INT32_MAX));
  const auto transitions =
      static_cast<std::int32_t>(checkedRange("its_between_samples", its, 0, INT32_MAX));
  checkedRange("n_samples", nSamples, 0, INT32_MAX);
  checkedRange("chains", chains, 1, MAX_CHAINS);
  checkedRange("first_chain_id", firstChainId, 0, UINT32_MAX - (chains - 1));
  const auto runSeed = static_cast<std::uint32_t>(
      seed ? checkedRange("seed", *seed, 0, UINT32_MAX) : std::time(nullptr));
  const EdgeBounds edgeBounds = boundsOf(bounds, n);
  checkMemory("the samples of " + std::to_string(chains) + " chains x " +
                  std::to_string(nSamples) + " samples",
              static_cast<std::uint64_t>(chains * nSamples), n, 4 * static_cast<std::uint64_t>(chains));

  py::array_t<std::int8_t> samples({py::ssize_t{chains}, py::ssize_t{nSamples}, py::ssize_t{n},
                                    py::ssize_t{n}});
  std::int8_t* cells = samples.mutable_data();
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> seeds;
  for (std::int64_t k = 0; k < chains; ++k) {
    ids.push_back(static_cast<std::uint32_t>(firstChainId + k));
    seeds.push_back(chainSeed(runSeed, ids.back()));
  }
  std::vector<ChainOutcome> outcomes(static_cast<std::size_t>(chains));
  {
    py::gil_scoped_release released;
    NodeCountLease lease(n);
    const std::int64_t graphCells = std::int64_t{n} * n;
    auto chainThread = [&](std::size_t k) {
      ChainOutcome& outcome = outcomes[k];
      try {
        CRandSource random(seeds[k]);
        Chain chain(GraphMatrix(), edgeBounds);
        std::int8_t* own = cells + static_cast<std::int64_t>(k) * nSamples * graphCells;
        takeChainSamples(
            chain, random, 0, nSamples, transitions, outcome.accepted, outcome.proposed,
            [] { return false; }, [](bool) {},
            [&](std::int64_t i, const GraphView& graph) { copyCells(graph, n, own + i * graphCells); });
      } catch (...) {
        outcome.failure = std::current_exception();
      }
    };
    std::string threadProblem;
    {
      std::vector<std::jthread> threads;
      try {
        for (std::size_t k = 0; k < outcomes.size(); ++k) threads.emplace_back(chainThread, k);
      } catch (const std::system_error& error) {
        threadProblem = "cannot start a thread for each of " + std::to_string(chains) +
                        " chains: " + error.what();
      }
    }
    if (!threadProblem.empty()) refuse(PyExc_RuntimeError, threadProblem);
    for (const ChainOutcome& outcome : outcomes)
      if (outcome.failure) std::rethrow_exception(outcome.failure);
  }
  std::vector<std::int64_t> accepted;
  std::vector<std::int64_t> proposed;
  for (const ChainOutcome& outcome : outcomes) {
    accepted.push_back(outcome.accepted);
    proposed.push_back(outcome.proposed);
  }
  return py::make_tuple(samples, accepted, proposed, runSeed, ids, seeds);
}

// The record at `path`, with its save path moved to the record's own folder, so that its files
// are found wherever the reader runs.
RunRecord recordAt(const std::string& path) {
  auto read = readRunRecord(path);
  if (const auto* why = std::get_if<std::string>(&read))
    refuse(PyExc_ValueError, "cannot use the run record " + path + ": " + *why);
  RunRecord record = std::get<RunRecord>(std::move(read));
  std::string& savePath = record.settings.savePath;
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  savePath = folder + savePath.substr(savePath.rfind('/') + 1);
  return record;
}

// The samples of a run record's chains, chain after chain, one at a time and in either layout
// of the run: as far as every chain has come (a stopped run's chains may have come unequally
// far), as mvrcg-summary reads them.
class RecordSamples {
 public:
  explicit RecordSamples(const std::string& recordPath) : record_(recordAt(recordPath)) {
    count_ = record_.settings.nSamples;
    for (const ChainRecord& chain : record_.chains)
      count_ = std::min(count_, chain.progress.samplesCompleted);
  }

  std::int32_t nodes() const { return record_.settings.nVars; }
  std::int64_t chains() const { return static_cast<std::int64_t>(record_.chains.size()); }
  std::int64_t samplesPerChain() const { return count_; }

  // The next sample's cells into `cells`, with its chain id and index; nothing after the last.
  // nodeCount must be nodes(). A file that cannot be read raises OSError, one that is not a
  // graph of the run ValueError, with mvrcg-summary's message.
  std::optional<std::pair<std::uint32_t, std::int64_t>> next(std::int8_t* cells) {
    while (chain_ < record_.chains.size()) {
      const std::uint32_t id = record_.chains[chain_].id;
      if (!reader_) reader_.emplace(record_.settings, id, count_);
      SampleRead read = reader_->next();
      if (const auto* error = std::get_if<ReadError>(&read))
        refuse(error->line == 0 ? PyExc_OSError : PyExc_ValueError, describe(*error));
      if (const auto* sample = std::get_if<NumberedGraph>(&read)) {
        copyCells(sample->graph, nodes(), cells);
        return std::pair{id, sample->index};
      }
      reader_.reset();
      ++chain_;
    }
    return std::nullopt;
  }

  py::dict facts() const {
    py::dict facts;
    facts["n_vars"] = record_.settings.nVars;
    facts["its_between_samples"] = record_.settings.nItsBetweenSamples;
    facts["n_samples"] = count_;
    facts["layout"] = layoutName(record_.settings.layout);
    facts["seed"] = record_.runSeed;
    std::vector<std::uint32_t> ids;
    std::vector<std::uint32_t> seeds;
    std::vector<std::int64_t> accepted;
    std::vector<std::int64_t> proposed;
    for (const ChainRecord& chain : record_.chains) {
      ids.push_back(chain.id);
      seeds.push_back(chain.seed);
      accepted.push_back(chain.progress.accepted);
      proposed.push_back(chain.progress.proposed);
    }
    facts["chain_ids"] = ids;
    facts["chain_seeds"] = seeds;
    facts["accepted"] = accepted;
    facts["proposed"] = proposed;
    return facts;
  }

 private:
  RunRecord record_;
  std::int64_t count_ = 0;
  std::size_t chain_ = 0;
  std::optional<ChainSampleReader> reader_;
};

// read_run(): every sample of the record in one array.
py::tuple readRun(const std::string& recordPath) {
  std::optional<RecordSamples> samples;
  {
    py::gil_scoped_release released;
    samples.emplace(recordPath);
  }
  const std::int32_t n = samples->nodes();
  const std::int64_t chains = samples->chains();
  const std::int64_t perChain = samples->samplesPerChain();
  checkMemory("the samples of " + std::to_string(chains) + " chains x " +
                  std::to_string(perChain) + " samples",
              static_cast<std::uint64_t>(chains * perChain), n, 2);
  py::array_t<std::int8_t> cells({py::ssize_t{chains}, py::ssize_t{perChain}, py::ssize_t{n},
                                  py::ssize_t{n}});
  std::int8_t* out = cells.mutable_data();
  {
    py::gil_scoped_release released;
    NodeCountLease lease(n);
    for (; samples->next(out); out += std::int64_t{n} * n) {
    }
  }
  return py::make_tuple(cells, samples->facts());
}

// iter_run(): the samples of the record one at a time, holding one graph at once.
class RunReader {
 public:
  explicit RunReader(const std::string& recordPath) {
    py::gil_scoped_release released;
    samples_.emplace(recordPath);
  }

  py::dict facts() const { return samples_->facts(); }

  // (chain id, sample index, graph), or StopIteration after the last sample.
  py::tuple next() {
    const std::int32_t n = samples_->nodes();
    checkMemory("one sample", 1, n, 2);
    py::array_t<std::int8_t> graph({py::ssize_t{n}, py::ssize_t{n}});
    std::int8_t* cells = graph.mutable_data();
    std::optional<std::pair<std::uint32_t, std::int64_t>> read;
    {
      py::gil_scoped_release released;
      NodeCountLease lease(n);
      read = samples_->next(cells);
    }
    if (!read) throw py::stop_iteration();
    return py::make_tuple(read->first, read->second, graph);
  }

 private:
  std::optional<RecordSamples> samples_;
};

}  // namespace
}  // namespace mvrcg

PYBIND11_MODULE(_core, module) {
  using namespace mvrcg;
  module.doc() = "The C++ core of mvrcg; use the package mvrcg.";
  module.attr("__version__") = MVRCG_VERSION;
  std::vector<std::string> names(STATISTIC_NAMES.begin(), STATISTIC_NAMES.end());
  module.attr("STATISTICS") = py::tuple(py::cast(names));
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const PythonError& error) {
      PyErr_SetString(error.type, error.message.c_str());
    }
  });
  module.def("checked_graph", &checkedGraph, py::arg("graph"));
  module.def("is_essential_graph", &isEssential, py::arg("graph"));
  module.def("graph_svg", &graphDrawing, py::arg("graph"), py::arg("caption"));
  module.def("essential_graph_of", &essentialOf, py::arg("graph"));
  module.def("statistics", &statisticsOf, py::arg("graphs"));
  module.def("diagnose", &diagnostics, py::arg("draws"));
  module.def("sample", &sampleChains, py::arg("n"), py::arg("its_between_samples"),
             py::arg("n_samples"), py::arg("seed"), py::arg("chains"), py::arg("first_chain_id"),
             py::arg("bounds"));
  module.def("count", &countGraphs, py::arg("n"), py::arg("seed"), py::arg("threads"),
             py::arg("rel_error"), py::arg("share"), py::arg("bounds"));
  module.def("read_run", &readRun, py::arg("record"));
  py::class_<RunReader>(module, "RunReader")
      .def(py::init<const std::string&>(), py::arg("record"))
      .def("facts", &RunReader::facts)
      .def("__iter__", [](RunReader& reader) -> RunReader& { return reader; })
      .def("__next__", &RunReader::next);
}
