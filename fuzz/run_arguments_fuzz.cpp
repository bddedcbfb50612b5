// The sampler's command line: any arguments give settings, a request or an error, never a
// crash.
#include "fuzz_input.hpp"
#include "run/run_arguments.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mvrcg;
  const CommandLine parsed = parseCommandLine(fuzz::argumentsOf(fuzz::textOf(data, size)));
  if (const auto* error = std::get_if<OptionError>(&parsed)) fuzz::require(!error->message.empty());
  if (const auto* settings = std::get_if<RunSettings>(&parsed))
    fuzz::require(settings->chains >= 1 && settings->chains <= MAX_CHAINS &&
                  settings->firstChainId + (settings->chains - 1) >= settings->firstChainId);
  return 0;
}
