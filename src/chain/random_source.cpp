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

}  // namespace mvrcg
