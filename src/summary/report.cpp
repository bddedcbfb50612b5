/*
 * Turns finished per-statistic diagnostics into text: a table of cells, its two written forms, and
 * the note and warning lines. Small helpers first derive figures from one summary, passing a
 * missing input on as an empty optional, which becomes "NA" in a cell or drops the statistic from
 * a note. The spacing note builds on the slowest statistic, then checks what the advised thinning
 * would cost every other one. Nothing is shared between calls except the limits in the header, and
 * no input is changed, so the functions can be called in any order.
 */
#include "summary/report.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <utility>

#include "diagnostics/spacing.hpp"
#include "summary/sample_set.hpp"

namespace mvrcg {

// The empty optional has to be caught first, since both later steps dereference it. snprintf cuts
// the text at 63 characters rather than overrun the buffer, which leaves ample room for the %g
// formats used here.
std::string formatted(std::optional<double> value, const char* format) {
  if (!value) return "NA";
  if (std::isinf(*value)) return "inf";
  char text[64];
  std::snprintf(text, sizeof text, format, *value);
  return text;
}

// A mean of 3.2 against an exact 3.0 with an mcse of 0.1 gives 2.
std::optional<double> standardErrorsFromExact(const StatisticSummary& summary) {
  const std::optional<double>& mcse = summary.diagnostics.mcse;
  if (!summary.exact || !mcse) return std::nullopt;
  return (summary.diagnostics.mean - *summary.exact) / *mcse;
}

// An iat of 2.5 draws at 100 transitions per draw gives 250 transitions. A spacing of 0 or less
// means that there is no such conversion, so the result is empty rather than 0.
std::optional<double> iatInTransitions(const StatisticSummary& summary) {
  if (!summary.diagnostics.iat || summary.transitionsPerDraw <= 0) return std::nullopt;
  return *summary.diagnostics.iat * static_cast<double>(summary.transitionsPerDraw);
}

// Needs the same two inputs as iatInTransitions, so the table's last two columns are "NA"
// together. A value here also guarantees that the iat is there, which slowestStatistic and
// spacingLine rely on when they dereference it.
std::optional<double> suggestedTransitions(const StatisticSummary& summary) {
  if (!summary.diagnostics.iat || summary.transitionsPerDraw <= 0) return std::nullopt;
  return suggestedSpacing(*summary.diagnostics.iat, static_cast<double>(summary.transitionsPerDraw),
                          static_cast<double>(summary.draws));
}

// The rarer outcome limits the precision: 950 hits in 1000 draws leave 50 misses, and an iat of 5
// makes them worth 10. The floor of 1 on the iat keeps the result from exceeding the number of
// draws counted.
std::optional<double> independentHits(const StatisticSummary& summary) {
  if (!summary.hits || !summary.diagnostics.iat) return std::nullopt;
  const Hits& h = *summary.hits;
  return static_cast<double>(std::min(h.hits, h.draws - h.hits)) /
         std::max(1.0, *summary.diagnostics.iat);
}

// The result points into the caller's vector, so it holds only while that vector lives and is not
// resized.
const StatisticSummary* slowestStatistic(const std::vector<StatisticSummary>& summaries) {
  const StatisticSummary* slowest = nullptr;
  // By the suggestion, and among equal ones (near-independent draws all suggest their own
  // spacing) by the autocorrelation time.
  const auto key = [](const StatisticSummary& summary) {
    return std::pair(*suggestedTransitions(summary), *summary.diagnostics.iat);
  };
  // The suggestion is tested before key is called, because key dereferences it. The strict
  // comparison keeps the earlier statistic where both parts of the key are equal.
  for (const StatisticSummary& summary : summaries)
    if (suggestedTransitions(summary) && (!slowest || key(summary) > key(*slowest)))
      slowest = &summary;
  return slowest;
}

// Rounding up keeps the samples at least the asked distance apart: 250 transitions at 100 per
// sample give 3, not 2. The floor of 1 is the smallest thinning there is. transitionsPerSample
// must be above 0, which spacingLine checks before it gets here.
std::int64_t thinFor(double transitions, std::int64_t transitionsPerSample) {
  return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::ceil(
                                       transitions / static_cast<double>(transitionsPerSample))));
}

