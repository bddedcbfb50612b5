/*
 * Tests the layer between the packages' arguments and the sampler, counter and class lister, both
 * for results and for the kind and wording of refusals. Refusals are thrown as Problem values,
 * which one helper catches and turns into an optional so that a test can inspect kind and message.
 * Table-driven cases cover the argument checks. The record tests first produce files with the
 * command-line run in a scratch folder, then read them back through RecordSamples and compare them
 * with chains sampled directly in memory.
 */
#include "bindings/binding_services.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "graph/edge_list.hpp"
#include "sampler/run.hpp"
#include "support/graph_builder.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

// The refusal that `call` raises, or nothing.
std::optional<Problem> refusalOf(const std::function<void()>& call) {
  // Only a Problem counts as a refusal. Any other exception passes through and fails the calling
  // test, so an unexpected error cannot be taken for an orderly refusal.
  try {
    call();
  } catch (const Problem& error) {
    return error;
  }
  return std::nullopt;
}

TEST(ChainRequest, RefusesArgumentsOutOfRangeNamingThem) {
  const std::optional<std::int64_t> none;
  struct Case {
    const char* label;
    std::function<void()> call;
    const char* message;
  };
  // Each case puts one argument out of range and leaves the others valid, so the message can only
  // come from that one. The limit on the first id depends on the number of chains: with 2 chains
  // the last id is first + 1, which must still fit 32 bits, so the largest first id is 4294967294.
  const std::vector<Case> cases = {
      {"negative n", [&] { chainRequest(-1, 1, 1, none, 1, 0); },
       "n_vars must not be negative, got -1"},
      {"too many nodes", [&] { chainRequest(std::int64_t{1} << 31, 1, 1, none, 1, 0); },
       "n_vars takes an integer from 0 to 2147483647, not 2147483648"},
      {"negative its", [&] { chainRequest(5, -2, 1, none, 1, 0); },
       "its_between_samples takes an integer from 0 to 2147483647, not -2"},
      {"no chain", [&] { chainRequest(5, 1, 1, none, 0, 0); }, "chains takes an integer from 1 to"},
      {"ids past 2^32", [&] { chainRequest(5, 1, 1, none, 2, 4294967295); },
       "first_chain_id takes an integer from 0 to 4294967294, not 4294967295"},
      {"seed past 2^32", [&] { chainRequest(5, 1, 1, std::int64_t{1} << 32, 1, 0); },
       "seed takes an integer from 0 to 4294967295, not 4294967296"},
  };
  for (const Case& c : cases) {
    const auto refusal = refusalOf(c.call);
    // Ends the test when nothing was refused, since the lines below dereference the optional.
    ASSERT_TRUE(refusal) << c.label;
    EXPECT_EQ(refusal->kind, ProblemKind::Argument) << c.label;
    // A substring match, so a case may give just the start of a message, as the one for no chains
    // does by leaving out the upper limit.
    EXPECT_NE(refusal->what.find(c.message), std::string::npos) << c.label << ": " << refusal->what;
  }
  // All six values differ, so two arguments swapped on their way into the request would show.
  const ChainRequest request = chainRequest(6, 20, 30, 7, 3, 4);
  EXPECT_EQ(request.n, 6);
  EXPECT_EQ(request.transitions, 20);
  EXPECT_EQ(request.samples, 30);
  EXPECT_EQ(request.chains, 3);
  EXPECT_EQ(request.firstChainId, 4u);
  EXPECT_EQ(request.runSeed, 7u);
}

