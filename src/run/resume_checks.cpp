/*
 * Compares a run record with itself, with the last sample's graph and with the statistics table
 * before a run is continued. The checks go from cheap to costly: continuationProblem needs the
 * record alone, liveGraphProblem the graph, and lastSampleFitProblem both, and the table file if
 * the run keeps one. Each returns the first misfit it meets as a Data problem.
 */
#include "run/resume_checks.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "essential/validity.hpp"
#include "graph/edge_counts.hpp"
#include "run/chain_output.hpp"
#include "run/run_files.hpp"

namespace mvrcg {

namespace {

// What a record or its files tell that no run can continue from.
Problem unfitRecord(std::string what) { return problemOf(ProblemKind::Data, std::move(what)); }

}  // namespace

std::optional<Problem> continuationProblem(const RunRecord& record) {
  const RunSettings& settings = record.settings;
  for (const std::string& argument : record.arguments)
    if (argument.find('\0') != std::string::npos)
      return unfitRecord("an argument holds a NUL byte, which no path or number can");
  if (record.elapsedMilliseconds > LONGEST_ELAPSED_MILLISECONDS)
    return unfitRecord("elapsedMilliseconds " + std::to_string(record.elapsedMilliseconds) +
                       " is more than a century");
  // A negative setting runs as zero transitions, so the proposed count must then be 0 for any
  // number of samples.
  const std::int64_t transitionsPerSample = std::max(settings.nItsBetweenSamples, 0);
  // The Philox check below divides the words by 3 rather than multiplying the proposals, so it
  // cannot overflow: 100 proposals need 300 words, and 299 / 3 = 99 is refused. With fewer than
  // two nodes it is skipped.
  for (const ChainRecord& chain : record.chains) {
    const std::string which = "chain " + std::to_string(chain.id);
    const ChainProgress& progress = chain.progress;
    if (progress.proposed != progress.samplesCompleted * transitionsPerSample ||
        progress.accepted > progress.proposed)
      return unfitRecord(which + " has counts that do not fit together");
    // The generator's state is checked against the run's seed and this chain's id, so a state is
    // judged for the chain it stands under.
    if (const auto problem = sourceStateProblem(progress.generator, record.runSeed, chain.id))
      return unfitRecord(which + ": " + problem->what);
    // Every transition draws its two nodes and its operator, each at least one word.
    if (const auto* philox = std::get_if<PhiloxState>(&progress.generator))
      if (settings.nVars >= 2 && philox->words / 3 < static_cast<std::uint64_t>(progress.proposed))
        return unfitRecord(which + ": the generator has drawn fewer words than its " +
                           std::to_string(progress.proposed) + " transitions take");
  }
  return std::nullopt;
}

std::optional<Problem> liveGraphProblem(std::uint32_t chainId, const GraphMatrix& live,
                                        const EdgeBounds& bounds) {
  const std::string which = "the last sample of chain " + std::to_string(chainId);
  if (!isEssentialGraph(live))
    return unfitRecord(
        which + " is not the essential graph of an MVR chain graph, which the chain never leaves");
  if (!withinBounds(bounds, graphTally(GraphView(live), live.nodes())))
    return unfitRecord(which + " lies outside the bounds " + boundsText(bounds) +
                       ", which the chain never leaves");
  return std::nullopt;
}

namespace {

// The last line of the first `bytes` bytes of the file at `path`, without its line end; none
// when they cannot be read or hold no whole line after another.
std::optional<std::string> lastLineBefore(const std::string& path, std::int64_t bytes) {
  std::array<char, 1024> tail{};  // far more than a row of nine numbers
  // Only the end of the counted part is read: 5000 bytes are read from offset 3976, while 100
  // bytes are read from offset 0.
  const auto size = static_cast<std::int64_t>(std::min<std::int64_t>(bytes, tail.size()));
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  ssize_t got = 0;
  // A read interrupted by a signal is tried again rather than taken as a failure.
  do got = ::pread(descriptor, tail.data(), static_cast<std::size_t>(size), bytes - size);
  while (got < 0 && errno == EINTR);
  ::close(descriptor);
  // A file shorter than the counted bytes gives fewer than asked and so no line.
  if (got != size) return std::nullopt;
  const std::string_view text(tail.data(), static_cast<std::size_t>(size));
  if (text.empty() || text.back() != '\n') return std::nullopt;
  // The search starts before the final line end, which would otherwise be found itself. In
  // "a\nbc\n" it finds position 1, and the two characters from position 2 are "bc".
  const std::size_t start = text.rfind('\n', text.size() - 2);
  if (start == std::string_view::npos) return std::nullopt;
  return std::string(text.substr(start + 1, text.size() - start - 2));
}

}  // namespace

std::optional<Problem> lastSampleFitProblem(const RunSettings& settings, const ChainRecord& chain,
                                            const GraphMatrix& live) {
  const ChainProgress& progress = chain.progress;
  const std::string which = "the last sample of chain " + std::to_string(chain.id);
  if (progress.samplesCompleted == 0) return std::nullopt;
  // A chain without an accepted transition still stands on the empty graph unless it was started
  // from a record, so any adjacency contradicts the count.
  if (progress.accepted == 0 && !settings.startRecord &&
      edgeCounts(GraphView(live)).adjacencies > 0)
    return unfitRecord(which + " has edges, yet the record counts no accepted transition");
  if (!settings.statistics) return std::nullopt;
  const std::string path = statisticsTablePath(settings, chain.id);
  std::string expected;
  // The expected row is written by the same function that makes table rows, so the two can be
  // compared as text. Samples are numbered from 0: after 10 samples the last row has number 9.
  appendStatisticsRow(expected, chain.id, progress.samplesCompleted - 1, progress.proposed, live);
  // Drops the line end, which lastLineBefore leaves off as well.
  expected.pop_back();
  // Reading stops at the recorded byte count, so rows written after the record was last kept do
  // not matter.
  const auto row = lastLineBefore(path, progress.statisticsBytes);
  if (!row || *row != expected)
    return unfitRecord(which + " and its counts are not those of the last counted row of " + path +
                       " (expected \"" + expected + "\", found \"" + row.value_or("") + "\")");
  return std::nullopt;
}

}  // namespace mvrcg