namespace {

// The selection is given a warm-up of 0, so the text names the thinning alone, as in "the kept
// samples (every 2nd sample)".
std::string keptSamples(std::int64_t thin) {
  return thin > 1 ? "the kept samples (" + selectionText(SampleSelection{0, thin}) + ")"
                  : "the samples";
}

// ", or --thin K for this run", and what that would leave of the effective sample sizes where
// some would fall below ESS_LIMIT: a draw's autocorrelation time of iat kept samples, thinned
// by m, leaves about ess x min(1, iat / m).
std::string thinAdvice(const std::vector<StatisticSummary>& summaries, double suggested,
                       std::int64_t thin, std::int64_t transitionsPerSample) {
  const std::int64_t advised = thinFor(suggested, transitionsPerSample);
  std::string text = ", or --thin " + std::to_string(advised) + " for this run";
  // The advised K counts samples as the run wrote them, while iat and ESS refer to samples already
  // thinned by `thin`. Only the ratio thins further: K of 10 after a thinning of 2 is a factor of
  // 5.
  const double further = static_cast<double>(advised) / static_cast<double>(thin);
  const StatisticSummary* poorest = nullptr;
  double poorestEss = 0.0;
  for (const StatisticSummary& summary : summaries) {
    const Diagnostics& d = summary.diagnostics;
    if (!d.essBulk || !d.iat) continue;
    // With an ESS of 900, an iat of 2 and a further factor of 5, about 900 x 2 / 5 = 360 would be
    // left. The cap at 1 stops thinning from seeming to add to the ESS when the factor is below
    // the iat.
    const double left = *d.essBulk * std::min(1.0, *d.iat / further);
    if (!poorest || left < poorestEss) {
      poorest = &summary;
      poorestEss = left;
    }
  }
  // Only the statistic left with the lowest ESS is named, and it need not be the slowest one that
  // set the advice.
  if (poorest && poorestEss < ESS_LIMIT)
    text += " (which would leave " + poorest->name + " an ESS of about " +
            formatted(poorestEss, "%.0f") + ", below " + formatted(ESS_LIMIT, "%.0f") +
            ": thin only to save memory, and run longer for precision)";
  return text;
}

}  // namespace

std::optional<std::string> spacingLine(const std::vector<StatisticSummary>& summaries,
                                       std::int64_t thin, std::int64_t transitionsPerSample) {
  const StatisticSummary* slowest = slowestStatistic(summaries);
  if (!slowest) return std::nullopt;
  const double iat = *slowest->diagnostics.iat;
  const double suggested = *suggestedTransitions(*slowest);
  // The slowest statistic speaks for all of them here. This case returns at once, so it carries no
  // --thin advice.
  if (nearIndependent(iat, static_cast<double>(slowest->draws)))
    return "note: " + keptSamples(thin) +
           " are near-independent in every statistic (the largest iat is " +
           formatted(iat, "%.2f") + (thin > 1 ? " kept" : "") + " samples, of " + slowest->name +
           ": " + formatted(NEAR_INDEPENDENT_IAT, "%.1f") +
           " or less within its error): a spacing of " + formatted(suggested, "%.0f") +
           " transitions suffices";
  std::string line = "note: ";
  if (thin > 1)
    line += keptSamples(thin) + " are not near-independent: " + slowest->name + " has an iat of " +
            formatted(iat, "%.1f") + " kept samples; near-independent samples take";
  else
    line += "near-independent samples of every statistic take";
  // Completes either opening above: both stop at "take", so a change to one must still read on
  // into this text.
  line += " n_itsBetweenSamples of about " + formatted(suggested, "%.0f") + " (suggested_its of " +
          slowest->name + ", the slowest)";
  // Without transitions between samples there is no thinning to compute, and thinFor would divide
  // by zero.
  if (transitionsPerSample > 0)
    line += thinAdvice(summaries, suggested, thin, transitionsPerSample);
  return line;
}

