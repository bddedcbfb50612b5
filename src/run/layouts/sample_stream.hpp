#pragma once

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "graph/edge_counts.hpp"
#include "graph/graph_matrix.hpp"
#include "graph/graph_view.hpp"
#include "graph/sample_reader.hpp"

namespace mvrcg {

// The sample stream of one chain: a text file (or gzip of it), one line per sample after a
// header line, every line ended by "\n":
//
//   #mvrcg-samples 1 n_vars=<n> chain=<id>
//   <sample index>\t<edge list>
//
// The sample index counts from 0, as the per-sample files' names do, one up from line to line.
// The edge list is the one-line form of edgesOf: each pair a < b with an edge once, in ascending
// order, "a->b", "a<-b", "a-b" (undirected) or "a<->b", separated by ", "; "(no edges)" for a
// graph without edges. The "1" is the format's version.
std::string streamHeader(std::int32_t nVars, std::uint32_t chainId);

// Appends the line of sample `index` to `text`: of `graph`, or with the edge list `edges`.
void appendStreamLine(std::string& text, std::int64_t index, const GraphView& graph);
void appendStreamLine(std::string& text, std::int64_t index, std::string_view edges);

// One graph of a run, with its sample index.
struct NumberedGraph {
  std::int64_t index = 0;
  GraphMatrix graph{0};
  EdgeCounts counts;  // of `graph`, taken while it was read
};
struct EndOfSamples {};
using SampleRead = std::variant<NumberedGraph, EndOfSamples, Problem>;

// One sample of a run read for its statistics only, without its graph.
struct NumberedCounts {
  std::int64_t index = 0;
  EdgeCounts counts;
};
using SampleCountsRead = std::variant<NumberedCounts, EndOfSamples, Problem>;

// Reads a chain's sample stream, plain or gzip (told apart by its content), one graph at a
// time: memory stays at one line and a read buffer however long the stream is. Every line is
// checked strictly; an error names the file, the line (the header is line 1) and what was
// expected there, and ends the reading. Graphs have `nodes` nodes, which the header must name.
//
// With a `byteLimit`, only the file's first so many bytes are read, as if the file ended there:
// what a run record counts of a stream that may hold more.
class SampleStreamReader {
 public:
  SampleStreamReader(std::string path, std::int32_t nodes, std::uint32_t chainId,
                     std::int64_t byteLimit = std::numeric_limits<std::int64_t>::max());
  SampleStreamReader(SampleStreamReader&&) noexcept;
  ~SampleStreamReader();

  // The next sample, EndOfSamples after the last line, or why the stream cannot be read on.
  SampleRead next();
  // The same, checked alike, without the sample's graph: a reader that wants its statistics
  // builds no matrix per sample, and lastGraph() gives the graph of the last one read so.
  SampleCountsRead nextCounts();
  // The graph of the last sample that nextCounts() read; the empty graph before the first.
  GraphMatrix lastGraph() const;

 private:
  class Source;
  Problem errorHere(const std::string& message) const;
  // The next line after the header (which it checks), or the end, or why neither.
  std::variant<std::string_view, EndOfSamples, Problem> nextLine();
  // The next sample, set in `graph` where one is given, else its edge list kept in lastEdges_.
  SampleCountsRead nextSample(GraphMatrix* graph);

  std::string path_;
  std::int32_t nodes_;
  std::string header_;
  std::unique_ptr<Source> source_;
  std::string gathered_;  // a line that crosses from one chunk into the next
  // The edge list of the last sample that nextCounts() read, "(no edges)" before the first,
  // and its counts.
  std::string lastEdges_;
  EdgeCounts lastCounts_;
  std::size_t line_ = 0;
  std::int64_t nextIndex_ = 0;
  bool done_ = false;
};

}  // namespace mvrcg
