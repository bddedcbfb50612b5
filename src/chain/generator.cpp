#include "chain/generator.hpp"

#include "chain/chain_seed.hpp"

namespace mvrcg {

namespace {

constexpr bool rowsInOrder() {
  for (std::size_t k = 0; k < std::size(GENERATORS); ++k)
    if (static_cast<std::size_t>(GENERATORS[k].generator) != k) return false;
  return true;
}
static_assert(rowsInOrder(), "GENERATORS is indexed by Generator");

}  // namespace

std::string_view generatorName(Generator generator) {
  return GENERATORS[static_cast<std::size_t>(generator)].name;
}

std::optional<Generator> generatorNamed(std::string_view name) {
  for (const GeneratorRow& row : GENERATORS)
    if (row.name == name) return row.generator;
  return std::nullopt;
}

std::string generatorNames() {
  std::string names;
  for (std::size_t k = 0; k < std::size(GENERATORS); ++k) {
    if (k > 0) names += k + 1 == std::size(GENERATORS) ? " or " : ", ";
    names += std::string(GENERATORS[k].name);
  }
  return names;
}

Generator generatorOf(const SourceState& state) {
  return std::holds_alternative<PhiloxState>(state) ? Generator::Philox : Generator::Rand;
}

SourceState startState(Generator generator, std::uint32_t runSeed, std::uint32_t chainId) {
  if (generator == Generator::Philox) return PhiloxSource(runSeed, chainId).exportState();
  return CRandSource(chainSeed(runSeed, chainId)).exportState();
}

std::optional<std::string> sourceStateProblem(const SourceState& state, std::uint32_t runSeed,
                                              std::uint32_t chainId) {
  if (const auto* rand = std::get_if<CRandState>(&state)) return generatorStateProblem(*rand);
  const auto& philox = std::get<PhiloxState>(state);
  if (philox.key != PhiloxState{{runSeed, chainId}, 0}.key)
    return "the generator's key is not the run seed " + std::to_string(runSeed) +
           " and the chain id " + std::to_string(chainId);
  return std::nullopt;
}

}  // namespace mvrcg
