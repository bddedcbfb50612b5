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
#include "run/chain_record.hpp"
#include "run/run_settings.hpp"

namespace mvrcg {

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
