#include "chain/random_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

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

TEST(CRandSource, ImportedStateContinuesTheExportedSequence) {
  for (const int drawsBefore : {0, 1, 2, 30, 31, 32, 1000}) {
    CRandSource source(2024);
    for (int draw = 0; draw < drawsBefore; ++draw) source.next();
    CRandSource resumed(source.exportState());
    EXPECT_EQ(resumed.exportState(), source.exportState());
    for (int draw = 0; draw < 200; ++draw) ASSERT_EQ(resumed.next(), source.next()) << drawsBefore;
  }
}

TEST(CRandSource, RefusesStatesThatNoExportGives) {
  const CRandState good = CRandSource(3).exportState();
  EXPECT_EQ(generatorStateProblem(good), std::nullopt);
  const auto allWords = [&](std::int32_t value) {
    CRandState state = good;
    for (std::size_t k = 1; k < state.words.size(); ++k) state.words[k] = value;
    return state;
  };
  const auto withPositions = [&](std::int32_t front, std::int32_t rear) {
    CRandState state = good;
    state.front = front;
    state.rear = rear;
    return state;
  };
  CRandState otherType = good;
  otherType.words[0] = 8;
  const struct {
    const char* label;
    CRandState state;
    const char* problem;
  } cases[] = {
      {"front before the state", withPositions(0, good.rear), "generator positions out of place"},
      {"rear past the end", withPositions(good.front, 32), "generator positions out of place"},
      {"front not three ahead of rear", withPositions(good.front, good.front),
       "generator positions out of place"},
      {"other type", otherType, "the generator's first word is 8, expected 3"},
      // All zero draws 0 for ever: a proposal would redraw its second node without end.
      {"all zero", allWords(0), "the generator's words are all even, which no seed gives"},
      {"all even", allWords(-2), "the generator's words are all even, which no seed gives"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(generatorStateProblem(c.state), c.problem) << c.label;
    EXPECT_THROW(CRandSource{c.state}, std::invalid_argument) << c.label;
  }
  // One odd word is a state of the sequence, as every seed's state is.
  CRandState oneOdd = allWords(0);
  oneOdd.words[17] = 1;
  EXPECT_EQ(generatorStateProblem(oneOdd), std::nullopt);
}

TEST(RandomSource, BelowIsOneDrawModuloTheChoices) {
  CRandSource source(5);
  CRandSource twin(5);
  for (const std::int32_t choices : {1, 2, 7, 8, 1000}) EXPECT_EQ(source.below(choices), twin.next() % choices);
}

// The remainder by multiplication must be the remainder for every divisor it serves, on the
// values where a rounding error would show first: around multiples of the divisor and at the
// ends of the range, and on random values.
TEST(RandomSource, RemainderIsExactForEveryValue) {
  CRandSource random(8);
  for (std::int32_t divisor = 1; divisor <= 70; ++divisor) {
    std::vector<std::int32_t> values = {0, 1, 2147483647, 2147483646, 1073741824};
    for (std::int32_t q : {1, 2, 3, 1000, 33554431, 2147483647 / divisor}) {
      const std::int64_t multiple = static_cast<std::int64_t>(q) * divisor;
      for (std::int64_t v = multiple - 1; v <= multiple + 1; ++v)
        if (v >= 0 && v <= 2147483647) values.push_back(static_cast<std::int32_t>(v));
    }
    for (int r = 0; r < 2000; ++r) values.push_back(random.next());
    for (const std::int32_t value : values)
      ASSERT_EQ(RandomSource::remainder(value, divisor), value % divisor) << value << " % " << divisor;
  }
}

}  // namespace
}  // namespace mvrcg
