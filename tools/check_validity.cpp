// Compares isEssentialGraph with the essential graphs found from the definitions alone, on every
// graph that is feasible to test for the node count given.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

#include "enumeration/chordality.hpp"
#include "enumeration/equivalence_classes.hpp"
#include "essential/validity.hpp"
#include "graph/sample_file.hpp"
#include "tools/tool_arguments.hpp"

namespace {

using namespace mvrcg;
using namespace mvrcg::enumeration;

constexpr std::int32_t MAX_FULL_NODES = 5;  // 5^10 graphs; 5^15 on 6 nodes is out of reach
// Upper limit on the graphs printed for each kind of disagreement; the counts still cover all of
// them.
constexpr std::size_t EXAMPLES = 3;

// The tally of one comparison. Each worker fills its own, and add merges them afterwards.
struct Comparison {
  std::uint64_t tested = 0;
  std::uint64_t expected = 0;
  std::uint64_t accepted = 0;
  std::vector<GraphIndex> acceptedUnexpectedly;
  std::vector<GraphIndex> rejectedUnexpectedly;

  void add(const Comparison& other) {
    tested += other.tested;
    expected += other.expected;
    accepted += other.accepted;
    acceptedUnexpectedly.insert(acceptedUnexpectedly.end(), other.acceptedUnexpectedly.begin(),
                                other.acceptedUnexpectedly.end());
    rejectedUnexpectedly.insert(rejectedUnexpectedly.end(), other.rejectedUnexpectedly.begin(),
                                other.rejectedUnexpectedly.end());
  }
  // The totals expected and accepted can be equal while the graphs behind them differ, so only the
  // two lists decide.
  bool agrees() const { return acceptedUnexpectedly.empty() && rejectedUnexpectedly.empty(); }
};

// A graph to test, together with the answer that the reference gives for it.
struct Item {
  GraphIndex graph;
  bool expected;
};

// Decides items 0 to count - 1 on `threads` threads.
Comparison compare(std::uint64_t count, unsigned threads,
                   const std::function<Item(std::uint64_t)>& item,
                   const std::function<bool(GraphIndex)>& decide) {
  constexpr std::uint64_t CHUNK = 1024;
  std::atomic<std::uint64_t> next{0};
  // One tally per thread, so the workers need no lock. The count must be at least 1, since the
  // calling thread uses parts[0].
  std::vector<Comparison> parts(threads);
  // Both item and decide are called from several threads at once, so they may only read what they
  // share.
  auto work = [&](Comparison& part) {
    // Each claim takes the next 1024 items. With a count of 2500 the claims start at 0, 1024 and
    // 2048, the last is cut off at 2500, and a claim at 3072 or beyond ends its worker.
    for (std::uint64_t start = next.fetch_add(CHUNK); start < count;
         start = next.fetch_add(CHUNK)) {
      for (std::uint64_t i = start; i < std::min(count, start + CHUNK); ++i) {
        const Item it = item(i);
        const bool accepted = decide(it.graph);
        ++part.tested;
        part.expected += it.expected ? 1 : 0;
        part.accepted += accepted ? 1 : 0;
        if (accepted && !it.expected) part.acceptedUnexpectedly.push_back(it.graph);
        if (!accepted && it.expected) part.rejectedUnexpectedly.push_back(it.graph);
      }
    }
  };
  {
    // The closing brace of this block joins the threads, so the parts are complete before they are
    // added up. The calling thread works too, which is why only threads - 1 are started.
    std::vector<std::jthread> workers;
    for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work, std::ref(parts[t]));
    work(parts[0]);
  }
  Comparison total;
  for (const Comparison& part : parts) total.add(part);
  // Which worker meets which graph varies from run to run; sorting makes the printed examples the
  // same each time.
  std::sort(total.acceptedUnexpectedly.begin(), total.acceptedUnexpectedly.end());
  std::sort(total.rejectedUnexpectedly.begin(), total.rejectedUnexpectedly.end());
  return total;
}

// The graph with the code of pair change / 4 replaced by the (change % 4)-th other code.
GraphIndex oneCodeChanged(GraphIndex index, std::uint64_t change) {
  // The index is read as a number with one digit per pair, in base EDGE_CODES.size(). With 5
  // codes, index 7 and change 5 give pair 1, place 5, digit 1 and other 1; the replacement is 2
  // and the result 7 - 5 + 10 = 12.
  const std::uint64_t pair = change / (EDGE_CODES.size() - 1);
  std::uint64_t place = 1;
  for (std::uint64_t p = 0; p < pair; ++p) place *= EDGE_CODES.size();
  const std::uint64_t digit = index / place % EDGE_CODES.size();
  const std::uint64_t other = change % (EDGE_CODES.size() - 1);
  // Steps over the present digit so that the graph really changes: for digit 2, the values 0, 1,
  // 2, 3 of other become 0, 1, 3, 4.
  const std::uint64_t replacement = other < digit ? other : other + 1;
  return index - digit * place + replacement * place;
}

void printExamples(std::int32_t nodes, const char* what, const std::vector<GraphIndex>& graphs) {
  for (std::size_t i = 0; i < std::min(graphs.size(), EXAMPLES); ++i)
    std::cout << what << " (graph " << graphs[i] << "):\n" << matrixText(graphAt(nodes, graphs[i]));
}

