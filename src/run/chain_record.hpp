#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "chain/generator.hpp"

namespace mvrcg {

// A text that the copies of a chain's progress share instead of each holding its own: a last
// sample of layout none is the matrix text of n x n cells, which passes from the chain to the
// record through several copies of the progress. The text never changes once made, so the
// copies may live on different threads.
class SharedText {
 public:
  SharedText() = default;
  SharedText(std::string text)  // NOLINT(google-explicit-constructor): taken as the text
      : text_(std::make_shared<const std::string>(std::move(text))) {}

  const std::string& text() const { return text_ ? *text_ : EMPTY; }
  bool empty() const { return text().empty(); }
  void clear() { text_.reset(); }
  bool operator==(const SharedText& other) const { return text() == other.text(); }

 private:
  static inline const std::string EMPTY;
  std::shared_ptr<const std::string> text_;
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
  // Layout none, which keeps no graphs: the matrix text of the last sample, from which a
  // resumed chain goes on.
  SharedText lastSample{};
};

// What the run record tells about one chain of the run.
struct ChainRecord {
  std::uint32_t id = 0;
  std::uint32_t seed = 0;
  ChainProgress progress;
};

}  // namespace mvrcg
