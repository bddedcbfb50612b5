#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "chain/random_source.hpp"

namespace mvrcg {

// The random sources a chain can draw from, chosen by --generator NAME. Philox is the default:
// its sequences for distinct keys are independent and its bounded draws unbiased. "rand" is the
// C library's sequence taken modulo each count, which repeats earlier runs draw for draw, but
// whose lagged-Fibonacci relation makes successive proposals dependent: its chains do not
// sample the uniform law exactly (see docs/random-source.md).
enum class Generator { Philox, Rand };

inline constexpr Generator DEFAULT_GENERATOR = Generator::Philox;

struct GeneratorRow {
  Generator generator;
  std::string_view name;  // as the command line and the run record name it
};

// Indexed by Generator.
inline constexpr GeneratorRow GENERATORS[] = {
    {Generator::Philox, "philox"},
    {Generator::Rand, "rand"},
};

std::string_view generatorName(Generator generator);
std::optional<Generator> generatorNamed(std::string_view name);
// The names to offer in a message: "philox or rand".
std::string generatorNames();

// Where a chain's source stands, for each generator in its own form.
using SourceState = std::variant<PhiloxState, CRandState>;

Generator generatorOf(const SourceState& state);

// The state of chain `chainId` of the run seed `runSeed` before its first draw: Philox keyed by
// the pair itself, or the C library's sequence from the chain's seed (chainSeed).
SourceState startState(Generator generator, std::uint32_t runSeed, std::uint32_t chainId);

// Why `state` is not one that chain `chainId` of the run seed `runSeed` can be in, or none.
std::optional<Problem> sourceStateProblem(const SourceState& state, std::uint32_t runSeed,
                                          std::uint32_t chainId);

// Calls `use(source)` with a source of the state's own type that continues from `state`, so that
// the chain draws from it without a virtual call; `state` is not changed (the caller exports
// the source's state where it needs it). The state must have passed sourceStateProblem.
template <typename Use>
decltype(auto) withSource(const SourceState& state, Use&& use) {
  return std::visit(
      [&](const auto& own) -> decltype(auto) {
        if constexpr (std::is_same_v<std::decay_t<decltype(own)>, PhiloxState>) {
          PhiloxSource source(own);
          return use(source);
        } else {
          CRandSource source(own);
          return use(source);
        }
      },
      state);
}

}  // namespace mvrcg
