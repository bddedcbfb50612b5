#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "chain/generator.hpp"
#include "diagnostics/ess_target.hpp"
#include "graph/text_file.hpp"
#include "run/run_arguments.hpp"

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

// "running" while the run goes on (and after a kill), "stopped" after a signal, "complete".
enum class RunStatus { Running, Stopped, Complete };

// Everything needed to repeat a run exactly, to find all of its files and to resume it.
struct RunRecord {
  std::vector<std::string> arguments;  // as given, without the program name
  RunSettings settings;
  std::uint32_t runSeed = 0;  // the seed of chain 0 of the family, given or drawn
  bool seedFromClock = false;
  RunStatus status = RunStatus::Running;
  std::int64_t elapsedMilliseconds = 0;  // wall time of all sessions of the run so far
  std::string stopReason;                // why a stopped run stopped: a signal or a failed write
  std::vector<ChainRecord> chains;
  // --target-ess: the last check of the samples, if one was made. Read back are its sample
  // count, warm-up, spacing, kept samples and whether the target was reached.
  std::optional<TargetCheck> targetCheck;
};

// The largest run record that any reader takes, checked before the record is read, so that a
// device or a huge file named as a record is refused instead of filling the memory. A record
// holds a few hundred bytes per chain, and with layout none also the matrix text of each
// chain's last sample; a run whose record could grow beyond this is refused at its start.
inline constexpr std::size_t MAX_RUN_RECORD_BYTES = 64u << 20;

// Why a run of `settings` cannot keep its record within MAX_RUN_RECORD_BYTES, or none.
std::optional<Problem> recordSizeProblem(const RunSettings& settings);

// The record as JSON. Its "recordFormat" number grows when a member changes meaning; readers
// ignore members they do not know, so new members need no new number.
std::string runRecordText(const RunRecord& record);

// Writes the record beside the samples, at runRecordPath, atomically and onto stable storage.
std::optional<Problem> writeRunRecord(const RunRecord& record);

// The record in the file at `path`, checked to be complete and consistent in itself: every
// member of the kind and within the range it must have, its arguments giving its settings, and
// every chain with the seed and file names that the settings make and no more samples than they
// ask for. Otherwise why not: an error at line 0 whose message is a phrase that names the
// member (or the line and column of text that is not JSON) and what was expected there, or
// says "cannot read it" and why, for the callers to put in their own context.
Result<RunRecord> readRunRecord(const std::string& path);

// The same for the text of a record, with the phrase alone.
Result<RunRecord> runRecordFromText(std::string_view text);

}  // namespace mvrcg
