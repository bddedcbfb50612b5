#include "chain/random_source.hpp"

#include <cstring>
#include <stdexcept>

namespace mvrcg {

CRandSource::CRandSource(std::uint32_t seed) {
  initstate_r(seed, state_.data(), state_.size(), &data_);
}

namespace {

// The additive generator that a 128-byte state selects (glibc's TYPE_3): 31 working words after
// the type word, the front running 3 words ahead of the rear. Seeding leaves the rear at the
// first working word, so the type word is always 0 * 5 + 3.
constexpr std::int32_t DEGREE = 31;
constexpr std::int32_t SEPARATION = 3;
constexpr std::int32_t TYPE_WORD = 3;

}  // namespace

std::optional<Problem> generatorStateProblem(const CRandState& state) {
  const auto problem = [](std::string what) { return problemOf(ProblemKind::Data, what); };
  const auto inState = [&](std::int32_t position) { return position >= 1 && position <= DEGREE; };
  if (!inState(state.front) || !inState(state.rear) ||
      (state.rear - 1 + SEPARATION) % DEGREE != state.front - 1)
    return problem("generator positions out of place");
  if (state.words[0] != TYPE_WORD)
    return problem("the generator's first word is " + std::to_string(state.words[0]) +
                   ", expected " + std::to_string(TYPE_WORD));
  std::int32_t lowBits = 0;
  for (std::size_t k = 1; k < state.words.size(); ++k) lowBits |= state.words[k] & 1;
  if (lowBits == 0) return problem("the generator's words are all even, which no seed gives");
  return std::nullopt;
}

// Seeding sets the generator's type, degree, separation and end, which every state of the
// 128-byte buffer shares; the words and the two positions then place it in the sequence.
CRandSource::CRandSource(const CRandState& state) : CRandSource(1u) {
  if (data_.rand_deg != DEGREE || data_.rand_sep != SEPARATION)
    throw std::logic_error("the C library's 128-byte generator is not the one this state is for");
  if (const auto problem = generatorStateProblem(state)) throw std::invalid_argument(problem->what);
  std::memcpy(state_.data(), state.words.data(), state_.size());
  auto* base = reinterpret_cast<std::int32_t*>(state_.data());
  data_.fptr = base + state.front;
  data_.rptr = base + state.rear;
}

CRandState CRandSource::exportState() const {
  CRandState state;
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
