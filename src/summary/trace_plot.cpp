#include "summary/trace_plot.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <utility>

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
// Points per chain across the trace panel: more than a screen shows, few enough for a small file.
constexpr std::size_t MAX_BUCKETS = 800;
// Histogram bars: one per value while values are few, otherwise about this many.
constexpr long long MAX_BINS = 50;

// Colours told apart also by colour-blind readers (Okabe and Ito), without yellow on white.
constexpr const char* COLOURS[] = {"#0072B2", "#D55E00", "#009E73", "#CC79A7",
                                   "#E69F00", "#56B4E9", "#000000"};

const char* colourOf(std::size_t chain) { return COLOURS[chain % std::size(COLOURS)]; }

// Once the colours run out, every other round of them is dashed.
std::string dashOf(std::size_t chain) {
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

std::string text(double x, double y, const char* anchor, const std::string& content,
                 const std::string& extra = "") {
  return "<text x=\"" + number(x) + "\" y=\"" + number(y) + "\" text-anchor=\"" + anchor +
         "\"" + extra + ">" + content + "</text>\n";
}

// A round step of at least 1, for an axis of whole numbers.
long long wholeStep(double span, int parts) {
  return std::llround(std::max(roundStep(span, parts), 1.0));
}

// Where values and sample numbers land on the canvas.
struct Axes {
  long long lowest;    // smallest value drawn
  long long binWidth;  // values per histogram bar
  long long bins;
  std::size_t samples;
  SampleSelection selection;
  double top;
  double bottom;

  double yOf(double value) const {
    const double span = static_cast<double>(bins * binWidth);
    return bottom - (value - (static_cast<double>(lowest) - 0.5)) / span * (bottom - top);
  }
  // Of the k-th kept sample, k counted in fractions too.
  double xOf(double kept) const {
    const double fraction = samples > 1 ? kept / static_cast<double>(samples - 1) : 0.5;
    return TRACE_LEFT + fraction * (TRACE_RIGHT - TRACE_LEFT);
  }
  double xOfSampleNumber(double number) const {
    return xOf((number - static_cast<double>(selection.warmup)) /
               static_cast<double>(selection.thin));
  }
  // Bar k holds the values lowest + k * binWidth up to one below the next bar's.
  std::size_t binOf(double value) const {
    return static_cast<std::size_t>((std::llround(value) - lowest) / binWidth);
  }
  // The edges of bar k lie half a value outside the values it holds.
  double binTop(std::size_t bin) const { return binEdge(bin + 1); }
  double binBottom(std::size_t bin) const { return binEdge(bin); }
  double binEdge(std::size_t bin) const {
    return yOf(static_cast<double>(lowest + static_cast<long long>(bin) * binWidth) - 0.5);
  }
};

std::string tracePolyline(const std::vector<double>& values, const Axes& axes,
                          std::size_t chain) {
  std::string points;
  const std::size_t n = values.size();
  const std::size_t buckets = std::min(n, MAX_BUCKETS);
  for (std::size_t b = 0; b < buckets; ++b) {
    const auto first = values.begin() + static_cast<std::ptrdiff_t>(b * n / buckets);
    const auto last = values.begin() + static_cast<std::ptrdiff_t>((b + 1) * n / buckets);
    const auto [low, high] = std::minmax_element(first, last);
    const double x = axes.xOf(static_cast<double>((first - values.begin()) +
                                                  (last - values.begin()) - 1) / 2.0);
    points += point(x, axes.yOf(*low));
    if (*high != *low) points += point(x, axes.yOf(*high));
  }
  return "<polyline fill=\"none\" stroke=\"" + std::string(colourOf(chain)) +
         "\" stroke-width=\"1\" stroke-linejoin=\"round\"" + dashOf(chain) + " points=\"" +
         points + "\"/>\n";
}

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

// Value ticks with grid lines across both panels, sample ticks, and the axis names.
std::string traceAxes(const Axes& axes, long long highest, const std::string& name) {
  std::string svg;
  const long long valueStep = wholeStep(static_cast<double>(highest - axes.lowest), 8);
  for (long long v = (axes.lowest + valueStep - 1) / valueStep * valueStep; v <= highest;
       v += valueStep) {
    const double y = axes.yOf(static_cast<double>(v));
    svg += line(TRACE_LEFT, y, TRACE_RIGHT, y, "#e4e4e4");
    svg += line(HISTOGRAM_LEFT, y, HISTOGRAM_RIGHT, y, "#e4e4e4");
    svg += line(TRACE_LEFT - 5.0, y, TRACE_LEFT, y, "#444444");
    svg += text(TRACE_LEFT - 8.0, y + 4.0, "end", std::to_string(v));
  }
  const long long first = axes.selection.sampleNumber(0);
  const long long last =
      axes.selection.sampleNumber(static_cast<std::int64_t>(axes.samples) - 1);
  const long long sampleStep = wholeStep(static_cast<double>(last - first), 8);
  for (long long s = (first + sampleStep - 1) / sampleStep * sampleStep; s <= last;
       s += sampleStep) {
    const double x = axes.xOfSampleNumber(static_cast<double>(s));
    svg += line(x, axes.bottom, x, axes.bottom + 5.0, "#444444");
    svg += text(x, axes.bottom + 18.0, "middle", std::to_string(s));
  }
  const double middle = (axes.top + axes.bottom) / 2.0;
  svg += text((TRACE_LEFT + TRACE_RIGHT) / 2.0, axes.bottom + 38.0, "middle", "sample");
  svg += text(18.0, middle, "middle", name,
              " transform=\"rotate(-90 18 " + number(middle) + ")\"");
  return svg;
}

// Grey bars for all chains together; with several chains, each chain's outline in its colour.
std::string histogram(const std::vector<const std::vector<double>*>& series, const Axes& axes) {
  const std::vector<double> all = binShares(series, axes);
  std::vector<std::vector<double>> perChain;
  if (series.size() > 1)
    for (const auto* values : series) perChain.push_back(binShares({values}, axes));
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
  for (double k = 0.0; k * percentStep <= 100.0 * largest * (1.0 + 1e-9); k += 1.0) {
    const double x = xOfShare(k * percentStep / 100.0);
    svg += line(x, axes.bottom, x, axes.bottom + 5.0, "#444444");
    svg += text(x, axes.bottom + 18.0, "middle", number(k * percentStep, "%g%%"));
  }
  svg += text((HISTOGRAM_LEFT + HISTOGRAM_RIGHT) / 2.0, axes.bottom + 38.0, "middle",
              "share of samples");
  return svg;
}

}  // namespace

