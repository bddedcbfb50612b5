/*
 * Checks that a run record survives being written as JSON and read back, that bad or contradictory
 * records are refused with a message naming the place, and that a chain is continued only from a
 * state it could have reached. Most cases start from stoppedRecord, turn it into text with
 * runRecordText, change one spot with edited and read the result through runRecordFromText.
 * withoutSettings turns a present-day text into the older form, whose settings come from the
 * arguments. Reading judges the form of a record, while continuationProblem, liveGraphProblem and
 * lastCountedSample judge whether a run can go on from it.
 */
#include "run/run_record.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "chain/chain_seed.hpp"
#include "graph/neighbour_rows.hpp"
#include "graph/sample_file.hpp"
#include "run/json_writer.hpp"
#include "run/layouts/layout_type.hpp"
#include "run/layouts/sample_layout.hpp"
#include "run/older_records.hpp"
#include "run/resume_checks.hpp"
#include "run/run_arguments.hpp"
#include "run/run_files.hpp"
#include "support/graph_builder.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

// The phrase of a resume check's problem, which is always one of the record's data.
std::optional<std::string> whatOf(const std::optional<Problem>& problem) {
  // No problem stays std::nullopt, so a caller can compare the result with std::nullopt or with a
  // phrase in the same way.
  if (!problem) return std::nullopt;
  EXPECT_EQ(problem->kind, ProblemKind::Data) << problem->what;
  return problem->what;
}

// The record of chain 0 of `--seed 9 4 3 10 out/`, stopped after four samples, with the
// default generator or, with `rand`, of `--generator rand --seed 9 4 3 10 out/`.
RunRecord stoppedRecord(Generator generator = Generator::Philox) {
  RunRecord record;
  record.arguments = {"--seed", "9", "4", "3", "10", "out/"};
  // The option has to go in before the settings are parsed from the arguments below, so that both
  // name the same generator.
  if (generator == Generator::Rand)
    record.arguments.insert(record.arguments.begin(), {"--generator", "rand"});
  record.settings = std::get<RunSettings>(runSettingsOfArguments(record.arguments));
  record.runSeed = 9;
  record.status = RunStatus::Stopped;
  record.elapsedMilliseconds = 1234;
  ChainRecord chain;
  chain.seed = chainSeed(9, 0);
  // The counts are samples completed, samples written, transitions accepted and transitions
  // proposed. They fit together: 4 samples with 3 transitions before each make 12 proposals, and 2
  // of those were accepted. continuationProblem checks just this.
  chain.progress = {4, 4, 2, 12, startState(generator, 9, 0)};
  // The lambda is generic because the two generators have different source types. After 40 draws
  // the state is stored back in the chain, which gives a philox record 40 words, more than the 12
  // * 3 = 36 that its transitions take at least.
  withSource(chain.progress.generator, [&](auto& random) {
    for (int draw = 0; draw < 40; ++draw) random.next();
    chain.progress.generator = random.exportState();
  });
  record.chains.push_back(chain);
  return record;
}

// Returns a reference into the record, so a test can damage the state in place. std::get throws if
// the chain holds the other generator's state.
CRandState& randState(RunRecord& record) {
  return std::get<CRandState>(record.chains[0].progress.generator);
}
// The counterpart for a philox record, with the same condition on the generator it holds.
PhiloxState& philoxState(RunRecord& record) {
  return std::get<PhiloxState>(record.chains[0].progress.generator);
}

// The text with its first `from` replaced by `to`.
std::string edited(std::string text, const std::string& from, const std::string& to) {
  // Only the first match is changed, so the search text needs enough around it to hit the right
  // member. A text that is not found is reported as a failure and returned as it was, because
  // replace would throw for a position of npos.
  const auto at = text.find(from);
  EXPECT_NE(at, std::string::npos) << from;
  return at == std::string::npos ? text : text.replace(at, from.size(), to);
}

// The text of a record as the versions before the record kept its settings as members wrote it:
// without the member "settings", so that its arguments give the settings.
std::string withoutSettings(const std::string& text) {
  // The cut runs from the indented member name to the first closing brace followed by a comma and
  // a line end, three characters that go with it. This relies on the settings object holding no
  // object of its own and on another member following it.
  const auto at = text.find("  \"settings\": {");
  const auto end = text.find("},\n", at);
  EXPECT_NE(at, std::string::npos);
  return at == std::string::npos ? text : text.substr(0, at) + text.substr(end + 3);
}

// Turns the outcome into a plain string for the tables of cases. A record that is wrongly accepted
// gives "(accepted)", which equals none of the expected messages and so shows up in the failure.
std::string whyRefused(const std::string& text) {
  const auto read = runRecordFromText(text);
  const auto* why = std::get_if<Problem>(&read);
  return why == nullptr ? "(accepted)" : why->what;
}

// Runs once for each generator, since their states are written in different shapes: a key and a
// count for philox, a list of words with two positions for rand.
TEST(RunRecord, ReadsBackWhatItWrites) {
  for (const Generator generator : {Generator::Philox, Generator::Rand}) {
    const RunRecord record = stoppedRecord(generator);
    const auto read = runRecordFromText(runRecordText(record));
    // The message is evaluated only when the assertion fails and a Problem is held; on success
    // this std::get would throw. The same pattern is used throughout the tests below.
    ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
    // Comparing the two texts covers what the record writes without listing its members, so a new
    // member is covered as soon as it is written.
    EXPECT_EQ(runRecordText(std::get<RunRecord>(read)), runRecordText(record));
    EXPECT_EQ(std::get<RunRecord>(read).settings.generator, generator);
    EXPECT_EQ(std::get<RunRecord>(read).chains[0].progress.generator,
              record.chains[0].progress.generator);
  }
}

