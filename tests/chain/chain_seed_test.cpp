#include "chain/chain_seed.hpp"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace mvrcg {
namespace {

TEST(Splitmix64, MatchesThePublishedSequenceFromZero) {
  // The generator started at 0 advances its state by the golden gamma before every output.
  constexpr std::uint64_t GAMMA = 0x9e3779b97f4a7c15u;
  EXPECT_EQ(splitmix64(0), 0xe220a8397b1dcdafu);
  EXPECT_EQ(splitmix64(GAMMA), 0x6e789e6aa1b965f4u);
  EXPECT_EQ(splitmix64(2 * GAMMA), 0x06c45d188009454fu);
}

TEST(ChainSeed, ChainZeroIsTheRunSeed) {
  for (const std::uint32_t seed : {0u, 1u, 42u, 1766380000u, 4294967295u})
    EXPECT_EQ(chainSeed(seed, 0), seed);
}

TEST(ChainSeed, OtherChainsTakeTheLowBitsOfTheMixedPair) {
  // Expected values computed apart from this code, from the formula in the README.
  const struct {
    std::uint32_t runSeed, chainId, seed;
  } cases[] = {{0, 1, 2298633409u},
               {42, 1, 1616377404u},
               {42, 2, 3816376952u},
               {1766390400u, 1, 2317896167u},
               {4294967295u, 4294967295u, 459615264u}};
  for (const auto& c : cases)
    EXPECT_EQ(chainSeed(c.runSeed, c.chainId), c.seed) << c.runSeed << "," << c.chainId;
}

TEST(ChainSeed, NeighbouringFamiliesShareNoSeed) {
  // Runs started a few seconds apart from the clock, with many chains each: no two (seed, id)
  // pairs may end up with the same generator, least of all (S, k) and (S + 1, k - 1).
  std::map<std::uint32_t, std::pair<std::uint32_t, std::uint32_t>> owner;
  for (const std::uint32_t base : {0u, 1766380000u, 4294967295u - 40}) {
    for (std::uint32_t offset = 0; offset <= 40; ++offset) {
      const std::uint32_t seed = base + offset;
      for (std::uint32_t id = 0; id < 64; ++id) {
        const auto [it, fresh] = owner.emplace(chainSeed(seed, id), std::pair{seed, id});
        EXPECT_TRUE(fresh) << "(" << seed << ", " << id << ") repeats the seed of ("
                           << it->second.first << ", " << it->second.second << ")";
      }
    }
  }
}

}  // namespace
}  // namespace mvrcg
