#include "essential/essential_graph.hpp"

#include <vector>

namespace mvrcg {

namespace {

using NodeList = std::vector<std::int32_t>;

// The nodes j of row i, ascending, whose cell passes `keep`.
template <typename Keep>
void collectRow(const GraphMatrix& graph, std::int32_t i, NodeList& list, Keep keep) {
  const std::int32_t* row = graph[i];
  list.clear();
  for (std::int32_t j = 0; j < graph.nodes(); ++j)
    if (keep(row[j])) list.push_back(j);
}

bool isUndirected(std::int32_t cell) { return cell == EDGE_UNDIRECTED; }
bool isAdjacent(std::int32_t cell) { return cell != EDGE_NONE; }

void putColliderArrowheads(const GraphMatrix& input, GraphMatrix& result) {
  NodeList into;
  for (std::int32_t i = 0; i < input.nodes(); ++i) {
    collectRow(input, i, into, hasArrowheadAtRowNode);
    if (into.size() < 2) continue;
    for (const std::int32_t x : into) {
      for (const std::int32_t y : into) {
        if (y != x && result[y][x] == EDGE_NONE) {
          addArrowheadAt(result, i, x);
          break;
        }
      }
    }
  }
}

// k into i, i - u, k not adjacent to u: i -> u.
bool sweepRuleA(GraphMatrix& result) {
  bool changed = false;
  NodeList undirected;
  NodeList into;
  for (std::int32_t i = 0; i < result.nodes(); ++i) {
    collectRow(result, i, undirected, isUndirected);
    collectRow(result, i, into, hasArrowheadAtRowNode);
    for (const std::int32_t u : undirected) {
      for (const std::int32_t k : into) {
        if (result[u][k] == EDGE_NONE) {
          setEdge(result, i, u, EDGE_TO);
          changed = true;
          break;
        }
      }
    }
  }
  return changed;
}

// k into i, i into x, k adjacent to x with a tail end at x: an arrowhead at x on k - x.
// At most one edge of each x changes per sweep.
bool sweepRuleB(GraphMatrix& result) {
  bool changed = false;
  NodeList outOf;
  NodeList into;
  for (std::int32_t i = 0; i < result.nodes(); ++i) {
    collectRow(result, i, outOf, hasArrowheadAtColumnNode);
    collectRow(result, i, into, hasArrowheadAtRowNode);
    for (const std::int32_t x : outOf) {
      for (const std::int32_t k : into) {
        if (k == x) continue;
        const std::int32_t cell = result[x][k];
        if (cell == EDGE_UNDIRECTED || cell == EDGE_TO) {
          addArrowheadAt(result, x, k);
          changed = true;
          break;
        }
      }
    }
  }
  return changed;
}

// x - i - y, x into y, and some neighbour z of i other than x into y and not adjacent to x:
// i -> y. The lists stay as taken, so an edge oriented for one pair still serves later pairs.
bool sweepRuleC(GraphMatrix& result) {
  bool changed = false;
  NodeList neighbours;
  NodeList undirected;
  for (std::int32_t i = 0; i < result.nodes(); ++i) {
    collectRow(result, i, neighbours, isAdjacent);
    collectRow(result, i, undirected, isUndirected);
    for (const std::int32_t x : undirected) {
      for (const std::int32_t y : undirected) {
        if (y == x || !hasArrowheadAtRowNode(result[y][x])) continue;
        for (const std::int32_t z : neighbours) {
          if (z == x) continue;
          if (hasArrowheadAtRowNode(result[y][z]) && result[x][z] == EDGE_NONE) {
            setEdge(result, i, y, EDGE_TO);
            changed = true;
            break;
          }
        }
      }
    }
  }
  return changed;
}

}  // namespace

void addArrowheadAt(GraphMatrix& graph, std::int32_t a, std::int32_t b) {
  const std::int32_t cell = graph[a][b];
  if (cell == EDGE_UNDIRECTED) {
    setEdge(graph, a, b, EDGE_FROM);
  } else if (cell == EDGE_TO) {
    setEdge(graph, a, b, EDGE_BIDIRECTED);
  }
}

GraphMatrix essentialGraphOf(const GraphMatrix& graph) {
  const std::int32_t n = graph.nodes();
  GraphMatrix result(n);
  for (std::int32_t a = 0; a < n; ++a)
    for (std::int32_t b = 0; b < n; ++b)
      result[a][b] = graph[a][b] != EDGE_NONE ? EDGE_UNDIRECTED : EDGE_NONE;

  putColliderArrowheads(graph, result);

  // Rule C runs only on a graph to which neither A nor B adds anything.
  bool changed = true;
  while (changed) {
    changed = sweepRuleA(result);
    changed = sweepRuleB(result) || changed;
    if (!changed) changed = sweepRuleC(result);
  }
  return result;
}

}  // namespace mvrcg