// Records written before the generator could be chosen name none, and their chains drew from
// rand(): they are read as rand runs, so that they resume as they were.
TEST(RunRecord, ReadsARecordWithoutAGeneratorAsRand) {
  // The older form is made by taking three things out: the settings, the member generator and the
  // option in the arguments. The edit hits the run's own member, because the one inside a chain
  // opens an object and does not hold the string "rand".
  const RunRecord record = stoppedRecord(Generator::Rand);
  std::string older =
      edited(withoutSettings(runRecordText(record)), "\"generator\": \"rand\",\n  ", "");
  // With the option gone too, nothing in the text names a generator. Since the record written from
  // it is compared with the full one below, --generator rand has to be back in its arguments by
  // then.
  older = edited(older, "\"--generator\",\n    \"rand\",\n    ", "");
  const auto read = runRecordFromText(older);
  ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
  const RunRecord& taken = std::get<RunRecord>(read);
  EXPECT_EQ(taken.settings.generator, Generator::Rand);
  EXPECT_EQ(taken.chains[0].progress.generator, record.chains[0].progress.generator);
  EXPECT_EQ(continuationProblem(taken), std::nullopt);
  // What a resume writes of it names the generator it ran, and is taken again.
  EXPECT_EQ(runRecordText(taken), runRecordText(record));
  EXPECT_TRUE(std::holds_alternative<RunRecord>(runRecordFromText(runRecordText(taken))));
}

// The bounds of a restricted run stand in the record beside its arguments, which must agree.
TEST(RunRecord, KeepsTheBoundsOfARestrictedRun) {
  // The arguments are replaced as a whole and parsed again, which keeps the settings in step with
  // them; the chain of stoppedRecord can stay, as the run shape is the same.
  RunRecord record = stoppedRecord();
  record.arguments = {"--seed", "9", "--max-edges", "3",  "--max-bidirected",
                      "0",      "4", "3",           "10", "out/"};
  record.settings = std::get<RunSettings>(runSettingsOfArguments(record.arguments));
  const std::string text = runRecordText(record);
  // Just the bounds that were given are written, and a bound of 0 is among them. The search text
  // includes the closing brace, so an additional bound would make it fail.
  EXPECT_NE(text.find("\"bounds\": {\n    \"maxEdges\": 3,\n    \"maxBidirected\": 0\n  }"),
            std::string::npos)
      << text;
  const auto read = runRecordFromText(text);
  ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
  EXPECT_EQ(std::get<RunRecord>(read).settings.bounds, record.settings.bounds);
  // The older form is used because there the bounds are checked against the arguments. In a record
  // with settings the arguments are only for show.
  EXPECT_EQ(whyRefused(edited(withoutSettings(text), "\"maxEdges\": 3", "\"maxEdges\": 4")),
            "the bounds do not match the arguments");
  // A run without bounds writes no such member, not an empty object.
  EXPECT_EQ(runRecordText(stoppedRecord()).find("bounds"), std::string::npos);
}

