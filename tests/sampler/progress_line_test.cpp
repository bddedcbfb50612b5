/*
 * Pins the exact text of a progress line built from its figures, and the control characters a
 * status line writes to redraw itself on a stream. One table feeds the formatter; the other test
 * drives a single object and compares all the bytes it has written so far.
 */
#include "sampler/progress_line.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace mvrcg {
namespace {

// Two of 30 accepted prints 6.67%, while 3 of 750 samples rounds down to 0%. Without a rate the
// time left is a dash, unless no transitions remain: then it is 0:00:00.
TEST(ProgressLine, ShowsSamplesRateAcceptanceAndTimeLeft) {
  const struct {
    const char* label;
    ProgressFigures figures;
    const char* line;
  } cases[] = {
      {"at the start nothing is measured yet",
       {0, 750, 0, 0, 7500, 0, 0.0},
       "samples 0/750 (0%) | - transitions/s | accepted - | left -"},
      {"too soon for a rate",
       {3, 750, 2, 30, 7470, 30, 0.2},
       "samples 3/750 (0%) | - transitions/s | accepted 6.67% | left -"},
      // 1000 transitions in 2 s is 500 per second; 3000 left take 6 s.
      {"a measured rate gives the time left",
       {100, 400, 50, 1000, 3000, 1000, 2.0},
       "samples 100/400 (25%) | 500 transitions/s | accepted 5.00% | left 0:00:06"},
      // A resumed run: the rate counts this session's 100 transitions only.
      {"hours of a resumed run",
       {200, 400, 800, 2000, 2000 * 3600, 100, 1.0},
       "samples 200/400 (50%) | 100 transitions/s | accepted 40.00% | left 20:00:00"},
      {"a run with no transitions to make",
       {5, 10, 0, 0, 0, 0, 1.0},
       "samples 5/10 (50%) | - transitions/s | accepted - | left 0:00:00"},
      {"no samples at all",
       {0, 0, 0, 0, 0, 0, 1.0},
       "samples 0/0 | - transitions/s | accepted - | left 0:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(progressLine(c.figures), c.line) << c.label;
}

TEST(StatusLine, RedrawsInPlaceAndClearsOnlyWhatItShowed) {
  std::ostringstream err;
  StatusLine status(err);
  status.clear();
  EXPECT_EQ(err.str(), "");
  status.show("samples 1/2");
  status.show("samples 2/2");
  status.clear();
  // Nothing is shown any more, so this second clear adds no bytes.
  status.clear();
  EXPECT_EQ(err.str(), "\rsamples 1/2\x1b[K\rsamples 2/2\x1b[K\r\x1b[K");
}

}  // namespace
}  // namespace mvrcg
