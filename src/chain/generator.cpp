/*
 * Translates generators to and from their names, and makes and checks the state that a chain's
 * source continues from. The alternative that the variant holds tells which generator a state
 * belongs to, so no tag is kept beside it.
 */
#include "chain/generator.hpp"

#include "chain/chain_seed.hpp"
#include "common/name_table.hpp"

namespace mvrcg {

static_assert(indexedBy(GENERATORS, &GeneratorRow::generator),
              "GENERATORS is indexed by Generator");

std::string_view generatorName(Generator generator) {
  return GENERATORS[static_cast<std::size_t>(generator)].name;
}

std::optional<Generator> generatorNamed(std::string_view name) {
  if (const GeneratorRow* row = rowNamed(GENERATORS, name)) return row->generator;
  return std::nullopt;
}

std::string generatorNames() { return namesText(GENERATORS); }

Generator generatorOf(const SourceState& state) {
  return std::holds_alternative<PhiloxState>(state) ? Generator::Philox : Generator::Rand;
}

// The source is a temporary, built only for the state it exports; no draw is taken from it here.
SourceState startState(Generator generator, std::uint32_t runSeed, std::uint32_t chainId) {
  if (generator == Generator::Philox) return PhiloxSource(runSeed, chainId).exportState();
  return CRandSource(chainSeed(runSeed, chainId)).exportState();
}

std::optional<Problem> sourceStateProblem(const SourceState& state, std::uint32_t runSeed,
                                          std::uint32_t chainId) {
  if (const auto* rand = std::get_if<CRandState>(&state)) return generatorStateProblem(*rand);
  const auto& philox = std::get<PhiloxState>(state);
  // Only the key is compared: the 0 merely fills the other member, so that member's value in the
  // state never causes a problem here.
  if (philox.key != PhiloxState{{runSeed, chainId}, 0}.key)
    return problemOf(ProblemKind::Data, "the generator's key is not the run seed " +
                                            std::to_string(runSeed) + " and the chain id " +
                                            std::to_string(chainId));
  return std::nullopt;
}

}  // namespace mvrcg