// In a record written before the settings were kept as members, the members that options write
// stand exactly where its arguments give the options, each checked against them: a record
// edited on one side only is refused, naming the member. A record from before the kernel was
// kept takes the kernel of its arguments.
TEST(RunRecord, HoldsTheMembersOfItsOptionsExactly) {
  RunRecord record = stoppedRecord();
  record.arguments = {"--seed",   "9",     "--layout", "stream", "--statistics", "--max-edges", "3",
                      "--kernel", "mixed", "4",        "3",      "10",           "out/"};
  record.settings = std::get<RunSettings>(runSettingsOfArguments(record.arguments));
  // Carries a stream layout, statistics, a bound and the mixed kernel, so a case can drop one of
  // the options and leave its member behind.
  const std::string text = withoutSettings(runRecordText(record));
  EXPECT_NE(text.find("\"kernel\": \"mixed\",\n"), std::string::npos) << text;
  // The record of a run without those options, to which a case can add a member that no option
  // accounts for.
  const std::string plain = withoutSettings(runRecordText(stoppedRecord()));
  EXPECT_NE(plain.find("\"kernel\": \"local\",\n"), std::string::npos) << plain;
  // Each case changes one side alone, the arguments or the members, and expects the first member
  // that no longer fits to be named. Dropping --statistics, for example, is noticed at
  // chains[0].statisticsBytes, since the older form has no statistics member of its own.
  const struct {
    const char* label;
    std::string text;
    std::string why;
  } cases[] = {
      {"bounds whose option was dropped", edited(text, "\"--max-edges\",\n    \"3\",\n    ", ""),
       "the member bounds does not match the arguments"},
      {"a bound beside those of the options",
       edited(text, "\"maxEdges\": 3", "\"maxEdges\": 3, \"maxDegree\": 2"),
       "the member bounds.maxDegree does not match the arguments"},
      {"bounds of a run without any",
       edited(plain, "\"chains\": [", "\"bounds\": {\"maxEdges\": 3},\n  \"chains\": ["),
       "the member bounds does not match the arguments"},
      {"statistics whose option was dropped", edited(text, "\"--statistics\",\n    ", ""),
       "the member chains[0].statisticsBytes does not match the arguments"},
      {"a stream's length in a run of sample files",
       edited(plain, "\"samplePathPrefix\"", "\"streamBytes\": 0,\n      \"samplePathPrefix\""),
       "the member chains[0].streamBytes does not match the arguments"},
      {"a last sample in a run that keeps its graphs",
       edited(plain, "\"samplePathPrefix\"", "\"lastSample\": \"\",\n      \"samplePathPrefix\""),
       "the member chains[0].lastSample does not match the arguments"},
      {"a target check of a run without a target",
       edited(plain, "\"chains\": [", "\"targetEss\": {},\n  \"chains\": ["),
       "the member targetEss does not match the arguments"},
      {"another kernel", edited(text, "\"kernel\": \"mixed\"", "\"kernel\": \"local\""),
       "the member kernel does not match the arguments"},
      {"a kernel whose option was dropped", edited(text, "\"--kernel\",\n    \"mixed\",\n    ", ""),
       "the member kernel does not match the arguments"},
      {"an unknown kernel", edited(text, "\"kernel\": \"mixed\"", "\"kernel\": \"wide\""),
       "kernel: unknown kernel \"wide\", expected \"local\", \"mixed\" or \"component\""},
      {"another layout", edited(text, "\"layout\": \"stream\"", "\"layout\": \"files\""),
       "the member layout does not match the arguments"},
  };
  for (const auto& c : cases) EXPECT_EQ(whyRefused(c.text), c.why) << c.label;

  // The search text with its colon matches the member and not the option --kernel in the
  // arguments, which stays and supplies the mixed kernel.
  const auto older = runRecordFromText(edited(text, "\"kernel\": \"mixed\",\n  ", ""));
  ASSERT_TRUE(std::holds_alternative<RunRecord>(older)) << std::get<Problem>(older).what;
  EXPECT_EQ(std::get<RunRecord>(older).settings.kernel, Kernel::Mixed);
  // Writing the record again adds both the kernel and the settings, so the older text ends up
  // equal to the present form.
  EXPECT_EQ(runRecordText(std::get<RunRecord>(older)), runRecordText(record));
}

