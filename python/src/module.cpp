// The extension module mvrcg._core: the chains, the validity test, the essential graph, the
// summary's statistics and diagnostics, the readers of a run's files and the drawing of a graph,
// over numpy arrays of edge codes.

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <algorithm>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "bindings/binding_services.hpp"
#include "counting/chain_graph_count.hpp"
#include "counting/count_estimate.hpp"
#include "diagnostics/diagnostics.hpp"
#include "diagnostics/warmup.hpp"
#include "essential/validity.hpp"
#include "graph/graph_export.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_svg.hpp"
#include "graph/sample_reader.hpp"
#include "run/layouts/layout_name.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/layouts/sample_stream.hpp"
#include "run/run_arguments.hpp"
#include "run/run_record.hpp"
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

// Raises `message` as an exception of `type`: the whole message, NUL bytes and all, and bytes of
// a path that are not UTF-8 as escapes.
void setPythonError(PyObject* type, const std::string& message) {
  PyObject* text = PyUnicode_DecodeUTF8(message.data(), static_cast<Py_ssize_t>(message.size()),
                                        "backslashreplace");
  if (text == nullptr) return;
  PyErr_SetObject(type, text);
  Py_DECREF(text);
}

PyObject* pythonErrorOf(ProblemKind kind) {
  switch (kind) {
    case ProblemKind::Argument:
    case ProblemKind::Data:
      return PyExc_ValueError;
    case ProblemKind::Read:
    case ProblemKind::Write:
      return PyExc_OSError;
    case ProblemKind::Memory:
      return PyExc_MemoryError;
    case ProblemKind::System:
      break;
  }
  return PyExc_RuntimeError;
}

// A new array from numpy.empty, which raises MemoryError when the memory cannot be had (an
// array_t made in C++ only tells of a null pointer then).
template <typename T>
py::array_t<T> emptyArray(const std::vector<py::ssize_t>& shape) {
  return py::module_::import("numpy")
      .attr("empty")(py::cast(shape), py::dtype::of<T>())
      .template cast<py::array_t<T>>();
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
    refuse(PyExc_TypeError,
           "edge codes must be an array of a signed or a small unsigned integer "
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
  // Converted by the constructor, which raises numpy's error (MemoryError for a copy that
  // cannot be had) where ensure() would drop it and give a null array.
  return py::array_t<std::int64_t, py::array::c_style | py::array::forcecast>(array);
}

// The graph of the n x n codes at `cells`, checked as a sample file's rows are.
GraphMatrix graphOf(const std::int64_t* cells, std::int32_t n, const std::string& which) {
  return graphFromCodes(
      n, which, [&](std::int32_t a, std::int32_t b) { return cells[std::int64_t{a} * n + b]; });
}

void copyCells(const GraphView& graph, std::int32_t n, std::int8_t* cells) {
  std::fill(cells, cells + std::int64_t{n} * n, std::int8_t{0});
  forEachEdgeCell(graph, n, [&](std::int32_t a, std::int32_t b, std::int32_t code) {
    cells[std::int64_t{a} * n + b] = static_cast<std::int8_t>(code);
  });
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
  auto result = emptyArray<std::int8_t>({n, n});
  std::int8_t* out = result.mutable_data();
  const std::int64_t* data = cells.data();
  {
    py::gil_scoped_release released;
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
  return graphSvg(graphOf(data, n, ""), caption);
}

// to_dot() and to_ggm(): the texts of mvrcg-convert --format dot and --format ggm.
template <typename Writer>
std::string graphText(const py::object& array, Writer writer) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  checkMemory("the graph", 1, n, 1);
  const std::int64_t* data = cells.data();
  py::gil_scoped_release released;
  return writer(graphOf(data, n, ""));
}

bool isEssential(const py::object& array) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  const std::int64_t* data = cells.data();
  py::gil_scoped_release released;
  return isEssentialGraph(graphOf(data, n, ""));
}

