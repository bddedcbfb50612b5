#pragma once

#include <stdlib.h>  // random_data, initstate_r: the state of glibc's reentrant generator

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace mvrcg {

// Where a chain takes its random draws from. The transition only ever asks for one fresh draw
// among k things, so the order and number of draws, and the source's sequence, fix the chain.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // The next value of the sequence, never negative.
  virtual std::int32_t next() = 0;

  // One fresh draw among `choices` things: next() % choices, with no correction for bias.
  std::int32_t below(std::int32_t choices) { return remainder(next(), choices); }

  // The same draw from a source whose type the caller knows, without a virtual call.
  template <typename Source>
  static std::int32_t below(Source& source, std::int32_t choices) {
    return remainder(source.next(), choices);
  }

  // value % divisor for value >= 0 and divisor >= 1. A division takes tens of cycles, and the
  // transition makes several per proposal, so for the small divisors that a chain uses (node
  // and neighbour counts, the operator count) the remainder comes from two multiplications by
  // a precomputed reciprocal instead, which is exact for every 32-bit value.
  static std::int32_t remainder(std::int32_t value, std::int32_t divisor) {
    if (divisor > SMALL_DIVISORS) return value % divisor;
    __extension__ using Wide = unsigned __int128;
    const std::uint64_t fraction = RECIPROCALS[static_cast<std::size_t>(divisor)] *
                                   static_cast<std::uint32_t>(value);
    return static_cast<std::int32_t>((static_cast<Wide>(fraction) * static_cast<std::uint32_t>(divisor)) >> 64);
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
struct GeneratorState {
  std::array<std::int32_t, 32> words{};
  std::int32_t front = 0;
  std::int32_t rear = 0;

  bool operator==(const GeneratorState&) const = default;
};

// Why `state` is not one that a CRandSource can be in, or none: its front and rear must stand
// in the state, the front three words ahead of the rear; its first word must name the generator
// of the 128-byte state, as seeding writes it; and its 31 working words must not all be even,
// which no seed gives (a check of every seed) and which the generator keeps for ever, as its
// low bits are a shift register that stays at zero: all words zero would draw 0 for ever.
std::optional<std::string> generatorStateProblem(const GeneratorState& state);

// Exactly the values that the C library's rand() yields after srand(seed), from a state of its
// own, so that every chain can own one and a run is fixed by its seed alone.
class CRandSource final : public RandomSource {
 public:
  explicit CRandSource(std::uint32_t seed);
  CRandSource(const CRandSource& other);
  CRandSource& operator=(const CRandSource& other);

  // The source that continues exactly where the exported one stood. Throws
  // std::invalid_argument, with generatorStateProblem's phrase, for a state it cannot be in.
  explicit CRandSource(const GeneratorState& state);

  GeneratorState exportState() const;


  // Inline, so that a caller that knows the type draws without a call: one step of the
  // additive feedback generator that initstate_r set up, as random_r takes it. The front entry
  // gains the rear one, both move on (wrapping at the end of the state), and the sum without
  // its lowest bit is the value.
  std::int32_t next() override {
    std::int32_t* front = data_.fptr;
    std::int32_t* rear = data_.rptr;
    const std::uint32_t sum = static_cast<std::uint32_t>(*front) + static_cast<std::uint32_t>(*rear);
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

}  // namespace mvrcg
