#include "sampler/progress_line.hpp"

#include <cmath>
#include <cstdio>

namespace mvrcg {

namespace {

// Below this much measuring the rate says more about the start than about the run.
constexpr double LEAST_SECONDS_FOR_RATE = 0.5;

// "h:mm:ss", the hours as many as it takes.
std::string clockTime(double seconds) {
  const auto whole = static_cast<std::int64_t>(std::llround(seconds));
  char text[32];
  std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(whole / 3600),
                static_cast<long long>(whole / 60 % 60), static_cast<long long>(whole % 60));
  return text;
}

std::string percent(double share) {
  char text[32];
  std::snprintf(text, sizeof text, "%.2f%%", 100.0 * share);
  return text;
}

}  // namespace

std::string progressLine(const ProgressFigures& figures) {
  std::string line =
      "samples " + std::to_string(figures.samplesDone) + "/" + std::to_string(figures.samplesTotal);
  if (figures.samplesTotal > 0)
    line += " (" + std::to_string(figures.samplesDone * 100 / figures.samplesTotal) + "%)";
  const bool measured =
      figures.sessionSeconds >= LEAST_SECONDS_FOR_RATE && figures.sessionTransitions > 0;
  const double rate =
      measured ? static_cast<double>(figures.sessionTransitions) / figures.sessionSeconds : 0.0;
  line +=
      " | " + (measured ? std::to_string(std::llround(rate)) : std::string("-")) + " transitions/s";
  line += " | accepted " + (figures.proposed > 0 ? percent(static_cast<double>(figures.accepted) /
                                                           static_cast<double>(figures.proposed))
                                                 : std::string("-"));
  line += " | left " + (figures.transitionsLeft == 0 ? clockTime(0.0)
                        : measured ? clockTime(static_cast<double>(figures.transitionsLeft) / rate)
                                   : std::string("-"));
  return line;
}

// "\r" goes back to the line's start and ESC [ K clears what an older, longer text left.
void StatusLine::show(const std::string& text) {
  err_ << '\r' << text << "\x1b[K" << std::flush;
  shown_ = true;
}

void StatusLine::clear() {
  if (!shown_) return;
  err_ << "\r\x1b[K" << std::flush;
  shown_ = false;
}

}  // namespace mvrcg
