#include "summary/trace_plot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <set>
#include <sstream>

#include "diagnostics/diagnostics.hpp"
#include "support/markup.hpp"

namespace mvrcg {
namespace {

using testing::isBalanced;

// Fills the adjacencies series alone. A test that draws another statistic must set that series
// itself, as the one for undirected edges does.
ChainStatistics chainOf(std::int32_t id, const std::vector<double>& adjacencies) {
  ChainStatistics chain;
  chain.chainId = id;
  chain.series[STAT_ADJACENCIES] = adjacencies;
  return chain;
}

// Five nodes, 100 transitions between samples, one chain, no known seed, and neither warm-up nor
// thinning. The chain count stays 1 even when two chains are drawn, so tests using this title must
// not check its text.
const TraceTitle TITLE = {5, 100, 1, std::nullopt, {}};

std::string adjacencySvg(const std::vector<ChainStatistics>& chains) {
  return traceSvg(chains, STAT_ADJACENCIES, TITLE);
}

// The contents of every <text> element, in order; with `anchor`, only of those so anchored.
std::vector<std::string> textsOf(const std::string& svg, const std::string& anchor = "") {
  std::vector<std::string> texts;
  // The space after "<text" keeps the search to elements with attributes; a bare <text> would be
  // passed over.
  for (std::size_t at = svg.find("<text "); at != std::string::npos;
       at = svg.find("<text ", at + 1)) {
    // One past the '>' that closes the opening tag: the tag's attributes lie before this position
    // and the element's contents start at it.
    const std::size_t first = svg.find('>', at) + 1;
    const std::string tag = svg.substr(at, first - at);
    if (!anchor.empty() && tag.find("text-anchor=\"" + anchor + "\"") == std::string::npos)
      continue;
    texts.push_back(svg.substr(first, svg.find("</text>", first) - first));
  }
  return texts;
}

// The y coordinates of the points of every polyline with this stroke colour.
std::vector<double> polylineHeights(const std::string& svg, const std::string& colour) {
  std::vector<double> heights;
  // The match depends on fill coming first and stroke second in the element, so reordering these
  // attributes in the drawing code would leave the result empty.
  const std::string start = "<polyline fill=\"none\" stroke=\"" + colour + "\"";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    // Skips the 8 characters of points=" to reach the first coordinate.
    const std::size_t first = svg.find("points=\"", at) + 8;
    std::istringstream points(svg.substr(first, svg.find('"', first) - first));
    // Points are separated by spaces and written as x,y, so what follows the comma is the height:
    // "10,42.5" gives 42.5.
    for (std::string pair; points >> pair;)
      heights.push_back(std::stod(pair.substr(pair.find(',') + 1)));
  }
  return heights;
}

TEST(TraceSvg, DrawsOneLabelledLinePerChain) {
  const std::vector<ChainStatistics> chains = {chainOf(0, {1, 2, 3, 2, 1}),
                                               chainOf(3, {4, 4, 5, 6, 5})};
  const std::string svg = adjacencySvg(chains);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_TRUE(isBalanced(svg));
  EXPECT_NE(svg.find(">chain 0</text>"), std::string::npos);
  EXPECT_NE(svg.find(">chain 3</text>"), std::string::npos);
  // A trace line and a histogram outline in each chain's colour.
  const std::vector<double> first = polylineHeights(svg, "#0072B2");
  const std::vector<double> second = polylineHeights(svg, "#D55E00");
  // Five trace points, then the outline: the two chains together span the six values 1 to 6, with
  // two corners for each value and two end points, 19 in all. Both chains share the bins, so their
  // counts agree.
  EXPECT_EQ(first.size(), 5u + 2u * 6u + 2u);
  EXPECT_EQ(second.size(), first.size());
  // Larger values are drawn higher up: chain 3's lowest value lies above chain 0's highest.
  EXPECT_LT(second[0], first[2]);
}

// The y coordinates of the points of the trace band of the chain of this colour.
std::vector<double> bandHeights(const std::string& svg, const std::string& colour) {
  std::vector<double> heights;
  const std::string start = "<polygon class=\"trace-band\" fill=\"" + colour + "\"";
  const std::size_t at = svg.find(start);
  if (at == std::string::npos) return heights;
  const std::size_t first = svg.find("points=\"", at) + 8;
  std::istringstream points(svg.substr(first, svg.find('"', first) - first));
  for (std::string pair; points >> pair;)
    heights.push_back(std::stod(pair.substr(pair.find(',') + 1)));
  return heights;
}

// More samples than pixel columns: per column a band of their range and a line of their mean,
// which keeps a single excursion either way in the band and the level in the line.
TEST(TraceSvg, DrawsALongChainAsABandOfItsRangeWithTheMean) {
  std::vector<double> values(100000, 5.0);
  values[54321] = 9.0;
  values[777] = 1.0;
  const std::string svg = adjacencySvg({chainOf(0, values)});
  EXPECT_TRUE(isBalanced(svg));
  EXPECT_EQ(testing::occurrences(svg, "class=\"trace-band\""), 1u);
  EXPECT_EQ(testing::occurrences(svg, "class=\"trace-mean\""), 1u);
  EXPECT_EQ(testing::occurrences(svg, "class=\"trace-line\""), 0u);
  const std::vector<double> band = bandHeights(svg, "#0072B2");
  const std::vector<double> mean = polylineHeights(svg, "#0072B2");
  ASSERT_FALSE(mean.empty());
  EXPECT_LE(mean.size(), 700u);  // a point per column, not per sample
  EXPECT_EQ(band.size(), 2 * mean.size());
  const double level = mean[mean.size() / 2];
  const auto [top, bottom] = std::minmax_element(band.begin(), band.end());
  EXPECT_LT(*top, level);
  EXPECT_GT(*bottom, level);
  // The mean of a column moves only a little for one sample of it.
  const auto [meanTop, meanBottom] = std::minmax_element(mean.begin(), mean.end());
  EXPECT_LT(*meanBottom - *meanTop, 0.5 * (*bottom - *top));
  // One chain has no outline of its own over the histogram.
  EXPECT_EQ(svg.find("stroke-width=\"1.2\""), std::string::npos);
  // A short chain keeps every sample as a point of its line, without a band.
  const std::string shortChain = adjacencySvg({chainOf(0, std::vector<double>(600, 2.0))});
  EXPECT_EQ(testing::occurrences(shortChain, "class=\"trace-band\""), 0u);
  EXPECT_EQ(polylineHeights(shortChain, "#0072B2").size(), 600u);
}

// A constant chain has a value range of zero and a single sample has a sample span of zero;
// scaling by either without a guard would divide by zero and print nan or inf as coordinates.
TEST(TraceSvg, DrawsAConstantChainAndASingleSample) {
  for (const auto& values : {std::vector<double>(50, 0.0), std::vector<double>{3.0}}) {
    const std::string svg = adjacencySvg({chainOf(0, values)});
    EXPECT_TRUE(isBalanced(svg));
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

TEST(TraceSvg, DrawsTheChosenStatisticUnderATitleThatNamesTheRun) {
  ChainStatistics chain = chainOf(0, {3, 3, 3, 3});
  chain.series[STAT_UNDIRECTED] = {0, 1, 2, 1};
  const TraceTitle title = {8, 10, 4, 42u, {}};
  const std::string svg = traceSvg({chain}, STAT_UNDIRECTED, title);
  const std::vector<std::string> texts = textsOf(svg);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0], "n = 8, 10 transitions between samples, 4 chains, seed 42");
  EXPECT_NE(std::find(texts.begin(), texts.end(), "Undirected edges per sample"), texts.end());
  EXPECT_NE(std::find(texts.begin(), texts.end(), "undirected edges"), texts.end());
  // Three values, 0 to 2, so the trace takes three heights; the constant adjacencies none.
  const std::vector<double> heights = polylineHeights(svg, "#0072B2");
  // Exact comparison of doubles works here because equal values are drawn with the same text and
  // so parse to the same number.
  EXPECT_EQ(std::set<double>(heights.begin(), heights.end()).size(), 3u);
}

TEST(TraceTitleText, NamesWhatIsKnownAndWhatIsDropped) {
  // The cases cover the singular at 1, a seed of 0 that must still be shown because it is known,
  // and a warm-up of 0 or a thinning of 1, which add nothing to the title.
  const struct {
    TraceTitle title;
    const char* text;
  } cases[] = {
      {{5, 1, 1, std::nullopt, {}}, "n = 5, 1 transition between samples, 1 chain"},
      {{5, 100, 2, 0u, {}}, "n = 5, 100 transitions between samples, 2 chains, seed 0"},
      {{6, 3, 1, 7u, {100, 1}},
       "n = 6, 3 transitions between samples, 1 chain, seed 7, warm-up 100"},
      {{6, 3, 1, std::nullopt, {0, 2}},
       "n = 6, 3 transitions between samples, 1 chain, every 2nd sample"},
      {{6, 3, 1, std::nullopt, {5, 13}},
       "n = 6, 3 transitions between samples, 1 chain, warm-up 5, every 13th sample"},
  };
  for (const auto& c : cases) EXPECT_EQ(traceTitleText(c.title), c.text);
}

TEST(RoundStep, TakesOneTwoOrFiveTimesAPowerOfTen) {
  // The step is the smallest of 1, 2 or 5 times a power of ten that covers the span in the given
  // parts: 10 / 4 = 2.5 goes up to 5, 37.5 / 4 = 9.375 to 10, while 8 / 4 = 2 is already round. A
  // span of zero gives 1, so callers never get a zero step.
  const struct {
    double span;
    int parts;
    double step;
  } cases[] = {{10.0, 4, 5.0},  {8.0, 4, 2.0},      {37.5, 4, 10.0}, {0.9, 4, 0.5},
               {0.04, 4, 0.01}, {1000.0, 8, 200.0}, {7.0, 8, 1.0},   {0.0, 4, 1.0}};
  for (const auto& c : cases)
    EXPECT_NEAR(roundStep(c.span, c.parts), c.step, 1e-12 * c.step) << c.span << " / " << c.parts;
}

// The share axis of the histogram is ticked at whole multiples of a round step, from 0 up; the
// sample axis at round sample numbers as the run numbered them, after warm-up and thinning.
TEST(TraceSvg, TicksBothAxesAtRoundValues) {
  std::vector<double> values;
  for (int i = 0; i < 300; ++i) values.push_back(i % 7 == 0 ? 2 : i % 3);
  TraceTitle title = TITLE;
  title.selection = {1000, 5};  // samples 1000, 1005, ..., 2495
  const std::string svg = traceSvg({chainOf(0, values)}, STAT_ADJACENCIES, title);
  // Below both panels, centred: the share ticks end in '%', the sample ticks are whole numbers.
  std::vector<double> percents;
  std::vector<long long> sampleNumbers;
  for (const std::string& t : textsOf(svg, "middle")) {
    // Number parsing stops at the '%', so "20%" gives 20.
    if (t.ends_with('%')) percents.push_back(std::stod(t));
    if (t.find_first_not_of("0123456789") == std::string::npos)
      sampleNumbers.push_back(std::stoll(t));
  }
  ASSERT_GE(percents.size(), 3u);
  EXPECT_EQ(percents[0], 0.0);
  const double step = percents[1];
  // The power of ten at or below the step leaves a factor from 1 up to 10: a step of 20 has
  // magnitude 10 and factor 2.
  const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
  const double factor = step / magnitude;
  EXPECT_TRUE(std::abs(factor - 1) < 1e-9 || std::abs(factor - 2) < 1e-9 ||
              std::abs(factor - 5) < 1e-9)
      << step;
  for (std::size_t k = 0; k < percents.size(); ++k)
    EXPECT_NEAR(percents[k], double(k) * step, 1e-9) << k;
  // 1495 samples' span in at most 8 parts: steps of 200.
  EXPECT_EQ(sampleNumbers,
            (std::vector<long long>{1000, 1200, 1400, 1600, 1800, 2000, 2200, 2400}));
}

}  // namespace
}  // namespace mvrcg

