/*
 * Turns a run seed and chain id, or fresh entropy, into a 32-bit seed through one 64-bit mixer,
 * unless a seed can be used as it stands.
 */
#include "chain/chain_seed.hpp"

#include <unistd.h>

#include <chrono>
#include <exception>
#include <random>

namespace mvrcg {

std::uint64_t splitmix64(std::uint64_t state) {
  std::uint64_t z = state + 0x9e3779b97f4a7c15u;
  // Xor-shifts and products with odd constants are invertible modulo 2^64, so distinct states stay
  // distinct.
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9u;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebu;
  return z ^ (z >> 31);
}

std::uint32_t chainSeed(std::uint32_t runSeed, std::uint32_t chainId) {
  if (chainId == 0) return runSeed;
  // Run seed 1 and chain 2 give 0x0000000100000002; the cut to 32 bits can still make two pairs
  // collide.
  const std::uint64_t pair = (std::uint64_t{runSeed} << 32) | chainId;
  return static_cast<std::uint32_t>(splitmix64(pair));
}

std::uint32_t resolvedSeed(std::optional<std::uint32_t> given) {
  if (given) return *given;
  std::uint64_t entropy = 0;
  try {
    std::random_device device;
    entropy = (std::uint64_t{device()} << 32) | device();
  } catch (const std::exception&) {
    // No entropy source: the clock and the process id below still part the processes of one
    // machine.
  }
  const auto nanoseconds = static_cast<std::uint64_t>(
      std::chrono::system_clock::now().time_since_epoch() / std::chrono::nanoseconds(1));
  const auto process = static_cast<std::uint64_t>(getpid());
  // Mixing between the xors keeps inputs from cancelling: bare, process 5 at time 6 and process 4
  // at time 7 both give 3.
  return static_cast<std::uint32_t>(
      splitmix64(entropy ^ splitmix64(nanoseconds ^ splitmix64(process))));
}

}  // namespace mvrcg
