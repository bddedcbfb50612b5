// The JSON reader and the run record's reader on any text: a value or a syntax error, a record
// or the reason it is refused, never a crash; a record that is taken is written back to a text
// that reads back to it, and any bytes quoted as a JSON string read back exactly.
#include "fuzz_input.hpp"
#include "run/json_reader.hpp"
#include "run/json_writer.hpp"
#include "run/resume_checks.hpp"
#include "run/run_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mvrcg;
  const std::string_view text = fuzz::textOf(data, size);
  try {
    parseJson(text);
  } catch (const JsonSyntaxError& error) {
    fuzz::require(error.offset <= text.size() && error.line >= 1 && error.column >= 1);
  }
  fuzz::require(parseJson(jsonQuoted(text)).string() == text);

  const auto read = runRecordFromText(text);
  if (const auto* record = std::get_if<RunRecord>(&read)) {
    static_cast<void>(continuationProblem(*record));
    const std::string written = runRecordText(*record);
    const auto again = runRecordFromText(written);
    fuzz::require(std::holds_alternative<RunRecord>(again) &&
                  runRecordText(std::get<RunRecord>(again)) == written);
  } else {
    fuzz::require(!std::get<Problem>(read).what.empty());
  }
  return 0;
}
