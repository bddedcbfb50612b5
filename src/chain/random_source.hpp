#pragma once

#include <Random123/philox.h>
#include <stdlib.h>  // random_data, initstate_r: the state of glibc's reentrant generator

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <type_traits>

#include "common/problem.hpp"

namespace mvrcg {

// Where a chain takes its random draws from. The transition only ever asks for one fresh draw
// among k things, so the order and number of draws, and the source's sequence, fix the chain.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // The next value of the sequence, never negative.
  virtual std::int32_t next() = 0;

  // One fresh draw among `choices` things (1 <= choices <= 2^31 - 1). By default next() %
  // choices, with no correction for bias, as the C library's sequence is taken; a source that
  // draws without bias says how.
  virtual std::int32_t below(std::int32_t choices) { return remainder(next(), choices); }

  // The same draw from a source whose type the caller knows, without a virtual call: the
  // source's own inline drawBelow where it has one.
  template <typename Source>
  static std::int32_t below(Source& source, std::int32_t choices) {
    if constexpr (requires { source.drawBelow(choices); }) {
      return source.drawBelow(choices);
    } else {
      return source.below(choices);
    }
  }

  // value % divisor for value >= 0 and divisor >= 1. A division takes tens of cycles, and the
  // transition makes several per proposal, so for the small divisors that a chain uses (node
  // and neighbour counts, the operator count) the remainder comes from two multiplications by
  // a precomputed reciprocal instead, which is exact for every 32-bit value.
  static std::int32_t remainder(std::int32_t value, std::int32_t divisor) {
    if (divisor > SMALL_DIVISORS) return value % divisor;
    __extension__ using Wide = unsigned __int128;
    const std::uint64_t fraction =
        RECIPROCALS[static_cast<std::size_t>(divisor)] * static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>(
        (static_cast<Wide>(fraction) * static_cast<std::uint32_t>(divisor)) >> 64);
  }

  // One draw among `choices` things with every one exactly equally likely (Lemire's method),
  // from the 32-bit words that `nextWord` yields: the word times `choices` spreads the 2^32
  // words over the choices as the high half; the 2^32 mod choices words whose low half falls
  // below that remainder would make some choices more likely by one word, so they are drawn
  // again. The remainder is only computed when the low half is below `choices`, which for the
  // chain's small counts is almost never.
  template <typename NextWord>
  static std::int32_t unbiasedBelow(std::int32_t choices, NextWord&& nextWord) {
    const auto range = static_cast<std::uint32_t>(choices);
    std::uint64_t product = std::uint64_t{nextWord()} * range;
    if (static_cast<std::uint32_t>(product) < range) {
      const std::uint32_t rejected = (0u - range) % range;
      while (static_cast<std::uint32_t>(product) < rejected)
        product = std::uint64_t{nextWord()} * range;
    }
    return static_cast<std::int32_t>(product >> 32);
  }

 private:
  static constexpr std::int32_t SMALL_DIVISORS = 64;
  // For each divisor d, 2^64 / d rounded up (0 for d = 1, whose remainder is always 0).
  static constexpr std::array<std::uint64_t, SMALL_DIVISORS + 1> RECIPROCALS = [] {
    std::array<std::uint64_t, SMALL_DIVISORS + 1> reciprocals{};
    for (std::uint64_t d = 1; d <= SMALL_DIVISORS; ++d) reciprocals[d] = ~std::uint64_t{0} / d + 1;
    return reciprocals;
  }();
};

// Everything that fixes the rest of a CRandSource's sequence: its 128-byte state buffer as 32
// words (the first tells the generator's type and the rear position, as glibc keeps it) and the
// positions of the front and rear pointers within it, counted in words from the buffer's start.
struct CRandState {
  std::array<std::int32_t, 32> words{};
  std::int32_t front = 0;
  std::int32_t rear = 0;

  bool operator==(const CRandState&) const = default;
};

// Why `state` is not one that a CRandSource can be in, or none: its front and rear must stand
// in the state, the front three words ahead of the rear; its first word must name the generator
// of the 128-byte state, as seeding writes it; and its 31 working words must not all be even,
// which no seed gives (a check of every seed) and which the generator keeps for ever, as its
// low bits are a shift register that stays at zero: all words zero would draw 0 for ever.
std::optional<Problem> generatorStateProblem(const CRandState& state);

// Exactly the values that the C library's rand() yields after srand(seed), from a state of its
// own, so that every chain can own one and a run is fixed by its seed alone.
class CRandSource final : public RandomSource {
 public:
  explicit CRandSource(std::uint32_t seed);
  CRandSource(const CRandSource& other);
  CRandSource& operator=(const CRandSource& other);

