#include "sampler/run_reports.hpp"

#include <cstdint>
#include <cstdio>
#include <sstream>

#include "graph/text_file.hpp"
#include "run/chain_output.hpp"
#include "run/run_files.hpp"
#include "sampler/sampler_messages.hpp"

namespace mvrcg {

namespace {

std::string ratioLine(const std::string& label, std::int64_t accepted, std::int64_t proposed) {
  std::ostringstream line;
  line << "Percentage of successful transitions" << label << ": "
       << static_cast<double>(accepted) / static_cast<double>(proposed);
  return line.str();
}

std::string timeLine(const Stopwatch& stopwatch) {
  std::ostringstream line;
  line << "Calculation time: " << stopwatch.minutes() << " min";
  return line.str();
}

// A path as a shell reads it back: as it is when it holds only characters that no shell treats
// specially, else in single quotes.
std::string shellWord(const std::string& text) {
  if (!text.empty() && text.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ"
                                              "0123456789_-+=/.,:@%") == std::string::npos)
    return text;
  std::string quoted = "'";
  for (const char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return quoted + "'";
}

// What a run planned to a precision came to at its last check: "Target ESS N reached after S
// samples per chain: ..." or "Target ESS N not reached in S samples per chain: ...", with the
// warm-up, the spacing, the samples kept and the least ESS and largest R-hat of the statistics.
std::string targetLine(std::uint32_t target, const TargetCheck& check) {
  std::ostringstream line;
  line << "Target ESS " << target << (check.reached ? " reached after " : " not reached in ")
       << check.samples << " samples per chain: warm-up ";
  if (check.warmupFound)
    line << check.warmup;
  else
    line << "not found (at least half of the samples)";
  line << ", --thin " << check.thin << " (" << check.kept << " samples kept per chain)";
  if (check.leastEss)
    line << ", least ESS " << static_cast<std::int64_t>(*check.leastEss) << " ("
         << statisticRow(check.leastEssStatistic).column << ")";
  if (check.largestRhat) {
    char rhat[32];
    std::snprintf(rhat, sizeof rhat, "%.3f", *check.largestRhat);
    line << ", largest R-hat " << rhat << " (" << statisticRow(check.largestRhatStatistic).column
         << ")";
  }
  return line.str();
}

}  // namespace

int reportStop(Supervisor& supervisor, RunRecord& record, const std::string& cause,
               const std::string& reason, int status, std::ostream& err) {
  record.stopReason = reason;
  const bool saved = supervisor.writeRecord(RunStatus::Stopped);
  const RunTotals totals = RunTotals::of(record);
  const std::string recordPath = runRecordPath(record.settings);
  const std::string stopped = "stopped by " + cause + " after " + std::to_string(totals.completed) +
                              " of " + std::to_string(samplesDue(record.settings)) + " samples; ";
  const std::string command = std::string(SAMPLER_PROGRAM) + " --resume " + shellWord(recordPath);
  if (saved) {
    reportError(err,
                stopped + recordPath + " keeps every chain's state as of its last sample on disk");
    reportError(err, "to resume: " + command);
    return status;
  }
  // The record on disk is the last one written, which still says "running": a resume goes on
  // from what it counts, and writes again whatever came after.
  const std::int64_t counted = supervisor.samplesOnDisk();
  reportError(err, stopped + recordPath +
                       " could not be updated: it still says \"running\" and counts " +
                       std::to_string(counted) + " of them");
  reportError(err,
              (counted == 0 ? "to resume, which starts every chain again from its first sample: "
                            : "to resume from those " + std::to_string(counted) + " samples: ") +
                  command);
  return status;
}

int reportCompletion(Supervisor& supervisor, RunRecord& record, const Stopwatch& stopwatch,
                     std::ostream& chatter, std::ostream& out, std::ostream& err) {
  chatter << "Sampling=>Done" << std::endl;
  const RunTotals totals = RunTotals::of(record);
  out << ratioLine("", totals.accepted, totals.proposed) << std::endl;
  if (record.chains.size() > 1)
    for (const auto& chain : record.chains)
      out << ratioLine(" in chain " + std::to_string(chain.id), chain.progress.accepted,
                       chain.progress.proposed)
          << std::endl;
  out << timeLine(stopwatch) << std::endl;
  if (record.settings.targetEss && record.targetCheck)
    out << targetLine(*record.settings.targetEss, *record.targetCheck) << std::endl;

  for (const auto& chain : record.chains)
    if (const auto error =
            writeTextFile(summaryFilePath(record.settings, chain.id),
                          ratioLine("", chain.progress.accepted, chain.progress.proposed) + "\n" +
                              timeLine(stopwatch) + "\n",
                          Durability::Synced)) {
      supervisor.writeFailed(*error);
      return reportStop(supervisor, record, "a failed write", describe(*error), 1, err);
    }
  return supervisor.writeRecord(RunStatus::Complete) ? 0 : 1;
}

}  // namespace mvrcg
