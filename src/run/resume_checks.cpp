/*
 * Tests whether a run record and a chain's last graph can be the state of a real run before
 * sampling goes on from them. One check reads only the record, the other only one graph and the
 * bounds, and both return the first problem they meet.
 */
#include "run/resume_checks.hpp"

#include <algorithm>

#include "essential/validity.hpp"

namespace mvrcg {

std::optional<std::string> continuationProblem(const RunRecord& record) {
  const RunSettings& settings = record.settings;
  for (const std::string& argument : record.arguments)
    if (argument.find('\0') != std::string::npos)
      return "an argument holds a NUL byte, which no path or number can";
  if (record.elapsedMilliseconds > LONGEST_ELAPSED_MILLISECONDS)
    return "elapsedMilliseconds " + std::to_string(record.elapsedMilliseconds) +
           " is more than a century";
  // A negative n_itsBetweenSamples runs as zero, so the chains of such a run must show zero
  // proposals.
  const std::int64_t transitionsPerSample = std::max(settings.nItsBetweenSamples, 0);
  for (const ChainRecord& chain : record.chains) {
    const std::string which = "chain " + std::to_string(chain.id);
    const ChainProgress& progress = chain.progress;
    // With 1000 transitions per sample and 5 samples completed, proposed must be exactly 5000 and
    // accepted at most that.
    if (progress.proposed != progress.samplesCompleted * transitionsPerSample ||
        progress.accepted > progress.proposed)
      return which + " has counts that do not fit together";
    if (const auto problem = sourceStateProblem(progress.generator, record.runSeed, chain.id))
      return which + ": " + *problem;
  }
  return std::nullopt;
}

std::optional<std::string> liveGraphProblem(std::uint32_t chainId, const GraphMatrix& live,
                                            const EdgeBounds& bounds) {
  const std::string which = "the last sample of chain " + std::to_string(chainId);
  if (!isEssentialGraph(live))
    return which +
           " is not the essential graph of an MVR chain graph, which the chain never leaves";
  if (!withinBounds(bounds, graphTally(GraphView(live), live.nodes())))
    return which + " lies outside the bounds " + boundsText(bounds) +
           ", which the chain never leaves";
  return std::nullopt;
}

}  // namespace mvrcg