  // The source that continues exactly where the exported one stood. Throws
  // std::invalid_argument, with generatorStateProblem's phrase, for a state it cannot be in.
  explicit CRandSource(const CRandState& state);

  CRandState exportState() const;

  // next() % choices, inline: the C library's sequence is taken as it always was.
  std::int32_t drawBelow(std::int32_t choices) { return remainder(CRandSource::next(), choices); }

  // Inline, so that a caller that knows the type draws without a call: one step of the
  // additive feedback generator that initstate_r set up, as random_r takes it. The front entry
  // gains the rear one, both move on (wrapping at the end of the state), and the sum without
  // its lowest bit is the value.
  std::int32_t next() override {
    std::int32_t* front = data_.fptr;
    std::int32_t* rear = data_.rptr;
    const std::uint32_t sum =
        static_cast<std::uint32_t>(*front) + static_cast<std::uint32_t>(*rear);
    *front = static_cast<std::int32_t>(sum);
    if (++front >= data_.end_ptr) {
      front = data_.state;
      ++rear;
    } else if (++rear >= data_.end_ptr) {
      rear = data_.state;
    }
    data_.fptr = front;
    data_.rptr = rear;
    return static_cast<std::int32_t>(sum >> 1);
  }

 private:
  void adoptStateOf(const CRandSource& other);

  // 128 bytes of state select the same additive generator that rand() uses by default.
  alignas(std::int32_t) std::array<char, 128> state_{};
  random_data data_{};
};

// Everything that fixes the rest of a PhiloxSource's sequence: its key and how many 32-bit words
// it has handed out.
struct PhiloxState {
  std::array<std::uint64_t, 2> key{};
  std::uint64_t words = 0;

  bool operator==(const PhiloxState&) const = default;
};

// The counter-based generator Philox4x64-10 of Random123: block b of the sequence is the
// four-word bijection, under the key, of the counter (b, 0, 0, 0), handed out as eight 32-bit
// words, each 64-bit word low half first. Distinct keys give independent sequences, so every
// chain keys its own by its run seed and chain id and needs no seeding arithmetic; the position
// is a single count, which makes the state small and exactly checkable.
class PhiloxSource final : public RandomSource {
 public:
  // The sequence of the key (runSeed, chainId), from its start.
  PhiloxSource(std::uint32_t runSeed, std::uint32_t chainId)
      : key_{{runSeed, chainId}}, next_(blockAt(0)) {}

  // The source that continues exactly where the exported one stood.
  explicit PhiloxSource(const PhiloxState& state)
      : key_{{state.key[0], state.key[1]}}, taken_(state.words) {
    const std::uint64_t block = taken_ / WORDS_PER_BLOCK;
    if (taken_ % WORDS_PER_BLOCK == 0) {
      next_ = blockAt(block);
    } else {
      current_ = blockAt(block);
      next_ = blockAt(block + 1);
    }
  }

  PhiloxState exportState() const { return {{key_[0], key_[1]}, taken_}; }

  // The next 32-bit word of the sequence. The words come from a block made one block earlier:
  // a block takes ten dependent rounds of multiplications, which the chain would otherwise wait
  // for at every eighth word, while the next one is made alongside the chain's own work.
  std::uint32_t word() {
    const std::uint64_t position = taken_ % WORDS_PER_BLOCK;
    if (position == 0) {
      current_ = next_;
      next_ = blockAt(taken_ / WORDS_PER_BLOCK + 1);
    }
    ++taken_;
    return static_cast<std::uint32_t>(current_[position / 2] >> (32 * (position % 2)));
  }

  // The top 31 bits of the next word.
  std::int32_t next() override { return static_cast<std::int32_t>(word() >> 1); }

  std::int32_t below(std::int32_t choices) override { return drawBelow(choices); }

  std::int32_t drawBelow(std::int32_t choices) {
    return unbiasedBelow(choices, [this] { return word(); });
  }

 private:
  static constexpr std::uint64_t WORDS_PER_BLOCK = 8;
  using Block = r123::Philox4x64::ctr_type;

  Block blockAt(std::uint64_t block) const {
    return r123::Philox4x64()(Block{{block, 0, 0, 0}}, key_);
  }

  r123::Philox4x64::key_type key_;
  std::uint64_t taken_ = 0;
  Block current_{};  // the block of the words being handed out
  Block next_;       // the block after it
};

}  // namespace mvrcg
