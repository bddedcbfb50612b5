#include "chain/random_source.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

namespace mvrcg {
namespace {

TEST(CRandSource, YieldsTheSequenceOfRand) {
  for (const std::uint32_t seed : {0u, 1u, 42u, 1766380000u, 4294967295u}) {
    std::srand(seed);
    CRandSource source(seed);
    for (int draw = 0; draw < 2000; ++draw) ASSERT_EQ(source.next(), std::rand()) << seed;
  }
}

TEST(CRandSource, CopyContinuesFromTheSameStateIndependently) {
  CRandSource source(7);
  for (int draw = 0; draw < 45; ++draw) source.next();
  CRandSource copy(source);
  CRandSource assigned(99);
  assigned = source;
  for (int draw = 0; draw < 100; ++draw) {
    const std::int32_t value = source.next();
    EXPECT_EQ(copy.next(), value);
    EXPECT_EQ(assigned.next(), value);
  }
}

TEST(RandomSource, BelowIsOneDrawModuloTheChoices) {
  CRandSource source(5);
  CRandSource twin(5);
  for (const std::int32_t choices : {1, 2, 7, 8, 1000}) EXPECT_EQ(source.below(choices), twin.next() % choices);
}

}  // namespace
}  // namespace mvrcg
