#pragma once

#include <cstdint>
#include <stdexcept>
#include <utility>
#include <vector>

#include "chain/random_source.hpp"

namespace mvrcg::testing {

// Hands out a fixed list of values, so that a test chooses x, y, the operator and every further
// draw; running past the list is a test failure, which also catches draws that must not happen.
class ScriptedRandom final : public RandomSource {
 public:
  explicit ScriptedRandom(std::vector<std::int32_t> values) : values_(std::move(values)) {}

  std::int32_t next() override {
    if (used_ >= values_.size()) throw std::logic_error("more draws than scripted");
    return values_[used_++];
  }

  std::size_t used() const { return used_; }

 private:
  std::vector<std::int32_t> values_;
  std::size_t used_ = 0;
};

}  // namespace mvrcg::testing