// A record keeps its settings as members and is read from them, not from its arguments, which
// are only the command line to show: a record whose arguments no parser would take still reads
// as the run it was. Every setting that the arguments gave comes back.
TEST(RunRecord, ReadsItsSettingsFromItsMembers) {
  // The command line uses as many options as go together in one run, so that the settings differ
  // from their defaults in nearly each field compared below.
  RunRecord record = stoppedRecord();
  record.arguments = {"--seed",
                      "9",
                      "--chains",
                      "2",
                      "--chain-id",
                      "5",
                      "--layout",
                      "none",
                      "--statistics",
                      "--target-ess",
                      "40",
                      "--start",
                      "e.run.json",
                      "--kernel",
                      "mixed",
                      "--max-degree",
                      "2",
                      "--generator",
                      "rand",
                      "--quiet",
                      "4",
                      "3",
                      "10",
                      "out/"};
  record.settings = std::get<RunSettings>(runSettingsOfArguments(record.arguments));
  // The one chain of stoppedRecord has id 0 and a philox state, which fit neither --chain-id 5 nor
  // --generator rand. The run needs one entry for each of the ids 5 and 6, in that order.
  record.chains.clear();
  for (const std::uint32_t id : {5u, 6u}) {
    ChainRecord chain;
    chain.id = id;
    chain.seed = chainSeed(9, id);
    // The state and the seed both depend on the chain id, so each entry gets its own. The counts
    // stay at their defaults, as for chains that have not yet taken a sample.
    chain.progress.generator = startState(Generator::Rand, 9, id);
    record.chains.push_back(chain);
  }
  const std::string text = runRecordText(record);
  // The settings object holds what has no other member in the record. The layout, the kernel, the
  // generator and the bounds stand beside it as members of their own and are read from there.
  EXPECT_NE(
      text.find(
          "\"settings\": {\n    \"chainCount\": 2,\n    \"firstChainId\": 5,\n    "
          "\"statistics\": true,\n    \"targetEss\": 40,\n    \"start\": \"e.run.json\"\n  }"),
      std::string::npos)
      << text;
  // The first argument becomes an option that the parser does not know, while the members stay as
  // they are.
  std::string unparsable = edited(text, "\"--seed\",", "\"--no-such-option\",");
  // Both texts must give the same settings; if reading still went through the arguments, the
  // second would be refused.
  for (const std::string& written : {text, unparsable}) {
    const auto read = runRecordFromText(written);
    ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
    const RunSettings& settings = std::get<RunRecord>(read).settings;
    const RunSettings& expected = record.settings;
    EXPECT_EQ(settings.nVars, expected.nVars);
    EXPECT_EQ(settings.nItsBetweenSamples, expected.nItsBetweenSamples);
    EXPECT_EQ(settings.nSamples, expected.nSamples);
    EXPECT_EQ(settings.savePath, expected.savePath);
    EXPECT_EQ(settings.seed, expected.seed);
    EXPECT_EQ(settings.chains, expected.chains);
    EXPECT_EQ(settings.firstChainId, expected.firstChainId);
    EXPECT_EQ(settings.layout, expected.layout);
    EXPECT_EQ(settings.statistics, expected.statistics);
    EXPECT_EQ(settings.generator, expected.generator);
    EXPECT_EQ(settings.bounds, expected.bounds);
    EXPECT_EQ(settings.targetEss, expected.targetEss);
    EXPECT_EQ(settings.kernel, expected.kernel);
    EXPECT_EQ(settings.startRecord, expected.startRecord);
  }
  // An older record of the same run, read by its arguments, is the same record.
  const auto older = runRecordFromText(withoutSettings(text));
  ASSERT_TRUE(std::holds_alternative<RunRecord>(older)) << std::get<Problem>(older).what;
  EXPECT_EQ(runRecordText(std::get<RunRecord>(older)), text);
  // Without the settings member the arguments are needed again, and the unknown option now makes
  // the record unreadable.
  EXPECT_EQ(whyRefused(withoutSettings(unparsable)), "its arguments are not those of a run");

  // Each case spoils one setting. The limit for firstChainId depends on the number of chains: with
  // 2 of them the first id can be at most 4294967294, so that the second is still a 32-bit number.
  // With chainCount 3 the settings are good in themselves, but the record has just two chain
  // entries.
  const struct {
    const char* label;
    std::string text;
    std::string why;
  } cases[] = {
      {"no chain", edited(text, "\"chainCount\": 2", "\"chainCount\": 0"),
       "settings.chainCount: expected a whole number from 1 to 4096, got 0"},
      {"chain ids past the largest",
       edited(text, "\"firstChainId\": 5", "\"firstChainId\": 4294967295"),
       "settings.firstChainId: expected a whole number from 0 to 4294967294, got 4294967295"},
      {"no statistics in a run that keeps no graphs",
       edited(text, "\"statistics\": true", "\"statistics\": false"),
       "settings.statistics: layout none keeps no graphs, so it needs the statistics table"},
      {"an unknown layout", edited(text, "\"layout\": \"none\"", "\"layout\": \"tape\""),
       "layout: unknown layout \"tape\", expected files, stream, stream.gz or none"},
      {"a target of none", edited(text, "\"targetEss\": 40", "\"targetEss\": 0"),
       "settings.targetEss: expected a whole number from 1 to 100000000, got 0"},
      {"a start without a record", edited(text, "\"start\": \"e.run.json\"", "\"start\": \"\""),
       "settings.start: expected a run record, got \"\""},
      {"a statistics member missing", edited(text, "\"statistics\": true,\n    ", ""),
       "the member settings.statistics is missing"},
      {"more chains than entries", edited(text, "\"chainCount\": 2", "\"chainCount\": 3"),
       "not one entry for each chain of the arguments"},
  };
  for (const auto& c : cases) EXPECT_EQ(whyRefused(c.text), c.why) << c.label;
}

// The records that the sampler wrote before it kept its settings as members are read from their
// arguments, as they were, and what a resume writes of them is the same record with the
// settings added (and, as before, without the told figures of a target check), which reads
// back as the same run.
TEST(RunRecord, ReadsTheRecordsOfEarlierVersions) {
  for (const char* older :
       {older_records::FILES_RECORD, older_records::STREAM_GZ_RECORD, older_records::NONE_RECORD}) {
    const auto read = runRecordFromText(older);
    ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
    const RunRecord& record = std::get<RunRecord>(read);
    // Parsing the stored arguments apart gives a second source to compare the settings of the
    // record with.
    const auto given = runSettingsOfArguments(record.arguments);
    ASSERT_TRUE(std::holds_alternative<RunSettings>(given));
    EXPECT_EQ(record.settings.layout, std::get<RunSettings>(given).layout);
    EXPECT_EQ(record.settings.chains, std::get<RunSettings>(given).chains);
    const std::string text = runRecordText(record);
    EXPECT_NE(text.find("\"settings\": {"), std::string::npos);
    // The least ESS and largest R-hat of a target check are told, not read back.
    if (!record.targetCheck) {
      // Apart from the added settings the text has to be equal byte for byte, so the order of the
      // members and the indentation of the earlier records are fixed as well.
      EXPECT_EQ(withoutSettings(text), older);
    }
    // Reading the rewritten text and writing it once more must change nothing, so a record can be
    // resumed again and again without drifting.
    const auto again = runRecordFromText(text);
    ASSERT_TRUE(std::holds_alternative<RunRecord>(again)) << std::get<Problem>(again).what;
    EXPECT_EQ(runRecordText(std::get<RunRecord>(again)), text);
  }
  // These spot checks compare with literal values, since comparing with the parser alone would
  // miss a mistake that both readings share.
  const auto gz = std::get<RunRecord>(runRecordFromText(older_records::STREAM_GZ_RECORD));
  EXPECT_EQ(gz.settings.firstChainId, 3u);
  EXPECT_EQ(gz.settings.targetEss, 20u);
  EXPECT_TRUE(gz.settings.statistics);
  EXPECT_EQ(gz.settings.kernel, Kernel::Mixed);
  const auto none = std::get<RunRecord>(runRecordFromText(older_records::NONE_RECORD));
  EXPECT_EQ(none.settings.startRecord, "a/essCG.n3.it4.run.json");
  EXPECT_EQ(none.settings.generator, Generator::Rand);
  // This run was given no seed, so the setting stays empty although the record holds the drawn
  // number 2944675942. Filling it in would make the run look as if --seed had been given.
  EXPECT_FALSE(none.settings.seed.has_value());
}

