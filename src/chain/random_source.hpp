#pragma once

#include <stdlib.h>  // random_data, initstate_r, random_r: glibc's reentrant generator

#include <array>
#include <cstdint>

namespace mvrcg {

// Where a chain takes its random draws from. The transition only ever asks for one fresh draw
// among k things, so the order and number of draws, and the source's sequence, fix the chain.
class RandomSource {
 public:
  virtual ~RandomSource() = default;

  // The next value of the sequence, never negative.
  virtual std::int32_t next() = 0;

  // One fresh draw among `choices` things: next() % choices, with no correction for bias.
  std::int32_t below(std::int32_t choices) { return next() % choices; }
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

// Exactly the values that the C library's rand() yields after srand(seed), from a state of its
// own, so that every chain can own one and a run is fixed by its seed alone.
class CRandSource final : public RandomSource {
 public:
  explicit CRandSource(std::uint32_t seed);
  CRandSource(const CRandSource& other);
  CRandSource& operator=(const CRandSource& other);

  // The source that continues exactly where the exported one stood. Throws
  // std::invalid_argument when `state` is not one that exportState can give.
  explicit CRandSource(const GeneratorState& state);

  GeneratorState exportState() const;

  std::int32_t next() override;

 private:
  void adoptStateOf(const CRandSource& other);

  // 128 bytes of state select the same additive generator that rand() uses by default.
  alignas(std::int32_t) std::array<char, 128> state_{};
  random_data data_{};
};

}  // namespace mvrcg
