#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "chain/generator.hpp"
#include "chain/kernel/kernel.hpp"
#include "chain/target_set.hpp"
#include "run/layouts/layout_name.hpp"

namespace mvrcg {

// More chains than this in one process would be threads far beyond any machine's cores; larger
// families are run as several processes with --chain-id.
inline constexpr std::uint32_t MAX_CHAINS = 4096;

// The largest --target-ess.
inline constexpr std::uint32_t MAX_TARGET_ESS = 100000000;

// Everything a sampling run is configured by.
struct RunSettings {
  std::int32_t nVars = 0;
  std::int32_t nItsBetweenSamples = 0;
  std::int32_t nSamples = 0;
  std::string savePath;
  std::optional<std::uint32_t> seed;          // none: a fresh seed (resolvedSeed)
  std::uint32_t chains = 1;                   // chains of this process, one thread each
  std::uint32_t firstChainId = 0;             // the run holds chains firstChainId .. + chains - 1
  SampleLayout layout = SampleLayout::Files;  // --layout
  bool statistics = false;                    // --statistics: a statistics table per chain
  Generator generator = DEFAULT_GENERATOR;    // --generator
  EdgeBounds bounds;                          // --max-edges and the like: a restricted target
  // --target-ess N: stop once the kept samples of every statistic are worth N independent ones.
  std::optional<std::uint32_t> targetEss;
  Kernel kernel = DEFAULT_KERNEL;  // --kernel NAME: the transitions' proposal kernel
  // --start RECORD: each chain starts from the last sample of its namesake in that earlier run.
  std::optional<std::string> startRecord;
  // One line per count below zero, which runs as zero.
  std::vector<std::string> warnings;
};

}  // namespace mvrcg
