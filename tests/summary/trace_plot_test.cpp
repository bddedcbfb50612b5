#include "summary/trace_plot.hpp"

#include <gtest/gtest.h>

#include <sstream>

namespace mvrcg {
namespace {

ChainStatistics chainOf(std::int32_t id, const std::vector<double>& adjacencies) {
  ChainStatistics chain;
  chain.chainId = id;
  chain.series[STAT_ADJACENCIES] = adjacencies;
  return chain;
}

// Every tag is closed, in the right order, and there is one root element.
bool isBalanced(const std::string& svg) {
  std::vector<std::string> open;
  std::size_t roots = 0;
  for (std::size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
    const std::size_t end = svg.find('>', at);
    if (end == std::string::npos) return false;
    const std::string tag = svg.substr(at + 1, end - at - 1);
    const std::string name = tag.substr(0, tag.find_first_of(" /"));
    if (tag.front() == '/') {
      if (open.empty() || open.back() != tag.substr(1)) return false;
      open.pop_back();
    } else if (tag.back() != '/') {
      if (open.empty()) ++roots;
      open.push_back(name);
    }
  }
  return open.empty() && roots == 1;
}

// The y coordinates of the points of every polyline with this stroke colour.
std::vector<double> polylineHeights(const std::string& svg, const std::string& colour) {
  std::vector<double> heights;
  const std::string start = "<polyline fill=\"none\" stroke=\"" + colour + "\"";
  for (std::size_t at = svg.find(start); at != std::string::npos; at = svg.find(start, at + 1)) {
    const std::size_t first = svg.find("points=\"", at) + 8;
    std::istringstream points(svg.substr(first, svg.find('"', first) - first));
    for (std::string pair; points >> pair;)
      heights.push_back(std::stod(pair.substr(pair.find(',') + 1)));
  }
  return heights;
}

TEST(TraceSvg, DrawsOneLabelledLinePerChain) {
  const std::vector<ChainStatistics> chains = {chainOf(0, {1, 2, 3, 2, 1}),
                                               chainOf(3, {4, 4, 5, 6, 5})};
  const std::string svg = traceSvg(chains);
  EXPECT_EQ(svg.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
  EXPECT_TRUE(isBalanced(svg));
  EXPECT_NE(svg.find(">chain 0</text>"), std::string::npos);
  EXPECT_NE(svg.find(">chain 3</text>"), std::string::npos);
  // A trace line and a histogram outline in each chain's colour.
  const std::vector<double> first = polylineHeights(svg, "#0072B2");
  const std::vector<double> second = polylineHeights(svg, "#D55E00");
  EXPECT_EQ(first.size(), 5u + 2u * 6u + 2u);
  EXPECT_EQ(second.size(), first.size());
  // Larger values are drawn higher up: chain 3's lowest value lies above chain 0's highest.
  EXPECT_LT(second[0], first[2]);
}

TEST(TraceSvg, KeepsASingleExcursionOfALongChain) {
  std::vector<double> values(100000, 5.0);
  values[54321] = 9.0;
  values[777] = 1.0;
  const std::string svg = traceSvg({chainOf(0, values)});
  EXPECT_TRUE(isBalanced(svg));
  const std::vector<double> heights = polylineHeights(svg, "#0072B2");
  EXPECT_LE(heights.size(), 1600u);
  const auto [top, bottom] = std::minmax_element(heights.begin(), heights.end());
  const double level = heights[heights.size() / 2];
  EXPECT_LT(*top, level);
  EXPECT_GT(*bottom, level);
  // One chain has no outline of its own over the histogram.
  EXPECT_EQ(svg.find("stroke-width=\"1.2\""), std::string::npos);
}

TEST(TraceSvg, DrawsAConstantChainAndASingleSample) {
  for (const auto& values : {std::vector<double>(50, 0.0), std::vector<double>{3.0}}) {
    const std::string svg = traceSvg({chainOf(0, values)});
    EXPECT_TRUE(isBalanced(svg));
    EXPECT_EQ(svg.find("nan"), std::string::npos);
    EXPECT_EQ(svg.find("inf"), std::string::npos);
  }
}

}  // namespace
}  // namespace mvrcg