namespace mvrcg {
namespace {

// Two chains of 600 samples of a slowly wandering statistic.
std::vector<ChainStatistics> wanderingChains() {
  std::vector<ChainStatistics> chains;
  for (std::int32_t id : {0, 1}) {
    std::vector<double> values;
    double level = 3.0;
    for (int k = 0; k < 600; ++k) {
      // Five of the eleven residues step away from zero and six step back, so the level drifts
      // towards zero and turns round there instead of running off. No random numbers are involved,
      // so the data are the same in each run.
      level += ((k * 7 + id * 3) % 11 < 5 ? 1.0 : -1.0) * (level > 0.0 ? 1.0 : -1.0);
      values.push_back(std::round(level) + (k % (id + 3) == 0 ? 1.0 : 0.0));
    }
    chains.push_back(chainOf(id, values));
  }
  return chains;
}

TEST(RunningMean, IsTheMeanOfTheSamplesSoFarWithTheirStandardError) {
  const std::vector<ChainStatistics> chains = wanderingChains();
  const RunningMean mean = runningMean(chains, STAT_ADJACENCIES);
  const auto& first = chains[0].series[STAT_ADJACENCIES];
  const auto& second = chains[1].series[STAT_ADJACENCIES];
  ASSERT_EQ(mean.all.size(), 600u);
  double sum = 0.0;
  for (std::size_t k = 0; k < 600; ++k) {
    sum += first[k] + second[k];
    // Sample k completes k + 1 draws in each of the two chains, hence the divisor 2(k + 1).
    EXPECT_NEAR(mean.all[k], sum / (2.0 * static_cast<double>(k + 1)), 1e-12) << k;
  }
  EXPECT_NEAR(mean.chains[1][9], std::accumulate(second.begin(), second.begin() + 10, 0.0) / 10.0,
              1e-12);
  // At counts spaced geometrically from the least that the diagnostics take to all samples,
  // each the standard error of those samples.
  ASSERT_GE(mean.errors.size(), 20u);
  EXPECT_EQ(mean.errors.front().count, MIN_DRAWS_PER_CHAIN);
  EXPECT_EQ(mean.errors.back().count, 600u);
  // Rounding geometric spacing to whole counts can repeat a small count; strict growth demands
  // that no count appears twice.
  for (std::size_t e = 1; e < mean.errors.size(); ++e)
    EXPECT_GT(mean.errors[e].count, mean.errors[e - 1].count);
  // A count from the middle shows that an error uses just the draws up to it: an error taken from
  // the whole chains would pass at the last count but fail here.
  const RunningError& middle = mean.errors[mean.errors.size() / 2];
  const ChainDraws prefix = {{first.begin(), first.begin() + static_cast<long>(middle.count)},
                             {second.begin(), second.begin() + static_cast<long>(middle.count)}};
  EXPECT_DOUBLE_EQ(middle.mcse, *diagnose(prefix).mcse);
  EXPECT_DOUBLE_EQ(mean.errors.back().mcse, *diagnose({first, second}).mcse);
}

TEST(RunningMean, HasNoStandardErrorWhereTheDiagnosticsHaveNone) {
  // These three draws vary, so their number is what rules out an error; the fifty draws below are
  // plenty but constant.
  EXPECT_TRUE(runningMean({chainOf(0, {1, 2, 3})}, STAT_ADJACENCIES).errors.empty());
  EXPECT_TRUE(
      runningMean({chainOf(0, std::vector<double>(50, 2.0))}, STAT_ADJACENCIES).errors.empty());
  // Five draws whose halves are constant once the middle one, the only 1, is dropped.
  const std::vector<ChainStatistics> middleOnly = {chainOf(0, {0, 0, 1, 0, 0}),
                                                   chainOf(1, {0, 0, 0, 0, 0})};
  // Passes with no errors at all as well as with finite ones; what it forbids is an entry holding
  // nan or infinity, which would reach the drawing.
  for (const RunningError& error : runningMean(middleOnly, STAT_ADJACENCIES).errors)
    EXPECT_TRUE(std::isfinite(error.mcse)) << error.count;
  EXPECT_EQ(runningMeanSvg(middleOnly, STAT_ADJACENCIES, TITLE, 0.1).find("nan"),
            std::string::npos);
}

TEST(RunningMeanSvg, DrawsTheMeanItsBandAndTheExactValueInsideThePanel) {
  const std::vector<ChainStatistics> chains = wanderingChains();
  // Drawn with and without an exact value, since its line must appear once when given and leave no
  // trace when absent.
  for (const std::optional<double> exact : {std::optional<double>(2.5), std::optional<double>()}) {
    const std::string svg = runningMeanSvg(chains, STAT_ADJACENCIES, TITLE, exact);
    EXPECT_TRUE(isBalanced(svg));
    EXPECT_EQ(testing::occurrences(svg, "class=\"mcse-band\""), 1u);
    EXPECT_EQ(testing::occurrences(svg, "class=\"running-mean\""), 1u);
    EXPECT_EQ(testing::occurrences(svg, "class=\"exact\""), exact ? 1u : 0u);
    // Both chains' own running means, in their colours.
    EXPECT_FALSE(polylineHeights(svg, "#0072B2").empty());
    EXPECT_FALSE(polylineHeights(svg, "#D55E00").empty());
    EXPECT_EQ(svg.find("nan"), std::string::npos);
  }
  // Neither chain yields a standard error, so the mean has to be drawn without relying on a band,
  // beside an exact value that differs from the data.
  for (const auto& values : {std::vector<double>(50, 0.0), std::vector<double>{3.0}}) {
    const std::string svg = runningMeanSvg({chainOf(0, values)}, STAT_ADJACENCIES, TITLE, 1.0);
    EXPECT_TRUE(isBalanced(svg));
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

}  // namespace
}  // namespace mvrcg