double roundStep(double span, int parts) {
  const double raw = span / parts;
  if (!(raw > 0.0)) return 1.0;
  const double magnitude = std::pow(10.0, std::floor(std::log10(raw)));
  // A little slack, so that a span of exactly 5 parts of 2 is not taken for a little more.
  for (double factor : {1.0, 2.0, 5.0})
    if (factor * magnitude >= raw * (1.0 - 1e-9)) return factor * magnitude;
  return 10.0 * magnitude;
}

std::string traceTitleText(const TraceTitle& title) {
  std::string text = "n = " + std::to_string(title.nVars) + ", " +
                     std::to_string(title.transitionsBetweenSamples) + " transition" +
                     (title.transitionsBetweenSamples == 1 ? "" : "s") +
                     " between samples, " + std::to_string(title.chains) + " chain" +
                     (title.chains == 1 ? "" : "s");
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
  const Axes axes{low,      binWidth, (valueCount + binWidth - 1) / binWidth, samples,
                  title.selection, top, top + PLOT_HEIGHT};
  const std::string width = number(WIDTH, "%.0f");
  const std::string height = number(axes.bottom + 52.0, "%.0f");

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + width +
                    "\" height=\"" + height + "\" viewBox=\"0 0 " + width + " " + height +
                    "\" font-family=\"DejaVu Sans, Arial, sans-serif\" font-size=\"12\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#ffffff\"/>\n";
  const std::string name = STATISTIC_NAMES[statistic];
  std::string heading = name + " per sample";
  heading.front() = static_cast<char>(std::toupper(static_cast<unsigned char>(heading.front())));
  svg += text(TRACE_LEFT, TITLE_Y, "start", traceTitleText(title),
              " font-size=\"15\" font-weight=\"bold\"");
  svg += text(TRACE_LEFT, HEADING_Y, "start", heading, " font-size=\"13\" font-weight=\"bold\"");
  svg += text(HISTOGRAM_LEFT, HEADING_Y, "start", "Histogram, all chains",
              " font-size=\"13\" font-weight=\"bold\"");
  svg += legend(chains);
  svg += traceAxes(axes, std::llround(highest), name);
  for (std::size_t m = 0; m < series.size(); ++m) svg += tracePolyline(*series[m], axes, m);
  svg += histogram(series, axes);
  for (const auto& [left, right] : {std::pair{TRACE_LEFT, TRACE_RIGHT},
                                    std::pair{HISTOGRAM_LEFT, HISTOGRAM_RIGHT}}) {
    svg += "<rect x=\"" + number(left) + "\" y=\"" + number(axes.top) + "\" width=\"" +
           number(right - left) + "\" height=\"" + number(PLOT_HEIGHT) +
           "\" fill=\"none\" stroke=\"#444444\"/>\n";
  }
  return svg + "</svg>\n";
}

}  // namespace mvrcg