// A record of layout none whose last sample is the graph its writer kept: written into its file
// as it is made (its matrix text many times the sink's pieces), it is the text that
// runRecordText makes, leaves no temporary, and reads back to the same text and, for a resume,
// to the same graph.
TEST(RunRecord, WritesALargeLastSampleFromItsGraphAndResumesFromIt) {
  testing::ScratchFolder folder("record-large-sample");
  // The slash is needed because savePath is glued to the file names; without it the files would
  // land beside the scratch folder instead of in it.
  const std::string savePath = folder.path().string() + "/";
  RunRecord record;
  record.arguments = {"--seed", "9", "--layout", "none",  "--statistics",
                      "600",    "3", "10",       savePath};
  record.settings = std::get<RunSettings>(runSettingsOfArguments(record.arguments));
  record.runSeed = 9;
  record.status = RunStatus::Stopped;
  ChainRecord chain;
  chain.seed = chainSeed(9, 0);
  // The same counts as in stoppedRecord, but with a generator that has drawn nothing. That is
  // enough here, as this test does not ask continuationProblem.
  chain.progress = {4, 4, 2, 12, startState(Generator::Philox, 9, 0)};
  // The run keeps a statistics table, so its chain entry must carry the length of that table; a
  // record without it would be refused on reading.
  chain.progress.statisticsBytes = 400;
  // Every code, in both rows of each edge, at pairs of a fixed pseudo-random pattern.
  GraphMatrix graph(600);
  // The standard fixes the output of std::mt19937 for a given seed, so the graph is the same on
  // each platform.
  std::mt19937 pattern(5);
  constexpr std::int32_t CODES[] = {EDGE_TO, EDGE_FROM, EDGE_UNDIRECTED, EDGE_BIDIRECTED};
  // Visits each of the 600 * 599 / 2 = 179700 pairs once, with a below b, and gives about one in
  // five an edge. A code is drawn only for a chosen pair, so changing the condition changes the
  // whole pattern after it.
  for (std::int32_t a = 0; a < 600; ++a)
    for (std::int32_t b = a + 1; b < 600; ++b)
      if (pattern() % 5 == 0) setEdge(graph, a, b, CODES[pattern() % 4]);
  // Builds the compact form of the graph by hand: the neighbours of all nodes lie one after
  // another in cells, and rowStart tells where each node's part begins.
  NeighbourRows rows;
  // One buffer is reused for each node. A node has at most 599 neighbours, so 600 places are
  // enough.
  std::vector<Neighbour> row(600);
  for (std::int32_t a = 0; a < 600; ++a) {
    // The start is taken before the cells of this node are added, so a node without neighbours
    // gets the same start as the next one.
    rows.rowStart.push_back(rows.cells.size());
    const std::int32_t count = neighboursOf(graph, a, 0, row.data(), 600);
    rows.cells.insert(rows.cells.end(), row.begin(), row.begin() + count);
  }
  // One more entry closes the last row: the part of node a runs from rowStart[a] up to rowStart[a
  // + 1], which must exist for node 599 too.
  rows.rowStart.push_back(rows.cells.size());
  // The rows are moved into the sample and must not be used afterwards. The record now holds a
  // graph and not a text, which is the case this test is about.
  chain.progress.lastSample = LastSample(std::move(rows));
  record.chains.push_back(chain);

  const std::string text = runRecordText(record);
  // Guards the test itself: with a text that fits in a few pieces, the comparison below would say
  // little about joining pieces at their edges.
  ASSERT_GT(text.size(), 10 * JsonWriter::TEXT_PIECE);
  // The writer returns a problem or nothing, so an empty result means success.
  ASSERT_FALSE(writeRunRecord(record).has_value());
  EXPECT_EQ(testing::readFile(runRecordPath(record.settings)), text);
  // Counts the entries of the folder. Just the record may be there; a second entry would be a
  // temporary file left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder.path()),
                          std::filesystem::directory_iterator()),
            1);
  const auto read = readRunRecord(runRecordPath(record.settings));
  ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
  const ChainRecord& back = std::get<RunRecord>(read).chains[0];
  // After reading, the sample is available as text, and it must be the same matrix text that the
  // full graph gives.
  EXPECT_EQ(*back.progress.lastSample.text(), matrixText(graph));
  EXPECT_EQ(runRecordText(std::get<RunRecord>(read)), text);
  // Takes the path of a resume, from the stored sample back to a graph, and compares whole
  // matrices, so a code turned the wrong way in either row would show.
  const auto resumedFrom = lastCountedSample(record.settings, back);
  ASSERT_TRUE(resumedFrom.hasValue()) << resumedFrom.problem().what;
  EXPECT_TRUE(*resumedFrom == graph);
}

