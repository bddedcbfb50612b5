#pragma once

#include <cstdint>
#include <optional>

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

// The seed of a run: `given`, or else a fresh one, the operating system's entropy
// (std::random_device) mixed with the nanoseconds of the clock and the process id, so that
// processes started in the same second, by a scheduler or GNU parallel, take seeds of their own
// (the clock in seconds alone gave them one seed and the same samples). Every program and
// binding that seeds a run takes its seed from here.
std::uint32_t resolvedSeed(std::optional<std::uint32_t> given);

}  // namespace mvrcg
