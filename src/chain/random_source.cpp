#include "chain/random_source.hpp"

#include <cstring>
#include <stdexcept>

namespace mvrcg {

CRandSource::CRandSource(std::uint32_t seed) {
  initstate_r(seed, state_.data(), state_.size(), &data_);
}

// Seeding sets the generator's type, degree, separation and end, which every state of the
// 128-byte buffer shares; the words and the two positions then place it in the sequence. The
// front pointer always runs the separation (3) words ahead of the rear one, modulo the degree.
CRandSource::CRandSource(const GeneratorState& state) : CRandSource(1u) {
  const std::int32_t degree = data_.rand_deg;
  const std::int32_t separation = data_.rand_sep;
  const auto inState = [&](std::int32_t position) { return position >= 1 && position <= degree; };
  if (!inState(state.front) || !inState(state.rear) ||
      (state.rear - 1 + separation) % degree != state.front - 1)
    throw std::invalid_argument("generator positions out of place");
  std::memcpy(state_.data(), state.words.data(), state_.size());
  auto* base = reinterpret_cast<std::int32_t*>(state_.data());
  data_.fptr = base + state.front;
  data_.rptr = base + state.rear;
}

GeneratorState CRandSource::exportState() const {
  GeneratorState state;
  std::memcpy(state.words.data(), state_.data(), state_.size());
  const auto* base = reinterpret_cast<const std::int32_t*>(state_.data());
  state.front = static_cast<std::int32_t>(data_.fptr - base);
  state.rear = static_cast<std::int32_t>(data_.rptr - base);
  return state;
}

CRandSource::CRandSource(const CRandSource& other) : RandomSource() { adoptStateOf(other); }

CRandSource& CRandSource::operator=(const CRandSource& other) {
  if (this != &other) adoptStateOf(other);
  return *this;
}

// random_data points into its own state buffer, so a copy must point into the copy's buffer.
void CRandSource::adoptStateOf(const CRandSource& other) {
  state_ = other.state_;
  data_ = other.data_;
  const auto* otherBase = reinterpret_cast<const std::int32_t*>(other.state_.data());
  auto* base = reinterpret_cast<std::int32_t*>(state_.data());
  data_.fptr = base + (other.data_.fptr - otherBase);
  data_.rptr = base + (other.data_.rptr - otherBase);
  data_.state = base + (other.data_.state - otherBase);
  data_.end_ptr = base + (other.data_.end_ptr - otherBase);
}

}  // namespace mvrcg