// Header and rows are built side by side in the same order, with the same `exact` test around the
// optional pair. A column added to one must be added to the other at the same place, or the cells
// shift under wrong headings.
Table summaryTable(const std::vector<StatisticSummary>& summaries, NumberStyle style) {
  const bool rounded = style == NumberStyle::Rounded;
  // Significant digits rather than decimals, so that the mean of a rare event does not show as 0.
  const char* meanFormat = rounded ? "%.4g" : "%.10g";
  const char* essFormat = rounded ? "%.0f" : "%.10g";
  const char* rhatFormat = rounded ? "%.3f" : "%.10g";
  const char* zFormat = rounded ? "%.2f" : "%.10g";
  // Tenths, never an exponent: the figure is compared with n_itsBetweenSamples.
  const char* iatFormat = rounded ? "%.1f" : "%.10g";
  // Exact values exist for all statistics of a run or for none, so the columns are all or nothing.
  const bool exact = std::any_of(summaries.begin(), summaries.end(),
                                 [](const StatisticSummary& s) { return s.exact.has_value(); });
  Table table{{"statistic", "mean", "mcse", "ess_bulk", "rhat"}, {}};
  if (exact) table.header.insert(table.header.end(), {"exact", "z"});
  table.header.insert(table.header.end(), {"iat", "suggested_its"});
  for (const StatisticSummary& summary : summaries) {
    const Diagnostics& d = summary.diagnostics;
    std::vector<std::string> row = {summary.name, formatted(d.mean, meanFormat),
                                    formatted(d.mcse, meanFormat), formatted(d.essBulk, essFormat),
                                    formatted(d.rhat, rhatFormat)};
    if (exact)
      row.insert(row.end(), {formatted(summary.exact, meanFormat),
                             formatted(standardErrorsFromExact(summary), zFormat)});
    // The suggestion is a whole number in both styles, unlike the iat beside it.
    row.insert(row.end(), {formatted(iatInTransitions(summary), iatFormat),
                           formatted(suggestedTransitions(summary), "%.0f")});
    table.rows.push_back(row);
  }
  return table;
}

// Works in two passes, since no line can be padded before the widest cell of each column is known.
std::string alignedText(const Table& table) {
  std::vector<std::size_t> widths(table.header.size(), 0);
  // The widths are sized by the header, so a row must not have more cells than it. Sizes are in
  // bytes, so columns line up for plain ASCII text.
  const auto widen = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) widths[c] = std::max(widths[c], row[c].size());
  };
  widen(table.header);
  for (const auto& row : table.rows) widen(row);
  std::string text;
  const auto line = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) {
      const std::string padding(widths[c] - row[c].size(), ' ');
      if (c == 0) {
        text += row[c] + padding;
      } else {
        // Padding before the cell sets it to the right, and so no line ends in blanks unless it
        // has a single column.
        text += "  " + padding + row[c];
      }
    }
    text += '\n';
  };
  line(table.header);
  for (const auto& row : table.rows) line(row);
  return text;
}

// Cells are joined as they stand, without quoting, so a statistic's name with a comma in it would
// split into two columns.
std::string csvText(const Table& table) {
  std::string text;
  const auto line = [&](const std::vector<std::string>& row) {
    for (std::size_t c = 0; c < row.size(); ++c) text += (c > 0 ? "," : "") + row[c];
    text += '\n';
  };
  line(table.header);
  for (const auto& row : table.rows) line(row);
  return text;
}