// Each layout keeps its own members of a chain in the record and reads them back, and a record
// whose members are another layout's is refused, naming the member.
TEST(RunRecord, KeepsTheMembersOfEachLayout) {
  // One text for each layout, kept for the second half of the test, which reads them under another
  // layout's name.
  std::string texts[std::size(LAYOUTS)];
  for (std::size_t k = 0; k < std::size(LAYOUTS); ++k) {
    RunRecord record = stoppedRecord();
    // The layout is changed in the settings alone and the arguments still describe a run of sample
    // files. The record is read all the same, because its members count and not its arguments.
    record.settings.layout = LAYOUTS[k].layout;
    // Layout none is refused without statistics, so they are switched on for each layout to keep
    // the records alike.
    record.settings.statistics = true;
    ChainProgress& progress = record.chains[0].progress;
    progress.statisticsBytes = 77;
    // A chain has a stream length just when its layout writes a stream, and a last sample just
    // when its layout keeps no graphs. Setting a member that the layout does not have would make
    // the record unreadable.
    if (layoutType(LAYOUTS[k].layout).streamSuffix != nullptr) progress.streamBytes = 123;
    if (!layoutType(LAYOUTS[k].layout).keepsGraphs)
      progress.lastSample = std::string("V0,V1,V2,V3\n0,0,0,0\n0,0,0,0\n0,0,0,0\n0,0,0,0\n");
    texts[k] = runRecordText(record);
    const auto read = runRecordFromText(texts[k]);
    ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
    const ChainProgress& back = std::get<RunRecord>(read).chains[0].progress;
    EXPECT_EQ(back.streamBytes, progress.streamBytes) << layoutName(LAYOUTS[k].layout);
    EXPECT_EQ(back.lastSample, progress.lastSample) << layoutName(LAYOUTS[k].layout);
    EXPECT_EQ(runRecordText(std::get<RunRecord>(read)), texts[k]);
  }
  // A member that the new layout does not know "does not match", and one that it needs "is
  // missing". Where both happen, the stream length is reported ahead of the last sample: from
  // stream.gz to none the message names streamBytes, although lastSample is missing too.
  const struct {
    SampleLayout written, read;
    const char* why;
  } cases[] = {
      {SampleLayout::Stream, SampleLayout::Files,
       "the member chains[0].streamBytes does not match the arguments"},
      {SampleLayout::Files, SampleLayout::StreamGzip,
       "the member chains[0].streamBytes is missing"},
      {SampleLayout::None, SampleLayout::Stream, "the member chains[0].streamBytes is missing"},
      {SampleLayout::None, SampleLayout::Files,
       "the member chains[0].lastSample does not match the arguments"},
      {SampleLayout::StreamGzip, SampleLayout::None,
       "the member chains[0].streamBytes does not match the arguments"},
      {SampleLayout::Files, SampleLayout::None, "the member chains[0].lastSample is missing"},
  };
  for (const auto& c : cases) {
    // The closing quote is added in the edit below. It keeps "stream" from matching the beginning
    // of "stream.gz".
    const std::string layout = std::string("\"layout\": \"") + std::string(layoutName(c.written));
    const std::string other = std::string("\"layout\": \"") + std::string(layoutName(c.read));
    // The value of the layout is used as an index into texts, which were filled in the order of
    // LAYOUTS. The table and the enumeration therefore have to keep the same order.
    EXPECT_EQ(whyRefused(edited(texts[static_cast<int>(c.written)], layout + "\"", other + "\"")),
              c.why)
        << layoutName(c.written) << " read as " << layoutName(c.read);
  }
}

