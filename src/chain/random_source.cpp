#include "chain/random_source.hpp"

namespace mvrcg {

CRandSource::CRandSource(std::uint32_t seed) {
  initstate_r(seed, state_.data(), state_.size(), &data_);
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

// One step of the additive feedback generator that initstate_r set up, as random_r takes it:
// the front entry gains the rear one, both move on (wrapping at the end of the state), and the
// sum without its lowest bit is the value. Taken here rather than through random_r, whose call
// costs more than the step on the chain's hot path.
std::int32_t CRandSource::next() {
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

}  // namespace mvrcg
