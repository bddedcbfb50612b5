#pragma once

#include <ostream>
#include <string>

#include "common/program_messages.hpp"

namespace mvrcg {

inline constexpr const char* SAMPLER_PROGRAM = "mvrcg-sampler";

// One message of the sampler on `err`, as every program of the project writes them.
inline void reportError(std::ostream& err, const std::string& message) {
  reportProblem(err, SAMPLER_PROGRAM, message);
}

}  // namespace mvrcg