TEST(CountRequest, ChecksTheCountsArgumentsAsThePackagesNameThem) {
  const std::vector<std::optional<std::int64_t>> noBounds;
  struct Case {
    const char* label;
    std::function<void()> call;
    ProblemKind kind;
    const char* message;
  };
  // All cases but the last are refused for one bad argument. In the last, 4096 nodes and 1024
  // threads are each the largest value allowed, and it is their combination that is refused, with
  // kind Memory instead of Argument.
  const std::vector<Case> cases = {
      {"too many nodes", [&] { countRequest(4097, 1, 1, 0.1, std::nullopt, "philox", noBounds); },
       ProblemKind::Argument, "n takes an integer from 0 to 4096, not 4097"},
      {"negative seed", [&] { countRequest(4, -1, 1, 0.1, std::nullopt, "philox", noBounds); },
       ProblemKind::Argument, "seed takes an integer from 0 to 4294967295, not -1"},
      {"no thread", [&] { countRequest(4, 1, 0, 0.1, std::nullopt, "philox", noBounds); },
       ProblemKind::Argument, "threads takes an integer from 1 to 1024, not 0"},
      {"error of one", [&] { countRequest(4, 1, 1, 1.0, std::nullopt, "philox", noBounds); },
       ProblemKind::Argument, "rel_error must be at least 0.001000 and below 1"},
      {"unknown share", [&] { countRequest(4, 1, 1, 0.1, "all", "philox", noBounds); },
       ProblemKind::Argument, "share must be no_bidirected or undirected_only, got 'all'"},
      {"unknown generator", [&] { countRequest(4, 1, 1, 0.1, std::nullopt, "mt", noBounds); },
       ProblemKind::Argument, "generator must be philox or rand, got 'mt'"},
      {"bound named",
       [&] {
         // Bounds are told apart by position alone: the second entry is the maximum degree, and an
         // empty entry before it leaves the first bound unset.
         countRequest(4, 1, 1, 0.1, std::nullopt, "philox", {std::nullopt, -1});
       },
       ProblemKind::Argument, "max_degree takes an integer from 0 to 2147483647, not -1"},
      {"chains past the memory",
       [&] { countRequest(4096, 1, 1024, 0.1, std::nullopt, "philox", noBounds); },
       ProblemKind::Memory, "MiB"},
  };
  for (const Case& c : cases) {
    const auto refusal = refusalOf(c.call);
    ASSERT_TRUE(refusal) << c.label;
    EXPECT_EQ(refusal->kind, c.kind) << c.label;
    EXPECT_NE(refusal->what.find(c.message), std::string::npos) << c.label << ": " << refusal->what;
  }
  // The first and fifth bounds are set and those between left empty, so a shift by one position
  // would put a value in the wrong field.
  const CountSettings settings = countRequest(5, 7, 3, 0.05, "undirected_only", "rand",
                                              {4, std::nullopt, std::nullopt, std::nullopt, 1});
  EXPECT_EQ(settings.n, 5);
  EXPECT_EQ(settings.seed, 7u);
  EXPECT_EQ(settings.threads, 3u);
  EXPECT_EQ(settings.relativeError, 0.05);
  EXPECT_EQ(settings.share, Share::UndirectedOnly);
  EXPECT_EQ(settings.generator, Generator::Rand);
  EXPECT_EQ(settings.bounds.maxEdges, 4);
  EXPECT_EQ(settings.bounds.maxBidirected, 1);
  EXPECT_FALSE(settings.bounds.maxDegree);
  EXPECT_EQ(countRequest(5, 1, 1, 0.1, std::nullopt, "philox", noBounds).share, Share::None);
  EXPECT_EQ(boundArgumentName(EDGE_BOUND_NAMES[3]), "max_undirected");
}

TEST(CheckMemory, RefusesWhatCannotFitBeforeAllocating) {
  const auto refusal =
      refusalOf([] { checkMemory("the samples of " + counted(1, "chain"), 1u << 30, 1 << 20, 1); });
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->kind, ProblemKind::Memory);
  // rfind with position 0 finds the text only at the very start, so this is a prefix test; 1048576
  // is the 1 << 20 passed above.
  EXPECT_EQ(refusal->what.rfind("the samples of 1 chain on 1048576 nodes need ", 0), 0u)
      << refusal->what;
  EXPECT_FALSE(refusalOf([] { checkMemory("one sample", 1, 10, 2, 4); }));
  EXPECT_EQ(counted(3, "sample"), "3 samples");
}