// One line of figures, then the first few disagreements in matrix text.
bool report(std::int32_t nodes, const std::string& label, const char* expectedName,
            const char* accepted, const Comparison& c) {
  // The two names are parameters because the last comparison in main sets the enumeration against
  // chordality, where "accepted" would be the wrong word.
  std::cout << label << ": " << c.tested << " tested, " << c.expected << " " << expectedName << ", "
            << c.accepted << " " << accepted << ", " << c.acceptedUnexpectedly.size() << " "
            << accepted << " but not " << expectedName << ", " << c.rejectedUnexpectedly.size()
            << " " << expectedName << " but not " << accepted << "\n";
  printExamples(nodes, "not expected", c.acceptedUnexpectedly);
  printExamples(nodes, "missed", c.rejectedUnexpectedly);
  return c.agrees();
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const tools::ToolCommand command{
      "mvrcg-check-validity",
      "Compares the validity test with the essential graphs found from the definitions alone,\n"
      "on every graph that is feasible to test on n nodes; status 1 on a disagreement.",
      MAX_INDEXED_NODES,
      {}};
  const auto parsed = tools::readCommandLine(command, args, std::cout, std::cerr);
  // An int means that the command line has already been dealt with and is the exit status;
  // otherwise the variant holds the arguments.
  if (const int* status = std::get_if<int>(&parsed)) return *status;
  const std::int32_t nodes = std::get<tools::ToolArguments>(parsed).nodes;
  const unsigned workers = std::get<tools::ToolArguments>(parsed).threads;

  const auto start = std::chrono::steady_clock::now();
  std::cout << "nodes: " << nodes << "\n";
  bool agrees = true;

  std::vector<EquivalenceClass> classes;
  // Above this limit classes stays empty and isEssential has nothing to search, so the comparisons
  // that use it depend on the enumeration having run. The full comparison below relies on
  // MAX_ENUMERATED_NODES being no smaller than MAX_FULL_NODES.
  const bool enumerated = nodes <= MAX_ENUMERATED_NODES;
  if (enumerated) {
    classes = equivalenceClasses(nodes, workers);
    // Each chain graph belongs to exactly one equivalence class, so the class sizes add up to the
    // number of chain graphs.
    std::uint64_t members = 0;
    for (const EquivalenceClass& c : classes) members += c.memberCount;
    std::cout << "MVR chain graphs: " << members << "\nessential graphs: " << classes.size()
              << "\n";
  }
  auto isEssential = [&](GraphIndex index) { return isEssentialGraphAmong(classes, index); };
  auto validityOf = [&](GraphIndex index) { return isEssentialGraph(graphAt(nodes, index)); };

  if (nodes <= MAX_FULL_NODES) {
    // The compound assignment evaluates report each time, so later comparisons still run and print
    // after an earlier disagreement.
    agrees &= report(nodes, "all graphs", "essential", "accepted",
                     compare(
                         graphCount(nodes), workers,
                         [&](std::uint64_t i) {
                           return Item{i, isEssential(i)};
                         },
                         validityOf));
  } else if (enumerated) {
    // Every item here is expected to be accepted, so this can reveal only missed graphs; the
    // changed graphs below also test for wrong acceptances.
    agrees &= report(nodes, "essential graphs", "essential", "accepted",
                     compare(
                         classes.size(), workers,
                         [&](std::uint64_t i) {
                           return Item{classes[i].essentialGraph, true};
                         },
                         validityOf));
    // Where the chain's proposals land: every other code in one pair of an essential graph.
    const auto changes = static_cast<std::uint64_t>(pairCount(nodes)) * (EDGE_CODES.size() - 1);
    auto changed = [&](std::uint64_t i) {
      // With 60 changes, i = 130 means class 2 and change 10, which is pair 2 and its third other
      // code. A graph that can be reached from several essential graphs is tested and counted once
      // for each.
      const GraphIndex index = oneCodeChanged(classes[i / changes].essentialGraph, i % changes);
      // A changed graph may itself be essential, so the expected answer is looked up and not
      // assumed to be no.
      return Item{index, isEssential(index)};
    };
    agrees &= report(nodes, "one-pair changes of essential graphs", "essential", "accepted",
                     compare(classes.size() * changes, workers, changed, validityOf));
  }

  // One bit per pair says whether it is joined: 4 nodes have 6 pairs and 64 skeletons. This check
  // needs no enumeration, so it also runs for node counts beyond that limit.
  const std::uint64_t skeletons = std::uint64_t{1} << pairCount(nodes);
  auto undirected = [&](std::uint64_t s) {
    return Item{undirectedGraphIndex(nodes, s), isChordal(nodes, s)};
  };
  agrees &= report(nodes, "all-undirected graphs", "chordal", "accepted",
                   compare(skeletons, workers, undirected, validityOf));
  if (enumerated) {
    // Here the enumeration is the side under test: isEssential takes the place of validityOf, so a
    // disagreement cannot come from isEssentialGraph.
    agrees &= report(nodes, "all-undirected graphs in the enumeration", "chordal", "essential",
                     compare(skeletons, workers, undirected, isEssential));
  }

  const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
  std::cout << "time: " << elapsed.count() << " s\n" << (agrees ? "agreement\n" : "DISAGREEMENT\n");
  return agrees ? 0 : 1;
}
