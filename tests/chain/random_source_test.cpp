#include "chain/random_source.hpp"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "chain/generator.hpp"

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
    EXPECT_EQ(generatorStateProblem(c.state), problemOf(ProblemKind::Data, c.problem)) << c.label;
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
  for (const std::int32_t choices : {1, 2, 7, 8, 1000})
    EXPECT_EQ(source.below(choices), twin.next() % choices);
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
      ASSERT_EQ(RandomSource::remainder(value, divisor), value % divisor)
          << value << " % " << divisor;
  }
}

// Philox4x64-10 under the key (0, 0) gives for the counter (0, 0, 0, 0) the first known-answer
// vector that Random123 publishes (kat_vectors: "philox4x64 10 0 0 0 0 0 0"), each 64-bit word
// handed out low half first.
TEST(PhiloxSource, HandsOutTheKnownAnswerWordsLowHalfFirst) {
  PhiloxSource source(0, 0);
  const std::uint64_t expected[] = {0x16554d9eca36314cu, 0xdb20fe9d672d0fdcu, 0xd7e772cee186176bu,
                                    0x7e68b68aec7ba23bu};
  for (const std::uint64_t word : expected) {
    EXPECT_EQ(source.word(), static_cast<std::uint32_t>(word));
    EXPECT_EQ(source.word(), static_cast<std::uint32_t>(word >> 32));
  }
  EXPECT_EQ(source.exportState(), (PhiloxState{{0, 0}, 8}));
}

// Every chain's key is its own pair, so two chains never share a stream, and the counter
// places the block: block 1 follows block 0.
TEST(PhiloxSource, KeysEachChainByItsRunSeedAndId) {
  const auto firstWords = [](PhiloxSource source) {
    std::vector<std::uint32_t> words;
    for (int k = 0; k < 16; ++k) words.push_back(source.word());
    return words;
  };
  const auto base = firstWords(PhiloxSource(5, 1));
  EXPECT_NE(firstWords(PhiloxSource(5, 2)), base);
  EXPECT_NE(firstWords(PhiloxSource(6, 1)), base);
  EXPECT_NE(firstWords(PhiloxSource(1, 5)), base);
  EXPECT_EQ(PhiloxSource(5, 1).exportState().key, (std::array<std::uint64_t, 2>{5, 1}));
  EXPECT_EQ(std::get<PhiloxState>(startState(Generator::Philox, 5, 1)), (PhiloxState{{5, 1}, 0}));
  const auto fromBlockOne = firstWords(PhiloxSource(PhiloxState{{5, 1}, 8}));
  EXPECT_EQ(std::vector<std::uint32_t>(base.begin() + 8, base.end()),
            std::vector<std::uint32_t>(fromBlockOne.begin(), fromBlockOne.begin() + 8));
}

TEST(PhiloxSource, ImportedStateContinuesTheExportedSequence) {
  for (const int drawsBefore : {0, 1, 7, 8, 9, 15, 16, 1001}) {
    PhiloxSource source(2024, 3);
    for (int draw = 0; draw < drawsBefore; ++draw) source.next();
    PhiloxSource resumed(source.exportState());
    EXPECT_EQ(resumed.exportState(), source.exportState());
    for (int draw = 0; draw < 200; ++draw) {
      ASSERT_EQ(resumed.below(7), source.below(7)) << drawsBefore;
      ASSERT_EQ(resumed.next(), source.next()) << drawsBefore;
    }
  }
}

// Lemire's method, worked out by hand: the draw is the high half of word x choices; a word is
// drawn again exactly when the low half is below 2^32 mod choices. With choices 3 that is the
// single word 0 (2^32 mod 3 = 1); with 2^31 - 1, the words whose low half is 0 or 1.
TEST(PhiloxSource, BoundedDrawIsTheHighHalfAndRejectsExactlyTheExcess) {
  // The first words of key (0, 0) and the draws among 3 and 10 they give, from the formula.
  PhiloxSource words(0, 0);
  PhiloxSource draws(0, 0);
  for (int k = 0; k < 64; ++k) {
    const std::uint32_t word = words.word();
    const std::uint64_t choices = k % 2 == 0 ? 3 : 10;
    const std::uint64_t product = std::uint64_t{word} * choices;
    ASSERT_GE(static_cast<std::uint32_t>(product),
              (std::uint64_t{1} << 32) % choices);  // none rejected here
    ASSERT_EQ(draws.drawBelow(static_cast<std::int32_t>(choices)),
              static_cast<std::int32_t>(product >> 32));
  }
  EXPECT_EQ(draws.exportState(), words.exportState());
  EXPECT_EQ(RandomSource::below(draws, 1), 0);
  EXPECT_EQ(draws.exportState().words, 65u);  // a draw among one thing still takes its word
}

