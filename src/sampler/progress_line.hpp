#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace mvrcg {

// What the live progress line shows, over all chains of the run.
struct ProgressFigures {
  std::int64_t samplesDone = 0;
  std::int64_t samplesTotal = 0;
  std::int64_t accepted = 0;  // since the run began, earlier sessions included
  std::int64_t proposed = 0;
  std::int64_t transitionsLeft = 0;     // until the run is complete
  std::int64_t sessionTransitions = 0;  // made by this process, for the rate
  double sessionSeconds = 0.0;
};

// "samples 120/750 (16%) | 452310 transitions/s | accepted 5.28% | left 0:01:23". The rate and
// the time left need a moment of measuring first, and show "-" until then.
std::string progressLine(const ProgressFigures& figures);

// The one line of standard error that the progress is drawn on, again and again in place.
// Anything else written to the terminal must come after clear(), on a line of its own.
class StatusLine {
 public:
  explicit StatusLine(std::ostream& err) : err_(err) {}

  void show(const std::string& text);
  // Empties the line and puts the cursor at its start; nothing when nothing is shown.
  void clear();

 private:
  std::ostream& err_;
  bool shown_ = false;
};

}  // namespace mvrcg
