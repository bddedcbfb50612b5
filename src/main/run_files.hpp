#pragma once

#include <cstdint>
#include <string>

#include "main/options.hpp"

namespace mvrcg {

// Every output file name of a run is composed here, from the run's settings.
std::string sampleFilePath(const RunSettings& settings, std::int32_t sampleIndex);
std::string summaryFilePath(const RunSettings& settings);

}  // namespace mvrcg