TEST(GraphFromCodes, ChecksEveryCellAsASampleFileIs) {
  // An edge takes two cells that must agree: 1 and -1 give the arrow 0->1, 3 and 3 give 1<->2.
  // Pairs absent from the map read as 0, no edge.
  const std::map<std::pair<int, int>, int> codes = {
      {{0, 1}, 1}, {{1, 0}, -1}, {{1, 2}, 3}, {{2, 1}, 3}};
  const auto code = [&](std::int32_t a, std::int32_t b) {
    const auto found = codes.find({a, b});
    return found == codes.end() ? 0 : found->second;
  };
  EXPECT_EQ(edgesOf(graphFromCodes(3, "", code)), "0->1, 1<->2");

  // Changes cell [2][1] from 3 to 2 while [1][2] stays 3. The caller's prefix must lead the
  // message, so that a user with several graphs learns which one is bad.
  const auto refusal = refusalOf([&] {
    graphFromCodes(3, "graph 2: ", [&](std::int32_t a, std::int32_t b) {
      return a == 2 && b == 1 ? 2 : code(a, b);
    });
  });
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->kind, ProblemKind::Data);
  EXPECT_EQ(refusal->what.rfind("graph 2: cell [2][1]", 0), 0u) << refusal->what;
}

TEST(EssentialGraphOfChainGraph, RefusesAGraphWithASemidirectedCycle) {
  const auto refusal =
      refusalOf([] { essentialGraphOfChainGraph(testing::graphOf(3, "0->1, 1->2, 2->0")); });
  ASSERT_TRUE(refusal);
  EXPECT_EQ(refusal->kind, ProblemKind::Data);
  // A lone arrow can be turned round without leaving its class, so it comes back undirected.
  EXPECT_EQ(edgesOf(essentialGraphOfChainGraph(testing::graphOf(3, "0->1"))), "0-1");
}

TEST(ListClassMembers, SizesOnceThenGivesEveryMemberOrRefusesByKind) {
  std::vector<std::uint64_t> sizes;
  std::vector<std::string> members;
  // The class has 2 x 2 = 4 members: the edges from 0 and from 1 into 2 can each be an arrow or
  // bidirected, while 2->3 is the same in all.
  listClassMembers(
      testing::graphOf(4, "0->2, 1->2, 2->3"), 1,
      [&](std::uint64_t count) { sizes.push_back(count); },
      [&](std::uint64_t i, const GraphView& graph) {
        // Members must arrive in index order from 0, because each is appended just after this
        // check.
        EXPECT_EQ(i, members.size());
        members.push_back(edgesOf(graph));
      });
  // One entry of 4 proves both the size and that the size callback ran just once.
  EXPECT_EQ(sizes, std::vector<std::uint64_t>{4});
  EXPECT_EQ(members, (std::vector<std::string>{"0->2, 1->2, 2->3", "0->2, 1<->2, 2->3",
                                               "0<->2, 1->2, 2->3", "0<->2, 1<->2, 2->3"}));
  const auto none = [](std::uint64_t) {};
  const auto ignore = [](std::uint64_t, const GraphView&) {};
  // The arrow 0->1 is not the essential graph of its class, which is 0-1, so the input is refused
  // as Data.
  const auto notEssential =
      refusalOf([&] { listClassMembers(testing::graphOf(2, "0->1"), 1, none, ignore); });
  ASSERT_TRUE(notEssential);
  EXPECT_EQ(notEssential->kind, ProblemKind::Data);
  const auto tooLarge = refusalOf([&] { listClassMembers(GraphMatrix(33), 1, none, ignore); });
  ASSERT_TRUE(tooLarge);
  EXPECT_EQ(tooLarge->kind, ProblemKind::Argument);
}

