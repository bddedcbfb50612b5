#pragma once

#include <cstdint>

namespace mvrcg {

// The seed of the rand() sequence of chain `chainId` in the family of chains of the run seed
// `runSeed` (under --generator rand; Philox keys a chain by the pair itself). Chain 0 takes
// the run seed itself, so that it is the single-chain run of that seed. Every other chain takes
// the low 32 bits of the first output of splitmix64 started from (runSeed << 32) | chainId: the
// input is distinct for every pair, and the mix spreads neighbouring pairs such as (S, k) and
// (S + 1, k - 1) far apart, where a plain sum would give them the same seed.
std::uint32_t chainSeed(std::uint32_t runSeed, std::uint32_t chainId);

// The first output of splitmix64 from `state`: a bijection of 64-bit words.
std::uint64_t splitmix64(std::uint64_t state);

}  // namespace mvrcg
