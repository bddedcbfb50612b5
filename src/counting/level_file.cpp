/*
 * Stores the result of one level as text and brings the files of a count together again. A file is
 * a tag line, nine lines of settings and nine lines of the level, each as "name: value" in a fixed
 * order. levelFileText writes them from settingsFields and levelFields, and readLevelFile expects
 * the same names in the same places. levelsOfOneCount then compares the settings lines of all
 * results and puts the ratios in ladder order, ready to be combined.
 */
#include "counting/level_file.hpp"

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <type_traits>

#include "graph/text_file.hpp"
#include "graph/whole_file.hpp"

namespace mvrcg {

namespace {

// A level file holds a few hundred bytes; anything far larger is not one.
constexpr std::size_t LARGEST_LEVEL_FILE = 1 << 16;

// Seventeen significant digits bring a double back exactly, so the combined estimate starts from
// the very ratios that the tasks computed: 0.1 is written as 0.10000000000000001.
std::string exactNumber(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

// The bounds as five fields in the order of EDGE_BOUND_NAMES, "-" for none: "15 - - - 0".
std::string boundsFields(const EdgeBounds& bounds) {
  std::string text;
  for (const EdgeBoundName& name : EDGE_BOUND_NAMES) {
    if (!text.empty()) text += ' ';
    const auto& bound = bounds.*name.member;
    text += bound ? std::to_string(*bound) : "-";
  }
  return text;
}

std::optional<std::int64_t> wholeNumber(const std::string& text, std::int64_t least,
                                        std::int64_t most) {
  // Only digits are taken, so a sign, a blank or an empty field gives none.
  if (text.empty() || text.size() > 19 || text.find_first_not_of("0123456789") != std::string::npos)
    return std::nullopt;
  const std::int64_t value = std::stoll(text);
  if (value < least || value > most) return std::nullopt;
  return value;
}

std::optional<EdgeBounds> boundsOfFields(const std::string& text) {
  EdgeBounds bounds;
  std::size_t at = 0;
  for (const EdgeBoundName& name : EDGE_BOUND_NAMES) {
    // The position has run past the end, so there are too few fields. It also keeps substr from
    // throwing.
    if (at > text.size()) return std::nullopt;
    const std::size_t end = std::min(text.find(' ', at), text.size());
    const std::string field = text.substr(at, end - at);
    if (field != "-") {
      const auto value = wholeNumber(field, 0, INT32_MAX);
      if (!value) return std::nullopt;
      bounds.*name.member = static_cast<std::int32_t>(*value);
    }
    at = end + 1;
  }
  // After the last field the position is one past the end: "15 - - - 0" has 10 characters, its
  // fields start at 0, 3, 5, 7 and 9, and the loop leaves 11. A smaller value means that text is
  // left over.
  if (at != text.size() + 1) return std::nullopt;
  return bounds;
}

std::optional<double> exactNumberOf(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must take up the whole text, so "0.5x" gives none.
  if (*end != '\0') return std::nullopt;
  return value;
}

// The settings' lines, which every level of one count has alike.
std::vector<std::pair<std::string, std::string>> settingsFields(const LevelResult& result) {
  // The order here and in levelFields is also that of the readers in readLevelFile: a line added
  // in one place needs its partner at the same position in the other.
  const CountSettings& s = result.settings;
  return {
      {"nodes", std::to_string(s.n)},
      {"bounds", boundsFields(s.bounds)},
      {"share", s.share == Share::None ? "none" : shareName(s.share)},
      {"seed", std::to_string(s.seed)},
      {"generator", std::string(generatorName(s.generator))},
      {"kernel", std::string(kernelName(s.kernel))},
      {"threads", std::to_string(s.threads)},
      {"rel-error", exactNumber(s.relativeError)},
      {"levels", std::to_string(result.levels)},
  };
}

std::vector<std::pair<std::string, std::string>> levelFields(const LevelResult& result) {
  const LevelRatio& r = result.ratio;
  return {
      {"level", std::to_string(result.level)},
      {"outer", boundsFields(r.outer)},
      {"inner", boundsFields(r.inner)},
      {"ratio", exactNumber(r.ratio)},
      {"standard error", exactNumber(r.standardError)},
      {"ess", exactNumber(r.effectiveSampleSize)},
      {"draws", std::to_string(r.draws)},
      {"transitions", std::to_string(r.transitions)},
      {"seconds", exactNumber(result.seconds)},
  };
}

}  // namespace

std::string levelFileText(const LevelResult& result) {
  std::string text = std::string(LEVEL_FILE_TAG) + "\n";
  for (const auto& fields : {settingsFields(result), levelFields(result)})
    for (const auto& [name, value] : fields) text += name + ": " + value + "\n";
  return text;
}

std::optional<Problem> writeLevelFile(const std::string& path, const LevelResult& result) {
  return writeTextFile(path, levelFileText(result), Durability::Synced);
}

Result<LevelResult> readLevelFile(const std::string& path) {
  // The one byte above the limit lets the size test below tell a file of exactly 65536 bytes from
  // a larger one.
  auto read = readWholeFile(path, LARGEST_LEVEL_FILE + 1);
  if (auto* error = std::get_if<Problem>(&read)) return *error;
  const std::string& text = std::get<std::string>(read);
  const auto fault = [&](std::size_t line, const std::string& message) {
    return Problem{ProblemKind::Read, path, line, message};
  };
  if (text.size() > LARGEST_LEVEL_FILE) return fault(0, "too large for a level file");
  std::vector<std::string> lines;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t end = text.find('\n', at);
    // The last line must end as well, so a file cut off in the middle of a line is refused instead
    // of being read with a shortened number.
    if (end == std::string::npos) return fault(lines.size() + 1, "the line does not end");
    lines.push_back(text.substr(at, end - at));
    at = end + 1;
  }
  if (lines.empty() || lines[0] != LEVEL_FILE_TAG)
    return fault(1, std::string("not a level file of mvrcg-count (its first line is not \"") +
                        LEVEL_FILE_TAG + "\")");
  // Each line's name in its place, and a reader of its value.
  LevelResult result;
  CountSettings& s = result.settings;
  LevelRatio& r = result.ratio;
  // Makes a reader that stores into a field of result by reference and leaves it untouched when
  // the value is refused. The range given has to fit the field's type, as the cast does not check
  // it.
  const auto whole = [](auto& into, std::int64_t least, std::int64_t most) {
    return [&into, least, most](const std::string& v) {
      const auto value = wholeNumber(v, least, most);
      if (value) into = static_cast<std::remove_reference_t<decltype(into)>>(*value);
      return value.has_value();
    };
  };
  const auto real = [](double& into) {
    return [&into](const std::string& v) {
      const auto value = exactNumberOf(v);
      if (value) into = *value;
      return value.has_value();
    };
  };
  const auto bounds = [](EdgeBounds& into) {
    return [&into](const std::string& v) {
      const auto value = boundsOfFields(v);
      if (value) into = *value;
      return value.has_value();
    };
  };
  const std::vector<std::pair<std::string, std::function<bool(const std::string&)>>> readers = {
      {"nodes", whole(s.n, 0, MAX_COUNT_NODES)},
      {"bounds", bounds(s.bounds)},
      {"share",
       [&](const std::string& v) {
         // The share already is Share::None by default, and shareNamed has no row for it.
         if (v == "none") return true;
         const auto share = shareNamed(v);
         if (share) s.share = *share;
         return share.has_value();
       }},
      {"seed", whole(s.seed, 0, UINT32_MAX)},
      {"generator",
       [&](const std::string& v) {
         const auto generator = generatorNamed(v);
         if (generator) s.generator = *generator;
         return generator.has_value();
       }},
      {"kernel",
       [&](const std::string& v) {
         const auto kernel = kernelNamed(v);
         if (kernel) s.kernel = *kernel;
         return kernel.has_value();
       }},
      {"threads", whole(s.threads, 1, 1024)},
      {"rel-error", real(s.relativeError)},
      {"levels", whole(result.levels, 1, INT32_MAX)},
      {"level", whole(result.level, 1, INT32_MAX)},
      {"outer", bounds(r.outer)},
      {"inner", bounds(r.inner)},
      {"ratio", real(r.ratio)},
      {"standard error", real(r.standardError)},
      {"ess", real(r.effectiveSampleSize)},
      {"draws", whole(r.draws, 0, INT64_MAX)},
      {"transitions", whole(r.transitions, 0, INT64_MAX)},
      {"seconds", real(result.seconds)},
  };
  if (lines.size() != readers.size() + 1)
    return fault(std::min(lines.size(), readers.size() + 1) + 1,
                 "a level file has " + std::to_string(readers.size() + 1) + " lines, this one " +
                     std::to_string(lines.size()));
  for (std::size_t k = 0; k < readers.size(); ++k) {
    const std::string& line = lines[k + 1];
    const std::string& name = readers[k].first;
    if (line.rfind(name + ": ", 0) != 0) return fault(k + 2, "expected \"" + name + ": ...\"");
    if (!readers[k].second(line.substr(name.size() + 2)))
      return fault(k + 2, "not a value of " + name + ": '" + line.substr(name.size() + 2) + "'");
  }
  // The level's own line is the 11th, after the tag and nine settings. This limit also keeps the
  // index in levelsOfOneCount within its table.
  if (result.level > result.levels)
    return fault(11, "level " + std::to_string(result.level) + " of " +
                         std::to_string(result.levels) + " levels");
  return result;
}

Result<std::vector<LevelRatio>> levelsOfOneCount(const std::vector<LevelResult>& results,
                                                 const std::vector<std::string>& paths) {
  const auto problem = [](std::string what) { return problemOf(ProblemKind::Data, what); };
  if (results.empty()) return problem("no level file to combine");
  const auto first = settingsFields(results[0]);
  std::vector<std::optional<std::size_t>> fileOfLevel(results[0].levels);
  for (std::size_t k = 0; k < results.size(); ++k) {
    const auto fields = settingsFields(results[k]);
    // Compared before the level is used as an index: "levels" is one of these fields, so a file
    // from a longer ladder is turned away before it could reach beyond fileOfLevel.
    for (std::size_t f = 0; f < fields.size(); ++f)
      if (fields[f].second != first[f].second)
        return problem("cannot combine " + paths[0] + " and " + paths[k] +
                       ": they are levels of different counts (" + fields[f].first + " " +
                       first[f].second + " and " + fields[f].second + ")");
    auto& file = fileOfLevel[results[k].level - 1];
    if (file)
      return problem("level " + std::to_string(results[k].level) +
                     " is given twice: " + paths[*file] + " and " + paths[k]);
    file = k;
  }
  std::vector<LevelRatio> levels;
  // Walks the levels and not the files, so the files may come in any order: for levels 3, 1, 2 the
  // table holds 1, 2, 0. combineLevels relies on this, as it takes the base set from the last
  // ratio.
  for (std::size_t level = 0; level < fileOfLevel.size(); ++level) {
    if (!fileOfLevel[level])
      return problem("level " + std::to_string(level + 1) + " of " +
                     std::to_string(fileOfLevel.size()) + " is missing");
    levels.push_back(results[*fileOfLevel[level]].ratio);
  }
  return levels;
}

}  // namespace mvrcg
