#include "sampling/target_plan.hpp"

#include <gtest/gtest.h>

#include <random>
#include <thread>

namespace mvrcg {
namespace {

using Series = std::vector<std::vector<EdgeStatistics>>;  // [chain][sample]

// Autocorrelated statistics of `chains` chains, each its own stream, as a chain's counts are.
Series correlatedStatistics(std::size_t chains, std::size_t samples) {
  Series series(chains);
  for (std::size_t c = 0; c < chains; ++c) {
    std::mt19937_64 random(17 + c);
    std::normal_distribution<double> noise;
    EdgeStatistics value{};
    for (std::size_t i = 0; i < samples; ++i) {
      for (std::size_t s = 0; s < EDGE_STATISTIC_COUNT; ++s)
        value[s] = 0.9 * value[s] + noise(random) + static_cast<double>(s);
      series[c].push_back(value);
    }
  }
  return series;
}

struct Ended {
  std::vector<std::int64_t> samples;  // where each chain stopped
  std::optional<TargetCheck> last;
};

// Runs the chains on threads as the sampler does, each from the samples `taken` holds of it.
Ended runPlan(const Series& all, const Series& taken, double target) {
  const auto most = static_cast<std::int64_t>(all.front().size());
  TargetPlan plan(target, most, taken);
  Ended ended{std::vector<std::int64_t>(all.size()), std::nullopt};
  const std::stop_source never;  // nobody asks these chains to stop
  {
    std::vector<std::thread> threads;
    for (std::size_t c = 0; c < all.size(); ++c)
      threads.emplace_back([&, c, stop = never.get_token()] {
        auto i = static_cast<std::int64_t>(taken[c].size());
        if (plan.goOn(i, stop))
          for (; i < most; ++i) {
            plan.sampleTaken(c, all[c][static_cast<std::size_t>(i)]);
            if (!plan.goOn(i + 1, stop)) {
              ++i;
              break;
            }
          }
        ended.samples[c] = i;
      });
    for (std::thread& thread : threads) thread.join();
  }
  ended.last = plan.lastCheck();
  return ended;
}

Series prefixes(const Series& all, const std::vector<std::size_t>& lengths) {
  Series taken(all.size());
  for (std::size_t c = 0; c < all.size(); ++c)
    taken[c].assign(all[c].begin(), all[c].begin() + static_cast<std::ptrdiff_t>(lengths[c]));
  return taken;
}

// A run stopped with its chains at different samples (the record names what each had on
// stable storage) and resumed ends where the run that was never stopped ends, with the same
// decision: the checks that the furthest chain had passed are made again from the samples of
// every chain, however far behind some were.
TEST(TargetPlan, AResumedRunEndsWhereTheUninterruptedOneEnds) {
  const Series all = correlatedStatistics(3, 60000);
  const Ended whole = runPlan(all, Series(3), 1500.0);
  ASSERT_TRUE(whole.last && whole.last->reached);
  const std::size_t end = static_cast<std::size_t>(whole.samples.front());
  ASSERT_GT(end, 4000u);
  const struct {
    const char* label;
    std::vector<std::size_t> lengths;
  } cases[] = {
      {"in step", {end / 2, end / 2, end / 2}},
      {"one chain far ahead, one with nothing", {end - 1, end / 3, 0}},
      {"only the first chain has samples", {end / 4, 0, 0}},
      {"one chain at the end", {end, end - 500, end / 2}},
  };
  for (const auto& c : cases) {
    const Ended resumed = runPlan(all, prefixes(all, c.lengths), 1500.0);
    EXPECT_EQ(resumed.samples, whole.samples) << c.label;
    ASSERT_TRUE(resumed.last) << c.label;
    EXPECT_EQ(resumed.last->samples, whole.last->samples) << c.label;
    EXPECT_EQ(resumed.last->warmup, whole.last->warmup) << c.label;
    EXPECT_EQ(resumed.last->leastEss, whole.last->leastEss) << c.label;
    EXPECT_TRUE(resumed.last->reached) << c.label;
  }
}

}  // namespace
}  // namespace mvrcg