// Every refusal names the place and what was expected there, in the record's own terms.
TEST(RunRecord, NamesThePlaceAndWhatWasExpectedOfABadRecord) {
  // The undamaged texts, one for each generator, from which the cases are cut or edited.
  const std::string good = runRecordText(stoppedRecord());
  const std::string rand = runRecordText(stoppedRecord(Generator::Rand));
  // The line of the record's last characters, which grows with every member it holds.
  const std::string lastLine = std::to_string(std::count(good.begin(), good.end(), '\n') + 1);
  // The position after 40 draws is taken from a record made in the same way, so the search text
  // for the edit below does not depend on a number written down here.
  RunRecord randRecord = stoppedRecord(Generator::Rand);
  const std::string front = "\"front\": " + std::to_string(randState(randRecord).front);
  // Columns count from 1 and bytes from 0, so the 65th bracket is column 65, byte 64. Cutting
  // three characters removes the last brace and the line ends around it, which leaves the text
  // ending after the two blanks and the bracket of the line two above, at column 4. Other places
  // are literal numbers: a member added near the top of the record, or a version of another
  // length, moves them. The position 4294967297 would become 1 if it were cut to 32 bits before
  // its range is checked.
  const struct {
    const char* label;
    std::string text;
    std::string why;
  } cases[] = {
      {"deep nesting", std::string(28000, '['),
       "not JSON: line 1, column 65 (byte 64): arrays and objects nested deeper than 64 levels"},
      {"an array", "[]\n", "the record: expected an object, got an array"},
      {"empty", "", "not JSON: line 1, column 1 (byte 0): the text ends, expected a value"},
      {"cut short", good.substr(0, good.size() - 3),
       "not JSON: line " + std::to_string(std::stoi(lastLine) - 2) + ", column 4 (byte " +
           std::to_string(good.size() - 3) + "): the text ends, expected ',' or '}'"},
      {"text after it", good + "x",
       "not JSON: line " + lastLine + ", column 1 (byte " + std::to_string(good.size()) +
           "): text after the value"},
      {"a string for a number", edited(good, "\"seed\": 9,", "\"seed\": \"9\","),
       "seed: expected a whole number from 0 to 4294967295, got \"9\""},
      {"a 70-bit number", edited(good, "\"seed\": 9,", "\"seed\": 1180591620717411303424,"),
       "not JSON: line 17, column 11 (byte 253): a number beyond the 64-bit integers "
       "(1180591620717411303424)"},
      {"a leading zero", edited(good, "\"n_vars\": 4,", "\"n_vars\": 04,"),
       "not JSON: line 13, column 13 (byte 171): a number with a leading zero"},
      {"a fraction", edited(good, "\"n_vars\": 4,", "\"n_vars\": 4.0,"),
       "not JSON: line 13, column 14 (byte 172): a fraction or exponent, expected a whole number"},
      {"a position past 32 bits", edited(rand, front, "\"front\": 4294967297"),
       "chains[0].generator.front: expected a whole number from 0 to 31, got 4294967297"},
      {"a word past 32 bits",
       edited(rand, "\"words\": [\n          3,", "\"words\": [\n            2147483648,"),
       "chains[0].generator.words[0]: expected a whole number from -2147483648 to 2147483647, got "
       "2147483648"},
      {"31 words", edited(rand, "\"words\": [\n          3,", "\"words\": ["),
       "chains[0].generator.words: expected 32 words, got 31"},
      {"a rand state for philox",
       edited(rand, "\"generator\": \"rand\"", "\"generator\": \"philox\""),
       "the member chains[0].generator.key is missing"},
      {"a generator that its older record's arguments do not choose",
       edited(withoutSettings(rand), "\"generator\": \"rand\"", "\"generator\": \"philox\""),
       "the generator does not match the arguments"},
      {"an unknown generator",
       edited(good, "\"generator\": \"philox\"", "\"generator\": \"mt19937\""),
       "generator: unknown generator \"mt19937\", expected philox or rand"},
      {"a philox count below zero", edited(good, "\"words\": 40", "\"words\": -40"),
       "chains[0].generator.words: expected a whole number from 0 to 9223372036854775807, got -40"},
      {"a philox key of three", edited(good, "\"key\": [", "\"key\": [\n          7,"),
       "chains[0].generator.key: expected 2 numbers, got 3"},
      {"a philox key past 32 bits",
       edited(good, "\"key\": [\n          9,", "\"key\": [\n          4294967296,"),
       "chains[0].generator.key[0]: expected a whole number from 0 to 4294967295, got 4294967296"},
      {"negative time",
       edited(good, "\"elapsedMilliseconds\": 1234", "\"elapsedMilliseconds\": -1"),
       "elapsedMilliseconds: expected a whole number from 0 to 9223372036854775807, got -1"},
      {"more samples than the run",
       edited(good, "\"samplesCompleted\": 4", "\"samplesCompleted\": 11"),
       "chains[0].samplesCompleted: expected a whole number from 0 to 10, got 11"},
      {"more written than completed",
       edited(good, "\"samplesWritten\": 4", "\"samplesWritten\": 5"),
       "chains[0].samplesWritten: expected a whole number from 0 to 4, got 5"},
      {"a member missing", edited(good, "\"accepted\": 2,", ""),
       "the member chains[0].accepted is missing"},
      {"a number for an argument", edited(good, "\"--seed\",", "17,"),
       "arguments[0]: expected a string, got 17"},
      {"a number for a truth", edited(good, "\"seedFromClock\": false", "\"seedFromClock\": 0"),
       "seedFromClock: expected true or false, got 0"},
      {"a null for a list", edited(good, "\"chains\": [", "\"chains\": null, \"x\": ["),
       "chains: expected an array, got null"},
      {"an unknown status", edited(good, "\"stopped\"", "\"paused\""),
       "status: unknown status \"paused\", expected \"running\", \"stopped\" or \"complete\""},
      {"a doubled comma", edited(good, "\"recordFormat\": 1,", "\"recordFormat\": 1,,"),
       "not JSON: line 2, column 21 (byte 22): expected a member name"},
      {"a lone high surrogate", edited(good, "\"version\": \"", "\"version\": \"\\ud800"),
       "not JSON: line 4, column 15 (byte 67): a high surrogate without its low one"},
      {"a low surrogate that stands for no byte",
       edited(good, "\"version\": \"", "\"version\": \"\\udc41"),
       "not JSON: line 4, column 15 (byte 67): a low surrogate without its high one"},
      {"a raw line end in a string", edited(good, "\"version\": \"", "\"version\": \"\n"),
       "not JSON: line 4, column 15 (byte 67): a raw control character in a string"},
      {"an unknown escape", edited(good, "\"version\": \"", "\"version\": \"\\x"),
       "not JSON: line 4, column 15 (byte 67): an unknown escape"},
  };
  // Each text has a single fault, so the message can be compared in full; the label tells the
  // cases apart, since the texts are too long to print.
  for (const auto& c : cases) EXPECT_EQ(whyRefused(c.text), c.why) << c.label;
}

