#include "graph/edge_list.hpp"

#include <charconv>
#include <cstring>

namespace mvrcg {

namespace {

// Writes `node` at `at` and returns the end: a sample stream formats millions of them.
char* putNode(char* at, std::int32_t node) {
  if (node < 10) {
    *at = static_cast<char>('0' + node);
    return at + 1;
  }
  if (node < 100) {
    at[0] = static_cast<char>('0' + node / 10);
    at[1] = static_cast<char>('0' + node % 10);
    return at + 2;
  }
  return std::to_chars(at, at + 11, node).ptr;
}

// The mark of each edge code from -1 to 3 by code + 1, with its length; "?" for a code no graph
// should hold.
struct Mark {
  char text[4];
  std::size_t length;
};
constexpr Mark MARKS[] = {{"<-", 2}, {"", 0}, {"->", 2}, {"-", 1}, {"<->", 3}};
constexpr Mark UNKNOWN_MARK = {"?", 1};

}  // namespace

void appendRowEdges(std::string& text, std::int32_t a, const Neighbour* row, std::size_t count) {
  // Gathered in a buffer on the stack and appended in large pieces: no zero-filled room, no
  // capacity check per character.
  constexpr std::size_t ROOM = 4096;
  // ", ", the row's node (copied 12 bytes whole), a mark, a node
  constexpr std::size_t LONGEST_EDGE = 2 + 12 + 3 + 11;
  char buffer[ROOM];
  char* at = buffer;
  // The row's node is formatted once and copied whole before each of its edges.
  char rowNode[12];
  const auto rowLength = static_cast<std::size_t>(putNode(rowNode, a) - rowNode);
  for (std::size_t k = 0; k < count; ++k) {
    if (at + LONGEST_EDGE > buffer + ROOM) {
      text.append(buffer, at);
      at = buffer;
    }
    if (k > 0) {
      at[0] = ',';
      at[1] = ' ';
      at += 2;
    }
    std::memcpy(at, rowNode, sizeof rowNode);
    at += rowLength;
    const std::int32_t cell = row[k].code;
    const Mark& mark =
        cell >= EDGE_FROM && cell <= EDGE_BIDIRECTED ? MARKS[cell + 1] : UNKNOWN_MARK;
    std::memcpy(at, mark.text, 3);
    at += mark.length;
    at = putNode(at, row[k].node);
  }
  text.append(buffer, at);
}

void appendEdges(std::string& text, const GraphView& graph) {
  constexpr std::int32_t ROOM = 128;
  Neighbour batch[ROOM];
  bool any = false;
  for (std::int32_t a = 0; a < graph.nodes(); ++a) {
    for (std::int32_t from = a + 1;;) {
      const std::int32_t count = graph.neighbours(a, from, batch, ROOM);
      if (count > 0) {
        if (any) text += ", ";
        any = true;
        appendRowEdges(text, a, batch, static_cast<std::size_t>(count));
      }
      if (count < ROOM) break;
      from = batch[ROOM - 1].node + 1;
    }
  }
  if (!any) text += NO_EDGES;
}

std::string edgesOf(const GraphView& graph) {
  std::string text;
  appendEdges(text, graph);
  return text;
}

}  // namespace mvrcg