// Words chosen at the edges: among 3 choices 2^32 mod 3 = 1, so the one word 0 is drawn again;
// 0x55555555 x 3 = 2^32 - 1 is the last word of choice 0, 0x55555556 x 3 = 2^32 + 2 the first of
// choice 1; among 2^31 - 1 choices (2^32 mod (2^31 - 1) = 2) the word 2^31 - 1, whose product
// (2^31 - 1)^2 = (2^30 - 1) 2^32 + 1 has the low half 1, is drawn again, and 2^31 + 1, whose
// product 2^62 - 1 has the low half 2^32 - 1, is taken.
TEST(RandomSource, UnbiasedBelowRedrawsExactlyTheExcessWords) {
  const struct {
    const char* label;
    std::int32_t choices;
    std::vector<std::uint32_t> words;
    std::int32_t draw;
    std::size_t taken;
  } cases[] = {
      {"word 0 among 3 is drawn again", 3, {0, 5}, 0, 2},
      {"twice in a row", 3, {0, 0, 0xAAAAAAABu}, 2, 3},
      {"the last word of choice 0", 3, {0x55555555u}, 0, 1},
      {"the first word of choice 1", 3, {0x55555556u}, 1, 1},
      {"the top word", 3, {0xFFFFFFFFu}, 2, 1},
      {"a low half of 1 among 2^31 - 1 is drawn again",
       2147483647,
       {0x7FFFFFFFu, 0xFFFFFFFFu},
       2147483646,
       2},
      {"a low half above the excess among 2^31 - 1", 2147483647, {0x80000001u}, 1073741823, 1},
      {"one choice takes one word", 1, {0}, 0, 1},
      {"a power of two is never drawn again", 8, {0, 0x20000000u}, 0, 1},
  };
  for (const auto& c : cases) {
    std::size_t taken = 0;
    const auto draw = RandomSource::unbiasedBelow(c.choices, [&] { return c.words.at(taken++); });
    EXPECT_EQ(draw, c.draw) << c.label;
    EXPECT_EQ(taken, c.taken) << c.label;
  }
}

// Over every word, each of k choices is reached by exactly floor(2^32 / k) accepted words: the
// words that give choice v form one run [ceil(v 2^32 / k), ceil((v + 1) 2^32 / k)), whose low
// halves climb by k from below k, so only its first word can be rejected; counting the accepted
// words of each run's start then counts all of them.
TEST(PhiloxSource, EveryChoiceIsReachedByEquallyManyWords) {
  constexpr std::uint64_t WORDS = std::uint64_t{1} << 32;
  for (const std::uint64_t k : {1u, 2u, 3u, 5u, 7u, 8u, 20u, 63u, 64u, 255u, 1000u}) {
    const std::uint64_t rejected = WORDS % k;
    std::uint64_t acceptedTotal = 0;
    for (std::uint64_t v = 0; v < k; ++v) {
      const std::uint64_t begin = (v * WORDS + k - 1) / k;
      const std::uint64_t end = ((v + 1) * WORDS + k - 1) / k;
      std::uint64_t accepted = end - begin;
      for (std::uint64_t w = begin; w < end && w < begin + 2; ++w) {
        const std::uint64_t product = w * k;
        ASSERT_EQ(product >> 32, v);
        if ((product & 0xffffffffu) < rejected) --accepted;
      }
      ASSERT_EQ(accepted, WORDS / k) << "k = " << k << ", v = " << v;
      acceptedTotal += accepted;
    }
    EXPECT_EQ(acceptedTotal, WORDS - rejected) << k;
  }
}

// Dispatch on the generator's own type and through the base give the same draws.
TEST(PhiloxSource, DrawsTheSameThroughTheBase) {
  PhiloxSource direct(9, 4);
  PhiloxSource viaBase(9, 4);
  RandomSource& base = viaBase;
  for (const std::int32_t choices : {1, 2, 5, 8, 19, 64, 1000, 2147483647})
    for (int draw = 0; draw < 50; ++draw)
      ASSERT_EQ(RandomSource::below(direct, choices), base.below(choices));
}

TEST(SourceState, RefusesAKeyOfAnotherChain) {
  EXPECT_EQ(sourceStateProblem(startState(Generator::Philox, 9, 2), 9, 2), std::nullopt);
  EXPECT_EQ(sourceStateProblem(startState(Generator::Rand, 9, 2), 9, 2), std::nullopt);
  EXPECT_EQ(
      sourceStateProblem(PhiloxState{{9, 3}, 10}, 9, 2),
      problemOf(ProblemKind::Data, "the generator's key is not the run seed 9 and the chain id 2"));
  EXPECT_EQ(generatorNamed("philox"), Generator::Philox);
  EXPECT_EQ(generatorNamed("rand"), Generator::Rand);
  EXPECT_EQ(generatorNamed("Rand"), std::nullopt);
  EXPECT_EQ(generatorName(DEFAULT_GENERATOR), "philox");
}

}  // namespace
}  // namespace mvrcg
