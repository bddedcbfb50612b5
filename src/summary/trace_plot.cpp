#include "summary/trace_plot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <numeric>
#include <utility>

#include "diagnostics/diagnostics.hpp"

namespace mvrcg {

namespace {

constexpr double WIDTH = 960.0;
constexpr double TRACE_LEFT = 70.0;
constexpr double TRACE_RIGHT = 690.0;
constexpr double HISTOGRAM_LEFT = 720.0;
constexpr double HISTOGRAM_RIGHT = 930.0;
constexpr double PLOT_HEIGHT = 300.0;
constexpr double TITLE_Y = 22.0;
constexpr double HEADING_Y = 46.0;
constexpr double LEGEND_TOP = 68.0;
constexpr double LEGEND_ROW = 18.0;
constexpr std::size_t LEGEND_PER_ROW = 6;  // as many as fit above the trace panel
// Points per chain of a running mean: more than a screen shows, few enough for a small file.
constexpr std::size_t MAX_BUCKETS = 800;
// Histogram bars: one per value while values are few, otherwise about this many.
constexpr long long MAX_BINS = 50;
// Prefix lengths at which the running mean's standard error is estimated.
constexpr std::size_t RUNNING_CHECKPOINTS = 40;

// Colours told apart also by colour-blind readers (Okabe and Ito), without yellow on white.
constexpr const char* COLOURS[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                   "#E69F00", "#56B4E9", "#000000"};

const char* colourOf(std::size_t chain) { return COLOURS[chain % std::size(COLOURS)]; }

// Once the colours run out, every other round of them is dashed.
std::string dashOf(std::size_t chain) {
  // Integer division gives the round: chains 0 to 6 are solid, 7 to 13 repeat their colours
  // dashed, and 14 to 20 are solid again, so chain 14 looks like chain 0.
  return chain / std::size(COLOURS) % 2 == 1 ? " stroke-dasharray=\"5 3\"" : "";
}

std::string number(double value, const char* format = "%.1f") {
  char text[32];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

std::string point(double x, double y) { return number(x) + "," + number(y) + " "; }

std::string line(double x1, double y1, double x2, double y2, const char* colour,
                 const std::string& style = " stroke-width=\"1\"") {
  return "<line x1=\"" + number(x1) + "\" y1=\"" + number(y1) + "\" x2=\"" + number(x2) +
         "\" y2=\"" + number(y2) + "\" stroke=\"" + colour + "\"" + style + "/>\n";
}

// The y is the text's baseline, not its middle. Content goes between the tags as it is, so it must
// hold no raw less-than sign or ampersand.
std::string text(double x, double y, const char* anchor, const std::string& content,
                 const std::string& extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor + "\"" +
         extra + ">" + content + "</text>\n";
}

// A round step of at least 1, for an axis of whole numbers.
long long wholeStep(double span, int parts) {
  // Steps from 1 up are whole (1, 2, 5, 10, 20), so rounding loses nothing; a span of 3 in 8 parts
  // gives 0.5, which is lifted to 1.
  return std::llround(std::max(roundStep(span, parts), 1.0));
}

// Where values and sample numbers land on the canvas.
struct Axes {
  long long lowest;    // smallest value drawn
  long long binWidth;  // values per histogram bar
  // Enough bars that bins * binWidth reaches past the highest value; binOf relies on this to stay
  // inside the shares vector.
  long long bins;
  std::size_t samples;
  SampleSelection selection;
  double top;
  double bottom;

  // The panel covers bins * binWidth values and starts half a value below the lowest, so the
  // extremes keep clear of the frame. With lowest 3 and five bars of one value each, 3 lands 0.5 /
  // 5 of the height, 30 units, above the bottom; canvas y grows downwards, hence the subtraction.
  double yOf(double value) const {
    const double span = static_cast<double>(bins * binWidth);
    return bottom - (value - (static_cast<double>(lowest) - 0.5)) / span * (bottom - top);
  }
  // Of the k-th kept sample, k counted in fractions too.
  double xOf(double kept) const {
    // A lone sample would divide by zero here, so it goes to the middle of the panel.
    const double fraction = samples > 1 ? kept / static_cast<double>(samples - 1) : 0.5;
    return TRACE_LEFT + fraction * (TRACE_RIGHT - TRACE_LEFT);
  }
  // Turns a run's sample number back into a position among the kept samples: with a warm-up of 100
  // and thinning of 10, number 130 is position 3 and 125 is 2.5, so ticks may fall between kept
  // samples.
  double xOfSampleNumber(double number) const {
    return xOf((number - static_cast<double>(selection.warmup)) /
               static_cast<double>(selection.thin));
  }
  // Bar k holds the values lowest + k * binWidth up to one below the next bar's.
  std::size_t binOf(double value) const {
    // The value must not lie below lowest, as a negative quotient would become a huge index. With
    // lowest 3 and two values per bar, 6 gives (6 - 3) / 2 = 1, the bar of 5 and 6.
    return static_cast<std::size_t>((std::llround(value) - lowest) / binWidth);
  }
  // The edges of bar k lie half a value outside the values it holds.
  double binTop(std::size_t bin) const { return binEdge(bin + 1); }
  double binBottom(std::size_t bin) const { return binEdge(bin); }
  double binEdge(std::size_t bin) const {
    return yOf(static_cast<double>(lowest + static_cast<long long>(bin) * binWidth) - 0.5);
  }
};

// A chain's trace: while its samples fit the panel's pixel columns, a line through every one;
// beyond, per column the band from the lowest to the highest of the samples that fall on it,
// with their mean as a line, so that neither the excursions nor the level disappear. Gives the
// band (none for a line) and the line apart, so that no chain's band need hide another's line.
struct TraceShapes {
  std::string band;
  std::string line;
};

TraceShapes traceOfChain(const std::vector<double>& values, const Axes& axes, std::size_t chain) {
  const std::string colour = colourOf(chain);
  const std::size_t n = values.size();
  const auto columns = static_cast<std::size_t>(TRACE_RIGHT - TRACE_LEFT);
  std::string points;
  if (n <= columns) {
    for (std::size_t k = 0; k < n; ++k)
      points += point(axes.xOf(static_cast<double>(k)), axes.yOf(values[k]));
    return {"", "<polyline fill=\"none\" stroke=\"" + colour +
                    "\" class=\"trace-line\" stroke-width=\"1\" stroke-linejoin=\"round\"" +
                    dashOf(chain) + " points=\"" + points + "\"/>\n"};
  }
  std::string upper;
  std::string lower;
  for (std::size_t c = 0; c < columns; ++c) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(c * n / columns);
    const auto last = values.begin() + static_cast<std::ptrdiff_t>((c + 1) * n / columns);
    const auto [low, high] = std::minmax_element(first, last);
    const double mean = std::accumulate(first, last, 0.0) / static_cast<double>(last - first);
    const double x =
        axes.xOf(static_cast<double>((first - values.begin()) + (last - values.begin()) - 1) / 2.0);
    upper += point(x, axes.yOf(*high));
    lower.insert(0, point(x, axes.yOf(*low)));
    points += point(x, axes.yOf(mean));
  }
  const std::string band = "<polygon class=\"trace-band\" fill=\"" + colour +
                           "\" fill-opacity=\"0.25\" stroke=\"" + colour +
                           "\" stroke-opacity=\"0.25\" stroke-width=\"0.5\" points=\"" + upper +
                           lower + "\"/>\n";
  return {band, "<polyline fill=\"none\" stroke=\"" + colour +
                    "\" class=\"trace-mean\" stroke-width=\"1.5\" stroke-linejoin=\"round\"" +
                    dashOf(chain) + " points=\"" + points + "\"/>\n"};
}

// Divides by the count over all the given series, so the shares sum to 1 both for the pooled
// chains and for one chain alone, and bars and outlines can be compared. The series must hold at
// least one value between them, or the division yields NaN.
std::vector<double> binShares(const std::vector<const std::vector<double>*>& series,
                              const Axes& axes) {
  std::vector<double> shares(static_cast<std::size_t>(axes.bins), 0.0);
  double total = 0.0;
  for (const auto* values : series) {
    for (double v : *values) shares[axes.binOf(v)] += 1.0;
    total += static_cast<double>(values->size());
  }
  for (double& share : shares) share /= total;
  return shares;
}

// The label shows the chain's own id, but colour and dash come from its position m, the same index
// the curves use. Position 7 lands in column 1 of row 1, at x = 170 and y = 86.
std::string legend(const std::vector<ChainStatistics>& chains) {
  std::string svg;
  for (std::size_t m = 0; m < chains.size(); ++m) {
    const double x = TRACE_LEFT + 100.0 * static_cast<double>(m % LEGEND_PER_ROW);
    const double y = LEGEND_TOP + LEGEND_ROW * static_cast<double>(m / LEGEND_PER_ROW);
    svg += line(x, y - 4.0, x + 22.0, y - 4.0, colourOf(m), " stroke-width=\"3\"" + dashOf(m));
    svg += text(x + 28.0, y, "start", "chain " + std::to_string(chains[m].chainId));
  }
  return svg;
}

// Round sample numbers along the bottom of a panel, from the first kept sample to the last.
template <typename XOf>
std::string sampleTicks(const SampleSelection& selection, std::size_t samples, double bottom,
                        XOf xOfSampleNumber) {
  // The caller supplies the mapping to x because the two pictures spread the same sample numbers
  // over panels of different widths.
  std::string svg;
  const long long first = selection.sampleNumber(0);
  const long long last = selection.sampleNumber(static_cast<std::int64_t>(samples) - 1);
  const long long sampleStep = wholeStep(static_cast<double>(last - first), 8);
  // Rounds the first number up to a multiple of the step: kept samples from 105 to 905 give a step
  // of 100 and ticks from 200 to 900.
  for (long long s = (first + sampleStep - 1) / sampleStep * sampleStep; s <= last;
       s += sampleStep) {
    const double x = xOfSampleNumber(static_cast<double>(s));
    svg += line(x, bottom, x, bottom + 5.0, "#444444");
    svg += text(x, bottom + 18.0, "middle", std::to_string(s));
  }
  return svg;
}

// Value ticks with grid lines across both panels, sample ticks, and the axis names.
std::string traceAxes(const Axes& axes, long long highest, const std::string& name) {
  std::string svg;
  const long long valueStep = wholeStep(static_cast<double>(highest - axes.lowest), 8);
  // The same rounding up as in sampleTicks, for values from zero up: 3 to 40 gives a step of 5 and
  // ticks from 5 to 40.
  for (long long v = (axes.lowest + valueStep - 1) / valueStep * valueStep; v <= highest;
       v += valueStep) {
    const double y = axes.yOf(static_cast<double>(v));
    svg += line(TRACE_LEFT, y, TRACE_RIGHT, y, "#e4e4e4");
    svg += line(HISTOGRAM_LEFT, y, HISTOGRAM_RIGHT, y, "#e4e4e4");
    svg += line(TRACE_LEFT - 5.0, y, TRACE_LEFT, y, "#444444");
    svg += text(TRACE_LEFT - 8.0, y + 4.0, "end", std::to_string(v));
  }
  svg += sampleTicks(axes.selection, axes.samples, axes.bottom,
                     [&](double number) { return axes.xOfSampleNumber(number); });
  const double middle = (axes.top + axes.bottom) / 2.0;
  svg += text((TRACE_LEFT + TRACE_RIGHT) / 2.0, axes.bottom + 38.0, "middle", "sample");
  svg += text(18.0, middle, "middle", name, " transform=\"rotate(-90 18 " + number(middle) + ")\"");
  return svg;
}

// Grey bars for all chains together; with several chains, each chain's outline in its colour.
std::string histogram(const std::vector<const std::vector<double>*>& series, const Axes& axes) {
  const std::vector<double> all = binShares(series, axes);
  std::vector<std::vector<double>> perChain;
  if (series.size() > 1)
    for (const auto* values : series) perChain.push_back(binShares({values}, axes));
  // Bars and outlines share one scale, and a chain's own peak can exceed the pooled one. If two
  // equally long chains have shares of 0.6 and 0.2 in a bar, the pooled bar is 0.4, while the full
  // width must stand for 0.6.
  double largest = *std::max_element(all.begin(), all.end());
  for (const auto& shares : perChain)
    largest = std::max(largest, *std::max_element(shares.begin(), shares.end()));
  const auto xOfShare = [&](double share) {
    return HISTOGRAM_LEFT + share / largest * (HISTOGRAM_RIGHT - HISTOGRAM_LEFT);
  };
  std::string svg;
  for (std::size_t k = 0; k < all.size(); ++k) {
    if (all[k] == 0.0) continue;
    svg += "<rect x=\"" + number(HISTOGRAM_LEFT) + "\" y=\"" + number(axes.binTop(k)) +
           "\" width=\"" + number(xOfShare(all[k]) - HISTOGRAM_LEFT) + "\" height=\"" +
           number(axes.binBottom(k) - axes.binTop(k)) +
           "\" fill=\"#bdbdbd\" stroke=\"#ffffff\" stroke-width=\"0.5\"/>\n";
  }
  for (std::size_t m = 0; m < perChain.size(); ++m) {
    // The outline starts on the axis at the bottom, visits both edges of each bar at that bar's
    // share, and returns to the axis at the top, which makes a staircase. Empty bars are visited
    // too, or the line would cut across them.
    std::string points = point(HISTOGRAM_LEFT, axes.binBottom(0));
    for (std::size_t k = 0; k < perChain[m].size(); ++k) {
      points += point(xOfShare(perChain[m][k]), axes.binBottom(k));
      points += point(xOfShare(perChain[m][k]), axes.binTop(k));
    }
    points += point(HISTOGRAM_LEFT, axes.binTop(perChain[m].size() - 1));
    svg += "<polyline fill=\"none\" stroke=\"" + std::string(colourOf(m)) +
           "\" stroke-width=\"1.2\"" + dashOf(m) + " points=\"" + points + "\"/>\n";
  }
  const double percentStep = roundStep(100.0 * largest, 4);
  // Multiplying k by the step avoids the error that repeated adding would build up, and the slack
  // keeps a last tick that rounding puts just past the end.
  for (double k = 0.0; k * percentStep <= 100.0 * largest * (1.0 + 1e-9); k += 1.0) {
    const double x = xOfShare(k * percentStep / 100.0);
    svg += line(x, axes.bottom, x, axes.bottom + 5.0, "#444444");
    svg += text(x, axes.bottom + 18.0, "middle", number(k * percentStep, "%g%%"));
  }
  svg += text((HISTOGRAM_LEFT + HISTOGRAM_RIGHT) / 2.0, axes.bottom + 38.0, "middle",
              "share of samples");
  return svg;
}

// The opening of a picture of this height on a white ground, with the run's title line and
// the heading of its left panel, first letter capitalised.
std::string pictureStart(double height, const TraceTitle& title, std::string heading) {
  const std::string width = number(WIDTH, "%.0f");
  const std::string tall = number(height, "%.0f");
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width + "\" height=\"" +
                    tall + "\" viewBox=\"0 0 " + width + " " + tall +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  // The heading is taken by value to be changed here and must not be empty. The cast is needed
  // because toupper is undefined for negative char values.
  heading.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(heading.front())));
  svg += text(TRACE_LEFT, TITLE_Y, "start", traceTitleText(title),
              " font-size=\"15\" font-weight=\"bold\"");
  svg += text(TRACE_LEFT, HEADING_Y, "start", heading, " font-size=\"13\" font-weight=\"bold\"");
  return svg;
}