// The graphs of sampleChains() as edge lists, per chain.
std::vector<std::vector<std::string>> sampledEdges(const ChainRequest& request, ChainFacts& facts) {
  // Every slot exists before sampling starts, so the callback can store by chain and sample index
  // whatever order the samples come in.
  std::vector<std::vector<std::string>> edges(
      static_cast<std::size_t>(request.chains),
      std::vector<std::string>(static_cast<std::size_t>(request.samples)));
  facts = sampleChains(request, [&](std::size_t k, std::int64_t i, const GraphView& graph) {
    edges[k][static_cast<std::size_t>(i)] = edgesOf(graph);
  });
  return edges;
}

TEST(RecordSamples, GiveTheSampledChainsOfTheSameSeedInEveryLayout) {
  ChainFacts sampled;
  // The same numbers go to the command-line run below: 6 nodes, 15 transitions, 25 samples, seed
  // 11 and 2 chains from id 3.
  const auto expected = sampledEdges(chainRequest(6, 15, 25, 11, 2, 3), sampled);
  EXPECT_EQ(sampled.ids, (std::vector<std::uint32_t>{3, 4}));
  for (const char* layout : {"files", "stream", "stream.gz"}) {
    testing::ScratchFolder folder(std::string("bindings-") + layout);
    std::ostringstream out;
    std::ostringstream err;
    ASSERT_EQ(run({"--seed", "11", "--chains", "2", "--chain-id", "3", "--layout", layout, "6",
                   "15", "25", folder.path().string() + "/"},
                  out, err),
              0)
        << err.str();
    RecordSamples samples((folder.path() / "essCG.n6.it15.chain3-4.run.json").string());
    EXPECT_EQ(samples.samplesPerChain(), 25);
    const ChainFacts facts = samples.chainFacts();
    EXPECT_EQ(facts.seeds, sampled.seeds) << layout;
    EXPECT_EQ(facts.accepted, sampled.accepted) << layout;
    GraphMatrix graph(samples.nodes());
    std::int64_t read = 0;
    // The first callback starts a fresh matrix for each sample, so no cell of the previous one
    // carries over; the second fills in the cells.
    while (const auto next = samples.next(
               [&] { graph = GraphMatrix(samples.nodes()); },
               [&](std::int32_t a, std::int32_t b, std::int32_t code) { graph[a][b] = code; })) {
      // Samples carry the chain's id, while the expected lists go by position: id 4 is at index 1.
      const std::size_t k = next->first - 3;
      EXPECT_EQ(edgesOf(graph), expected[k][static_cast<std::size_t>(next->second)])
          << layout << ", chain " << next->first << ", sample " << next->second;
      ++read;
    }
    // 2 chains of 25 samples. Without this count, a reader that stopped early would still pass.
    EXPECT_EQ(read, 50) << layout;
  }
}

TEST(RecordSamples, RefuseABadRecordAndAMissingSampleByKind) {
  testing::ScratchFolder folder("bindings-refusals");
  std::ostringstream out;
  std::ostringstream err;
  ASSERT_EQ(run({"--seed", "3", "4", "10", "3", folder.path().string() + "/"}, out, err), 0);
  const std::string record = (folder.path() / "essCG.n4.it10.run.json").string();
  // Samples are numbered from 0, so this removes the second of three. The record is opened
  // afterwards and still loads; the gap shows only when reading reaches it.
  std::filesystem::remove(folder.path() / "essCG.n4.it10.sample1.eNet");
  RecordSamples samples(record);
  const auto clear = [] {};
  const auto put = [](std::int32_t, std::int32_t, std::int32_t) {};
  EXPECT_TRUE(samples.next(clear, put));
  const auto missing = refusalOf([&] { samples.next(clear, put); });
  ASSERT_TRUE(missing);
  EXPECT_EQ(missing->kind, ProblemKind::Read);
  EXPECT_NE(missing->what.find("cannot read"), std::string::npos) << missing->what;

  // A record that cannot be opened is of kind Data, unlike the missing sample above, which is of
  // kind Read.
  const auto bad = refusalOf([&] { RecordSamples((folder.path() / "none.run.json").string()); });
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->kind, ProblemKind::Data);
  EXPECT_EQ(bad->what.rfind("cannot use the run record ", 0), 0u) << bad->what;
}

}  // namespace
}  // namespace mvrcg
