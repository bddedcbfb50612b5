#include "counting/chain_graph_count.hpp"

#include <boost/multiprecision/cpp_int.hpp>
#include <vector>

namespace mvrcg {

namespace {

using Integer = boost::multiprecision::cpp_int;

Integer powerOfTwo(std::int64_t exponent) { return Integer(1) << static_cast<unsigned>(exponent); }

std::vector<std::vector<Integer>> binomials(std::int32_t n) {
  std::vector<std::vector<Integer>> c(static_cast<std::size_t>(n) + 1);
  for (std::size_t m = 0; m < c.size(); ++m) {
    c[m].assign(m + 1, Integer(1));
    for (std::size_t k = 1; k < m; ++k) c[m][k] = c[m - 1][k - 1] + c[m - 1][k];
  }
  return c;
}

}  // namespace

std::string chainGraphCount(std::int32_t n) {
  if (n < 0) return "0";
  const auto size = static_cast<std::size_t>(n);
  const auto c = binomials(n);
  // Connected graphs on m labelled nodes: all graphs less those whose node 1 lies in a
  // component of j < m nodes.
  std::vector<Integer> connected(size + 1, Integer(0));
  for (std::size_t m = 1; m <= size; ++m) {
    connected[m] = powerOfTwo(static_cast<std::int64_t>(m * (m - 1) / 2));
    for (std::size_t j = 1; j < m; ++j)
      connected[m] -= c[m - 1][j - 1] * connected[j] *
                      powerOfTwo(static_cast<std::int64_t>((m - j) * (m - j - 1) / 2));
  }
  // e(k): the graphs on k nodes, each counted (-1)^(components), by the component of node 1.
  std::vector<Integer> signedGraphs(size + 1, Integer(0));
  signedGraphs[0] = 1;
  for (std::size_t k = 1; k <= size; ++k)
    for (std::size_t j = 1; j <= k; ++j)
      signedGraphs[k] -= c[k - 1][j - 1] * connected[j] * signedGraphs[k - j];
  std::vector<Integer> graphs(size + 1, Integer(0));
  graphs[0] = 1;
  for (std::size_t m = 1; m <= size; ++m)
    for (std::size_t k = 1; k <= m; ++k)
      graphs[m] -= c[m][k] * signedGraphs[k] * powerOfTwo(static_cast<std::int64_t>(k * (m - k))) *
                   graphs[m - k];
  return graphs[size].str();
}

}  // namespace mvrcg