// The prefix lengths at which the running mean's standard error is estimated: spaced
// geometrically from the least that the diagnostics take up to all samples, so that the
// estimates together cost a few times one estimate of all samples.
std::vector<std::size_t> checkpointsOf(std::size_t samples) {
  std::vector<std::size_t> counts;
  if (samples < MIN_DRAWS_PER_CHAIN) return counts;
  const double first = static_cast<double>(MIN_DRAWS_PER_CHAIN);
  // The exponent spreads the growth over the 39 steps between 40 lengths. If there are 100 times
  // as many samples as the first length, the ratio is about 1.125, so each prefix is about an
  // eighth longer than the one before.
  const double ratio =
      std::pow(static_cast<double>(samples) / first, 1.0 / (RUNNING_CHECKPOINTS - 1));
  for (std::size_t k = 0; k < RUNNING_CHECKPOINTS; ++k) {
    const auto count = std::min(
        samples,
        static_cast<std::size_t>(std::llround(first * std::pow(ratio, static_cast<double>(k)))));
    // Short series round several lengths to the same count; dropping repeats keeps the counts
    // strictly increasing.
    if (counts.empty() || count > counts.back()) counts.push_back(count);
  }
  if (counts.back() != samples) counts.push_back(samples);
  return counts;
}

}  // namespace