py::array_t<std::int8_t> essentialOf(const py::object& array) {
  return graphResult(array, "the essential graph", 3, &essentialGraphOfChainGraph);
}

// class_members(): the MVR chain graphs of an essential graph, as members x n x n codes.
py::array_t<std::int8_t> classMembersOf(const py::object& array) {
  const auto cells = cellsOf(array, 2);
  const std::int32_t n = nodesOf(cells);
  const GraphMatrix graph = graphOf(cells.data(), n, "");
  std::optional<py::array_t<std::int8_t>> result;
  std::int8_t* out = nullptr;
  {
    py::gil_scoped_release released;
    listClassMembers(
        graph, 1,
        [&](std::uint64_t count) {
          py::gil_scoped_acquire acquired;
          result = emptyArray<std::int8_t>({static_cast<py::ssize_t>(count), n, n});
          out = result->mutable_data();
        },
        [&](std::uint64_t i, const GraphView& member) {
          copyCells(member, n, out + static_cast<std::int64_t>(i) * n * n);
        });
  }
  return std::move(*result);
}

// The statistics of every graph of (..., n, n), as (..., STATISTIC_COUNT).
py::array_t<double> statisticsOf(const py::object& array) {
  const auto cells = cellsOf(array, 0);
  const std::int32_t n = nodesOf(cells);
  std::vector<py::ssize_t> shape(cells.shape(), cells.shape() + cells.ndim() - 2);
  shape.push_back(STATISTIC_COUNT);
  auto result = emptyArray<double>(shape);
  const py::ssize_t graphs = result.size() / static_cast<py::ssize_t>(STATISTIC_COUNT);
  double* out = result.mutable_data();
  const std::int64_t* data = cells.data();
  {
    py::gil_scoped_release released;
    for (py::ssize_t g = 0; g < graphs; ++g) {
      const GraphStatistics values =
          graphStatistics(graphOf(data + g * std::int64_t{n} * n, n, graphLabel(g, graphs)));
      std::copy(values.begin(), values.end(), out + g * static_cast<py::ssize_t>(STATISTIC_COUNT));
    }
  }
  return result;
}

using DrawsArray = py::array_t<double, py::array::c_style | py::array::forcecast>;

ChainDraws chainDrawsOf(const DrawsArray& draws) {
  if (draws.ndim() != 2 || draws.shape(0) < 1 || draws.shape(1) < 1)
    refuse(PyExc_ValueError,
           "draws must be a chains x samples array with at least one chain of "
           "at least one draw");
  ChainDraws chains(static_cast<std::size_t>(draws.shape(0)));
  for (py::ssize_t c = 0; c < draws.shape(0); ++c)
    chains[static_cast<std::size_t>(c)].assign(draws.data(c, 0), draws.data(c, 0) + draws.shape(1));
  return chains;
}

// warmup_end(): the warm-up of the chains (runWarmup, the rule of mvrcg-summary --warmup auto)
// and whether each chain's end was resolved.
py::tuple warmupEnd(const DrawsArray& draws) {
  const ChainDraws chains = chainDrawsOf(draws);
  std::vector<std::vector<const std::vector<double>*>> series;
  for (const auto& chain : chains) series.push_back({&chain});
  const RunWarmup end = runWarmup(series);
  return py::make_tuple(end.draws, end.resolved);
}

py::dict diagnostics(const DrawsArray& draws) {
  const Diagnostics d = diagnose(chainDrawsOf(draws));
  py::dict result;
  result["mean"] = d.mean;
  result["mcse"] = d.mcse ? py::object(py::float_(*d.mcse)) : py::object(py::none());
  result["ess_bulk"] = d.essBulk ? py::object(py::float_(*d.essBulk)) : py::object(py::none());
  result["rhat"] = d.rhat ? py::object(py::float_(*d.rhat)) : py::object(py::none());
  result["iat"] = d.iat ? py::object(py::float_(*d.iat)) : py::object(py::none());
  return result;
}

