#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "chain/generator.hpp"
#include "graph/neighbour_rows.hpp"

namespace mvrcg {

// The last sample of a chain that keeps no graphs (layout none), from which a resumed chain goes
// on: the graph as its writer kept it, or the matrix text of a record read back. The copies of
// a chain's progress, which pass it from the chain to the record, share it instead of each
// holding its own. It never changes once made, so the copies may live on different threads; a
// record writes its text from the graph a line at a time, never holding the n x n cells' text.
class LastSample {
 public:
  LastSample() = default;
  LastSample(std::string text);  // NOLINT(google-explicit-constructor): the matrix text
  explicit LastSample(NeighbourRows graph);

  void clear();
  // Its matrix text, handed to take(piece) a line at a time ("" when there is none).
  void forEachLine(const std::function<void(std::string_view)>& take) const;
  // Its whole matrix text: the text read back itself, without a copy, or made from the graph.
  std::shared_ptr<const std::string> text() const;
  bool operator==(const LastSample& other) const { return *text() == *other.text(); }

 private:
  std::shared_ptr<const std::string> text_;
  std::shared_ptr<const NeighbourRows> graph_;
};

// How far one chain has come, as of its last sample on stable storage: with that sample, which is
// its live graph, everything that continuing the chain exactly needs.
struct ChainProgress {
  std::int64_t samplesCompleted = 0;
  std::int64_t samplesWritten = 0;  // the same: a sample that cannot be written stops the run
  std::int64_t accepted = 0;
  std::int64_t proposed = 0;
  SourceState generator;  // of the run's generator
  // The lengths of the chain's stream and statistics table that hold those samples: a resumed
  // run cuts them back to these.
  std::int64_t streamBytes = 0;
  std::int64_t statisticsBytes = 0;
  // Layout none, which keeps no graphs: the last sample, from which a resumed chain goes on.
  LastSample lastSample{};
};

// What the run record tells about one chain of the run.
struct ChainRecord {
  std::uint32_t id = 0;
  std::uint32_t seed = 0;
  ChainProgress progress;
};

}  // namespace mvrcg