// Keeps one sum per chain and derives both kinds of mean from it in a single pass. Chains 1, 3 and
// 3, 5 have sums 4 and 8 after two samples, so their means are 2 and 4 and the pooled mean is 12 /
// 4 = 3. The first chain's length is used for all, so a shorter chain would be read past its end.
RunningMean runningMean(const std::vector<ChainStatistics>& chains, Statistic statistic) {
  RunningMean result;
  const std::size_t samples = chains.front().series[statistic].size();
  std::vector<double> sums(chains.size(), 0.0);
  result.chains.assign(chains.size(), std::vector<double>(samples));
  result.all.resize(samples);
  for (std::size_t k = 0; k < samples; ++k) {
    double total = 0.0;
    for (std::size_t c = 0; c < chains.size(); ++c) {
      sums[c] += chains[c].series[statistic][k];
      result.chains[c][k] = sums[c] / static_cast<double>(k + 1);
      total += sums[c];
    }
    result.all[k] = total / static_cast<double>(chains.size() * (k + 1));
  }
  for (std::size_t count : checkpointsOf(samples)) {
    ChainDraws prefix;
    for (const auto& chain : chains)
      prefix.emplace_back(chain.series[statistic].begin(),
                          chain.series[statistic].begin() + static_cast<std::ptrdiff_t>(count));
    // Split halves that are each constant leave the error undefined (NaN) even where the
    // draws are not all equal: an odd count drops the middle draw, which may be the only other.
    if (const std::optional<double> mcse = diagnose(prefix).mcse; mcse && std::isfinite(*mcse))
      result.errors.push_back({count, *mcse});
  }
  return result;
}