std::vector<std::string> warningLines(const std::vector<StatisticSummary>& summaries,
                                      std::size_t samplesPerChain) {
  std::vector<std::string> lines;
  // Returning here gives one note for the whole run. Going on would describe each statistic
  // lacking an ESS or R-hat as constant, when the real reason is too few samples.
  if (samplesPerChain < MIN_DRAWS_PER_CHAIN) {
    lines.push_back("note: ESS and R-hat need at least " + std::to_string(MIN_DRAWS_PER_CHAIN) +
                    " samples per chain, these chains have " + std::to_string(samplesPerChain));
    return lines;
  }
  for (const StatisticSummary& summary : summaries) {
    const std::string& name = summary.name;
    const Diagnostics& d = summary.diagnostics;
    // Also guards the dereferences below, so a statistic with either figure missing gets this note
    // and no further checks.
    if (!d.rhat || !d.essBulk) {
      lines.push_back("note: " + name +
                      ": the same value in every sample, so its ESS and R-hat are undefined");
      continue;
    }
    std::vector<std::string> problems;
    // An infinite R-hat passes this test as well and reads "R-hat inf above 1.01".
    if (*d.rhat > RHAT_LIMIT)
      problems.push_back("R-hat " + formatted(d.rhat, "%.3f") + " above " +
                         formatted(RHAT_LIMIT, "%.2f"));
    if (*d.essBulk < ESS_LIMIT)
      problems.push_back("ESS " + formatted(d.essBulk, "%.0f") + " below " +
                         formatted(ESS_LIMIT, "%.0f"));
    if (const auto independent = independentHits(summary);
        independent && *independent < MIN_INDEPENDENT_HITS) {
      const Hits& h = *summary.hits;
      // Must pick the same side as the minimum in independentHits. With 970 hits in 1000 draws and
      // an iat of 5 the text says that only 30 samples lack it, worth about 6.0 independent.
      const bool fewHits = h.hits <= h.draws - h.hits;
      problems.push_back("only " + std::to_string(fewHits ? h.hits : h.draws - h.hits) + " of " +
                         std::to_string(h.draws) + " samples " + (fewHits ? "have" : "lack") +
                         " it (worth about " + formatted(independent, "%.1f") +
                         " independent), too few for its mcse to mean anything (" +
                         formatted(MIN_INDEPENDENT_HITS, "%.0f") + " needed)");
    }
    if (problems.empty()) continue;
    // All problems of a statistic share one line, joined by commas in the order of the checks.
    std::string warning = "warning: " + name + ": " + problems[0];
    for (std::size_t k = 1; k < problems.size(); ++k) warning += ", " + problems[k];
    lines.push_back(warning);
  }
  return lines;
}

// 15 nodes give the mixed kernel, 16 the component kernel; the local one is never advised.
Kernel advisedKernel(std::int32_t nodes) {
  return nodes >= COMPONENT_KERNEL_NODES ? Kernel::Component : Kernel::Mixed;
}

std::vector<std::string> apartChainLines(const std::vector<StatisticSummary>& summaries,
                                         std::size_t chains, std::int32_t nodes, Kernel kernel) {
  // Each kernel has all the moves of the ones before it (local, mixed, component), so a run of
  // the advised kernel or a later one has nothing to gain from the advice.
  const Kernel advised = advisedKernel(nodes);
  const std::string kernelAdvice =
      kernel >= advised ? ""
                        : ", or use --kernel " + std::string(kernelName(advised)) +
                              ", whose further moves help a chain leave such a region";
  std::vector<std::string> lines;
  // A single chain has nothing to be compared with, so the statistics are not looked at. Below
  // APART_CHAIN_NODES the result is empty.
  if (chains == 1) {
    if (nodes >= APART_CHAIN_NODES)
      lines.push_back(
          "note: one chain cannot show whether it stays in one region of the graphs while other "
          "chains would stay in another, as chains on " +
          std::to_string(APART_CHAIN_NODES) +
          " nodes or more can: run several (such as --chains 4) and compare them" + kernelAdvice);
    return lines;
  }
  // Each chain is listed once, in the order in which the statistics first name it, however many
  // statistics set it apart.
  std::vector<std::int32_t> named;
  for (const StatisticSummary& summary : summaries)
    if (summary.apartChain &&
        std::find(named.begin(), named.end(), summary.apartChain->chainId) == named.end())
      named.push_back(summary.apartChain->chainId);
  for (const std::int32_t chainId : named) {
    std::string line =
        "warning: chain " + std::to_string(chainId) + " lies apart from the other chains:";
    // A blank follows the colon before the first statistic, and a comma goes before each later
    // one.
    const char* separator = " ";
    for (const StatisticSummary& summary : summaries) {
      // A summary holds at most one apart chain, so each statistic appears in one chain's line at
      // most.
      if (!summary.apartChain || summary.apartChain->chainId != chainId) continue;
      const ChainDisagreement& test = summary.apartChain->test;
      line += separator + summary.name + " " + formatted(test.mean, "%.4g") + " against " +
              formatted(test.othersMean, "%.4g") + " (z " + formatted(test.z, "%.1f") + ")";
      separator = ", ";
    }
    lines.push_back(line +
                    "; a chain can stay in one region of the graphs for a whole run: run "
                    "more chains (such as --chains 16) and compare them" +
                    kernelAdvice);
  }
  return lines;
}

}  // namespace mvrcg
