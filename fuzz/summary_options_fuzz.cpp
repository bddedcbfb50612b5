// mvrcg-summary's command line: any arguments give settings, help or an error, never a crash.
#include "fuzz_input.hpp"
#include "summary/summary_options.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mvrcg;
  const SummaryCommandLine parsed =
      parseSummaryCommandLine(fuzz::argumentsOf(fuzz::textOf(data, size)));
  if (const auto* error = std::get_if<Problem>(&parsed)) fuzz::require(!error->what.empty());
  return 0;
}
