// The sampler's command line: any arguments give settings, a request or an error, never a
// crash.
#include "fuzz_input.hpp"
#include "sampler/sampler_arguments.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mvrcg;
  const CommandLine parsed = parseCommandLine(fuzz::argumentsOf(fuzz::textOf(data, size)));
  if (const auto* error = std::get_if<Problem>(&parsed)) fuzz::require(!error->what.empty());
  if (const auto* fresh = std::get_if<FreshRun>(&parsed))
    fuzz::require(fresh->settings.chains >= 1 && fresh->settings.chains <= MAX_CHAINS &&
                  fresh->settings.firstChainId + (fresh->settings.chains - 1) >=
                      fresh->settings.firstChainId);
  return 0;
}