// count(): the estimate of mvrcg-count with the same settings, as a dict.
py::dict countGraphs(std::int64_t nVars, std::int64_t seed, std::int64_t threads, double relError,
                     const std::optional<std::string>& shareName, const std::string& generator,
                     const std::vector<std::optional<std::int64_t>>& bounds) {
  const CountSettings settings =
      countRequest(nVars, seed, threads, relError, shareName, generator, bounds);
  CountEstimate estimate;
  {
    py::gil_scoped_release released;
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
py::tuple sampleArrays(std::int64_t nVars, std::int64_t its, std::int64_t nSamples,
                       std::optional<std::int64_t> seed, std::int64_t chains,
                       std::int64_t firstChainId, const std::string& generator,
                       std::optional<std::int64_t> targetEss, const std::string& kernel,
                       const std::vector<std::optional<std::int64_t>>& bounds) {
  ChainRequest request = chainRequest(nVars, its, nSamples, seed, chains, firstChainId, generator);
  planRequest(request, targetEss, kernel);
  request.bounds = edgeBoundsOf(bounds, request.n);
  const std::int32_t n = request.n;
  checkMemory("the samples of " + counted(chains, "chain") + " x " + counted(nSamples, "sample"),
              static_cast<std::uint64_t>(chains * nSamples), n,
              4 * static_cast<std::uint64_t>(chains));

  auto samples = emptyArray<std::int8_t>({chains, nSamples, n, n});
  std::int8_t* cells = samples.mutable_data();
  const std::int64_t graphCells = std::int64_t{n} * n;
  ChainFacts sampled;
  {
    py::gil_scoped_release released;
    sampled = sampleChains(request, [&](std::size_t k, std::int64_t i, const GraphView& graph) {
      copyCells(graph, n, cells + (static_cast<std::int64_t>(k) * nSamples + i) * graphCells);
    });
  }
  py::object target = py::none();
  if (sampled.target) {
    const TargetCheck& check = *sampled.target;
    py::dict facts;
    facts["target_ess"] = *targetEss;
    facts["reached"] = check.reached;
    facts["samples"] = check.samples;
    facts["warmup_found"] = check.warmupFound;
    facts["warmup"] = check.warmup;
    facts["thin"] = check.thin;
    facts["kept"] = check.kept;
    facts["least_ess"] =
        check.leastEss ? py::object(py::float_(*check.leastEss)) : py::object(py::none());
    facts["largest_rhat"] =
        check.largestRhat ? py::object(py::float_(*check.largestRhat)) : py::object(py::none());
    target = facts;
  }
  return py::make_tuple(samples, sampled.accepted, sampled.proposed, sampled.runSeed, sampled.ids,
                        sampled.seeds, target, py::make_tuple(sampled.started, sampled.finished));
}

// The next sample of `samples` into the n x n int8 `cells`.
std::optional<std::pair<std::uint32_t, std::int64_t>> nextSample(RecordSamples& samples,
                                                                 std::int8_t* cells) {
  const std::int32_t n = samples.nodes();
  return samples.next([&] { std::fill(cells, cells + std::int64_t{n} * n, std::int8_t{0}); },
                      [&](std::int32_t a, std::int32_t b, std::int32_t code) {
                        cells[std::int64_t{a} * n + b] = static_cast<std::int8_t>(code);
                      });
}

// The record's facts, as read_run() gives them.
py::dict factsOf(const RecordSamples& samples) {
  const RunRecord& record = samples.record();
  py::dict facts;
  facts["n_vars"] = record.settings.nVars;
  facts["its_between_samples"] = record.settings.nItsBetweenSamples;
  facts["n_samples"] = samples.samplesPerChain();
  facts["layout"] = layoutName(record.settings.layout);
  facts["seed"] = record.runSeed;
  const ChainFacts chains = samples.chainFacts();
  facts["generator"] = generatorName(chains.generator);
  facts["chain_ids"] = chains.ids;
  facts["chain_seeds"] = chains.seeds;
  facts["accepted"] = chains.accepted;
  facts["proposed"] = chains.proposed;
  return facts;
}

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
  checkMemory("the samples of " + counted(chains, "chain") + " x " + counted(perChain, "sample"),
              static_cast<std::uint64_t>(chains * perChain), n, 2);
  auto cells = emptyArray<std::int8_t>({chains, perChain, n, n});
  std::int8_t* out = cells.mutable_data();
  {
    py::gil_scoped_release released;
    for (; nextSample(*samples, out); out += std::int64_t{n} * n) {
    }
  }
  return py::make_tuple(cells, factsOf(*samples));
}

// iter_run(): the samples of the record one at a time, holding one graph at once.
class RunReader {
 public:
  explicit RunReader(const std::string& recordPath) {
    py::gil_scoped_release released;
    samples_.emplace(recordPath);
  }

  py::dict facts() const { return factsOf(*samples_); }

  // (chain id, sample index, graph), or StopIteration after the last sample.
  py::tuple next() {
    const std::int32_t n = samples_->nodes();
    checkMemory("one sample", 1, n, 2);
    auto graph = emptyArray<std::int8_t>({n, n});
    std::int8_t* cells = graph.mutable_data();
    std::optional<std::pair<std::uint32_t, std::int64_t>> read;
    {
      py::gil_scoped_release released;
      read = nextSample(*samples_, cells);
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
  std::vector<std::string> names;
  for (const StatisticRow& row : STATISTICS) names.emplace_back(row.name);
  module.attr("STATISTICS") = py::tuple(py::cast(names));
  py::register_exception_translator([](std::exception_ptr failure) {
    try {
      if (failure) std::rethrow_exception(failure);
    } catch (const PythonError& error) {
      setPythonError(error.type, error.message);
    } catch (const Problem& error) {
      setPythonError(pythonErrorOf(error.kind), error.what);
    }
  });
  module.def("checked_graph", &checkedGraph, py::arg("graph"));
  module.def("is_essential_graph", &isEssential, py::arg("graph"));
  module.def("graph_svg", &graphDrawing, py::arg("graph"), py::arg("caption"));
  module.def("essential_graph_of", &essentialOf, py::arg("graph"));
  module.def(
      "graph_dot",
      [](const py::object& graph) {
        return graphText(graph, [](const GraphMatrix& g) { return dotText(g); });
      },
      py::arg("graph"));
  module.def(
      "graph_ggm",
      [](const py::object& graph) {
        return graphText(graph, [](const GraphMatrix& g) { return ggmText(g); });
      },
      py::arg("graph"));
  module.def("class_members", &classMembersOf, py::arg("graph"));
  module.def("statistics", &statisticsOf, py::arg("graphs"));
  module.def("diagnose", &diagnostics, py::arg("draws"));
  module.def("warmup_end", &warmupEnd, py::arg("draws"));
  module.def("sample", &sampleArrays, py::arg("n"), py::arg("its_between_samples"),
             py::arg("n_samples"), py::arg("seed"), py::arg("chains"), py::arg("first_chain_id"),
             py::arg("generator"), py::arg("target_ess"), py::arg("kernel"), py::arg("bounds"));
  module.def("count", &countGraphs, py::arg("n"), py::arg("seed"), py::arg("threads"),
             py::arg("rel_error"), py::arg("share"), py::arg("generator"), py::arg("bounds"));
  module.def("read_run", &readRun, py::arg("record"));
  py::class_<RunReader>(module, "RunReader")
      .def(py::init<const std::string&>(), py::arg("record"))
      .def("facts", &RunReader::facts)
      .def("__iter__", [](RunReader& reader) -> RunReader& { return reader; })
      .def("__next__", &RunReader::next);
}