// What a record says of its chains must be a place that the run can continue from.
TEST(ContinuationProblem, RefusesWhatNoRunCanContinueFrom) {
  // The unchanged records must pass first. Otherwise a case below could be refused for something
  // other than its own change.
  EXPECT_EQ(continuationProblem(stoppedRecord()), std::nullopt);
  EXPECT_EQ(continuationProblem(stoppedRecord(Generator::Rand)), std::nullopt);
  // Makes a fresh record for each case and applies one change to it, so the cases do not affect
  // each other. The parameter is auto because each lambda has its own type.
  const auto changedWith = [](Generator generator, auto change) {
    RunRecord record = stoppedRecord(generator);
    change(record);
    return record;
  };
  const auto changed = [&](auto change) { return changedWith(Generator::Philox, change); };
  const auto changedRand = [&](auto change) { return changedWith(Generator::Rand, change); };
  // These records are well formed, but no run could have reached them. With 3 transitions for each
  // sample, 4 samples need 12 proposals, so 9 are too few and 13 accepted are too many. In the
  // same way 12 transitions take at least 36 words, so 35 are refused while the 40 of the
  // unchanged record pass.
  const struct {
    const char* label;
    RunRecord record;
    const char* problem;
  } cases[] = {
      {"fewer proposals than samples",
       changed([](RunRecord& r) { r.chains[0].progress.proposed = 9; }),
       "chain 0 has counts that do not fit together"},
      {"more accepted than proposed",
       changed([](RunRecord& r) { r.chains[0].progress.accepted = 13; }),
       "chain 0 has counts that do not fit together"},
      {"an elapsed time that would overflow",
       changed([](RunRecord& r) { r.elapsedMilliseconds = INT64_MAX; }),
       "elapsedMilliseconds 9223372036854775807 is more than a century"},
      {"a generator of zeros", changedRand([](RunRecord& r) {
         // Begins at word 1 and leaves word 0, which is 3, as it is. The record is still refused
         // as all even, so the odd word 0 does not count in that check.
         for (std::size_t k = 1; k < 32; ++k) randState(r).words[k] = 0;
       }),
       "chain 0: the generator's words are all even, which no seed gives"},
      {"a generator out of place", changedRand([](RunRecord& r) { randState(r).front = 30; }),
       "chain 0: generator positions out of place"},
      // Another chain's or another run's stream would repeat or mirror another chain's draws.
      {"a philox key of another chain", changed([](RunRecord& r) { philoxState(r).key[1] = 1; }),
       "chain 0: the generator's key is not the run seed 9 and the chain id 0"},
      {"a philox key of another seed", changed([](RunRecord& r) { philoxState(r).key[0] = 10; }),
       "chain 0: the generator's key is not the run seed 9 and the chain id 0"},
      // Each transition draws two nodes and an operator, a word each at least.
      {"fewer philox words than the transitions draw",
       changed([](RunRecord& r) { philoxState(r).words = 35; }),
       "chain 0: the generator has drawn fewer words than its 12 transitions take"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(whatOf(continuationProblem(c.record)), c.problem) << c.label;
}

// A NUL byte is JSON (\u0000), but no path can hold one: every write would fail.
TEST(ContinuationProblem, RefusesAPathWithANulByte) {
  // Changes each string that begins with the save path, in the arguments as well as in the
  // members, so that they still agree with each other. The search goes on one character further
  // each time, and a changed place no longer matches.
  std::string text = runRecordText(stoppedRecord());
  for (auto at = text.find("\"out/"); at != std::string::npos; at = text.find("\"out/", at + 1))
    text.replace(at, 5, "\"out\\u0000/");
  // Reading must accept the text, since the escape is valid JSON; the refusal is left to
  // continuationProblem.
  const auto read = runRecordFromText(text);
  ASSERT_TRUE(std::holds_alternative<RunRecord>(read)) << std::get<Problem>(read).what;
  EXPECT_EQ(whatOf(continuationProblem(std::get<RunRecord>(read))),
            "an argument holds a NUL byte, which no path or number can");
}

// The first argument is the chain id, which is used for the message. A graph with two arrows into
// node 2 passes when there are no bounds.
TEST(LiveGraphProblem, RefusesAGraphThatTheChainCannotStandOn) {
  EXPECT_EQ(liveGraphProblem(2, testing::graphOf(4, "0->2, 1->2"), EdgeBounds{}), std::nullopt);
  // The four arrows close a directed cycle, 0 to 1 to 2 to 3 and back to 0, which no chain graph
  // can contain.
  EXPECT_EQ(
      whatOf(liveGraphProblem(2, testing::graphOf(4, "0->1, 1->2, 2->3, 3->0"), EdgeBounds{})),
      "the last sample of chain 2 is not the essential graph of an MVR chain graph, which "
      "the chain never leaves");
  // The graph is the one accepted above. It has two edges, so a limit of one is the sole reason
  // for the refusal, and the message names the bound in the form of its option.
  EdgeBounds bounds;
  bounds.maxEdges = 1;
  EXPECT_EQ(whatOf(liveGraphProblem(2, testing::graphOf(4, "0->2, 1->2"), bounds)),
            "the last sample of chain 2 lies outside the bounds --max-edges 1, which the chain "
            "never leaves");
}

}  // namespace
}  // namespace mvrcg