std::string runningMeanSvg(const std::vector<ChainStatistics>& chains, Statistic statistic,
                           const TraceTitle& title, std::optional<double> exact) {
  const RunningMean mean = runningMean(chains, statistic);
  const std::size_t samples = mean.all.size();
  const std::size_t legendRows = (chains.size() + LEGEND_PER_ROW - 1) / LEGEND_PER_ROW + 1;
  const double top = LEGEND_TOP + LEGEND_ROW * static_cast<double>(legendRows) + 8.0;
  const double bottom = top + PLOT_HEIGHT;
  const double left = TRACE_LEFT;
  const double right = HISTOGRAM_RIGHT;

  // The vertical range: what the means and the band reach once the first twentieth of the
  // samples is behind them (the climb from the empty graph would flatten all the rest), and the
  // exact value; what lies outside is drawn at the panel's edge.
  const std::size_t settled = samples / 20;
  double low = mean.all.back();
  double high = low;
  const auto widen = [&](double value) {
    low = std::min(low, value);
    high = std::max(high, value);
  };
  for (const auto& series : mean.chains)
    for (std::size_t k = settled; k < samples; ++k) widen(series[k]);
  for (const RunningError& error : mean.errors)
    if (error.count > settled) {
      widen(mean.all[error.count - 1] - 2.0 * error.mcse);
      widen(mean.all[error.count - 1] + 2.0 * error.mcse);
    }
  if (exact) widen(*exact);
  const double pad = high > low ? 0.06 * (high - low) : std::max(0.5, 0.1 * std::fabs(low));
  low -= pad;
  high += pad;
  const auto yOf = [&](double value) {
    return std::clamp(bottom - (value - low) / (high - low) * PLOT_HEIGHT, top, bottom);
  };
  const auto xOfKept = [&](double kept) {
    return left + (samples > 1 ? kept / static_cast<double>(samples - 1) : 0.5) * (right - left);
  };
  const auto xOfSampleNumber = [&](double number) {
    return xOfKept((number - static_cast<double>(title.selection.warmup)) /
                   static_cast<double>(title.selection.thin));
  };

  std::string svg = pictureStart(bottom + 52.0, title,
                                 "running mean of " + std::string(statisticRow(statistic).name) +
                                     " over the samples so far, \u00b1 2 MCSE");
  svg += legend(chains);
  const double extraRow = LEGEND_TOP + LEGEND_ROW * static_cast<double>(legendRows - 1);
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(extraRow - 10.0) +
         "\" width=\"22\" height=\"10\" fill=\"#000000\" fill-opacity=\"0.15\"/>\n";
  svg += line(left, extraRow - 5.0, left + 22.0, extraRow - 5.0, "#000000", " stroke-width=\"2\"");
  svg += text(left + 28.0, extraRow, "start", "all chains, \u00b1 2 MCSE");
  if (exact) {
    svg += line(left + 200.0, extraRow - 5.0, left + 222.0, extraRow - 5.0, "#444444",
                " stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
    svg += text(left + 228.0, extraRow, "start", "exact " + number(*exact, "%.6g"));
  }

  const double valueStep = roundStep(high - low, 6);
  for (double v = std::ceil(low / valueStep) * valueStep; v <= high; v += valueStep) {
    const double y = yOf(v);
    svg += line(left, y, right, y, "#e4e4e4");
    svg += line(left - 5.0, y, left, y, "#444444");
    const double shown = std::fabs(v) < valueStep * 1e-9 ? 0.0 : v;  // no "-0" from rounding
    svg += text(left - 8.0, y + 4.0, "end", number(shown, "%g"));
  }
  svg += sampleTicks(title.selection, samples, bottom, xOfSampleNumber);
  svg += text((left + right) / 2.0, bottom + 38.0, "middle", "sample");
  svg += text(18.0, (top + bottom) / 2.0, "middle", "mean",
              " transform=\"rotate(-90 18 " + number((top + bottom) / 2.0) + ")\"");

  if (!mean.errors.empty()) {
    std::string upper;
    std::string lower;
    for (const RunningError& error : mean.errors) {
      const double x = xOfKept(static_cast<double>(error.count - 1));
      const double at = mean.all[error.count - 1];
      upper += point(x, yOf(at + 2.0 * error.mcse));
      lower.insert(0, point(x, yOf(at - 2.0 * error.mcse)));
    }
    svg += "<polygon class=\"mcse-band\" fill=\"#000000\" fill-opacity=\"0.15\" points=\"" + upper +
           lower + "\"/>\n";
  }
  const std::size_t buckets = std::min(samples, MAX_BUCKETS);
  const auto polyline = [&](const std::vector<double>& series, const std::string& style) {
    std::string points;
    for (std::size_t b = 1; b <= buckets; ++b) {
      const std::size_t k = b * samples / buckets - 1;
      points += point(xOfKept(static_cast<double>(k)), yOf(series[k]));
    }
    return "<polyline fill=\"none\"" + style + " points=\"" + points + "\"/>\n";
  };
  if (chains.size() > 1)
    for (std::size_t c = 0; c < chains.size(); ++c)
      svg +=
          polyline(mean.chains[c], " stroke=\"" + std::string(colourOf(c)) +
                                       "\" stroke-width=\"1\" stroke-opacity=\"0.8\"" + dashOf(c));
  svg += polyline(mean.all, " class=\"running-mean\" stroke=\"#000000\" stroke-width=\"2\"");
  if (exact)
    svg += line(left, yOf(*exact), right, yOf(*exact), "#444444",
                " class=\"exact\" stroke-width=\"1.5\" stroke-dasharray=\"6 4\"");
  svg += "<rect x=\"" + number(left) + "\" y=\"" + number(top) + "\" width=\"" +
         number(right - left) + "\" height=\"" + number(PLOT_HEIGHT) +
         "\" fill=\"none\" stroke=\"#444444\"/>\n";
  return svg + "</svg>\n";
}

double roundStep(double span, int parts) {
  const double raw = span / parts;
  // Written as a negation so that NaN is caught together with zero and negative spans; the
  // logarithm below needs a positive number.
  if (!(raw > 0.0)) return 1.0;
  // The power of ten at or below raw: 0.375 gives 0.1, and the first of 0.1, 0.2 and 0.5 that is
  // large enough is 0.5. A raw step of 5.625 is beyond 5 and falls through to 10.
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // A little slack, so that a span of exactly 5 parts of 2 is not taken for a little more.
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * magnitude >= raw * (1.0 - 1e-9)) return factor * magnitude;
  return 10.0 * magnitude;
}

