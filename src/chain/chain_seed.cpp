/*
 * Derives a chain's seed by mixing the run seed with the chain id.
 */
#include "chain/chain_seed.hpp"

namespace mvrcg {

std::uint64_t splitmix64(std::uint64_t state) {
  std::uint64_t z = state + 0x9e3779b97f4a7c15u;
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

std::uint32_t chainSeed(std::uint32_t runSeed, std::uint32_t chainId) {
  if (chainId == 0) return runSeed;
  // Widened before the shift, which would be undefined on 32 bits; (1, 2) gives 0x100000002.
  const std::uint64_t pair = (std::uint64_t{runSeed} << 32) | chainId;
  return static_cast<std::uint32_t>(splitmix64(pair));
}

}  // namespace mvrcg