std::string traceTitleText(const TraceTitle& title) {
  std::string text = "n = " + std::to_string(title.nVars) + ", " +
                     std::to_string(title.transitionsBetweenSamples) + " transition" +
                     (title.transitionsBetweenSamples == 1 ? "" : "s") + " between samples, " +
                     std::to_string(title.chains) + " chain" + (title.chains == 1 ? "" : "s");
  if (title.seed) text += ", seed " + std::to_string(*title.seed);
  if (const std::string selection = selectionText(title.selection); !selection.empty())
    text += ", " + selection;
  return text;
}

std::string traceSvg(const std::vector<ChainStatistics>& chains, Statistic statistic,
                     const TraceTitle& title) {
  std::vector<const std::vector<double>*> series;
  for (const auto& chain : chains) series.push_back(&chain.series[statistic]);
  double lowest = series.front()->front();
  double highest = lowest;
  std::size_t samples = 0;
  for (const auto* values : series) {
    const auto [low, high] = std::minmax_element(values->begin(), values->end());
    lowest = std::min(lowest, *low);
    highest = std::max(highest, *high);
    samples = std::max(samples, values->size());
  }
  const long long low = std::llround(lowest);
  const long long valueCount = std::llround(highest) - low + 1;
  const long long binWidth = (valueCount + MAX_BINS - 1) / MAX_BINS;
  const std::size_t legendRows = (chains.size() + LEGEND_PER_ROW - 1) / LEGEND_PER_ROW;
  const double top = LEGEND_TOP + LEGEND_ROW * static_cast<double>(legendRows) + 8.0;
  const Axes axes{
      low, binWidth,         (valueCount + binWidth - 1) / binWidth, samples, title.selection,
      top, top + PLOT_HEIGHT};
  const std::string name = statisticRow(statistic).name;
  std::string svg = pictureStart(axes.bottom + 52.0, title, name + " per sample");
  svg += text(HISTOGRAM_LEFT, HEADING_Y, "start", "Histogram, all chains",
              " font-size=\"13\" font-weight=\"bold\"");
  svg += legend(chains);
  svg += traceAxes(axes, std::llround(highest), name);
  // All bands under all lines, so that no chain's band hides another's mean.
  std::string lines;
  for (std::size_t m = 0; m < series.size(); ++m) {
    const TraceShapes shapes = traceOfChain(*series[m], axes, m);
    svg += shapes.band;
    lines += shapes.line;
  }
  svg += lines;
  svg += histogram(series, axes);
  for (const auto& [left, right] :
       {std::pair{TRACE_LEFT, TRACE_RIGHT}, std::pair{HISTOGRAM_LEFT, HISTOGRAM_RIGHT}}) {
    svg += "<rect x=\"" + number(left) + "\" y=\"" + number(axes.top) + "\" width=\"" +
           number(right - left) + "\" height=\"" + number(PLOT_HEIGHT) +
           "\" fill=\"none\" stroke=\"#444444\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace mvrcg
