/*
 * Checks the matrix text of a graph and how it reaches the disk. The first test compares the text
 * made whole with the same text handed out line by line. The fixture's tests then save into a
 * scratch folder and look at what is there afterwards: content, file names, permissions, or the
 * error for a missing folder. The last one follows a file written in pieces, once dropped and once
 * committed.
 */
#include "graph/sample_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graph/text_file.hpp"
#include "support/graph_builder.hpp"
#include "support/scratch_folder.hpp"

namespace mvrcg {
namespace {

using testing::readFile;

TEST(MatrixText, IsWrittenExactly) {
  const struct {
    const char* label;
    std::int32_t n;
    const char* edges;
    // Row a, column b holds the edge as seen from a: 1->0 gives -1 in row 0 and 1 in row 1, while
    // 0-2 and 1<->2 give the same code, 2 or 3, in both rows.
    const char* text;
  } cases[] = {
      {"no nodes", 0, "", "\n"},
      {"one node", 1, "", "V0\n0\n"},
      {"directed 1->0", 2, "1->0", "V0,V1\n0,-1\n1,0\n"},
      {"directed and bidirected", 3, "0->1, 1<->2", "V0,V1,V2\n0,1,0\n-1,0,3\n0,3,0\n"},
      {"all five codes", 3, "0->1, 0-2, 1<->2", "V0,V1,V2\n0,1,2\n-1,0,3\n2,3,0\n"},
  };
  for (const auto& c : cases) {
    const GraphMatrix graph = testing::graphOf(c.n, c.edges);
    EXPECT_EQ(matrixText(graph), c.text) << c.label;
    // The same text a line at a time, each handed on and cleared.
    std::string lines, text;
    appendMatrixText(graph, text, [&](std::string& line) {
      // The first line end is also the last character, so each call gets exactly one whole line.
      EXPECT_EQ(line.find('\n'), line.size() - 1) << c.label;
      lines += line;
      line.clear();
    });
    EXPECT_EQ(lines, c.text) << c.label;
    EXPECT_EQ(text, "") << c.label;
  }
}

class SaveGraph : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"save"};
  // Stays below scratch_, because members are initialised in the order of their declaration.
  std::filesystem::path folder_ = scratch_.path();
};

TEST_F(SaveGraph, ReplacesAnExistingFile) {
  const auto path = folder_ / "g.eNet";
  // The unnamed stream closes at the end of this statement, so the old text is on disk before the
  // save. As it is longer, any tail left of it would show in the comparison.
  std::ofstream(path) << "an older and much longer text than the new one\n";
  EXPECT_FALSE(saveGraph(testing::graphOf(2, "0-1"), path.string()));
  EXPECT_EQ(readFile(path), "V0,V1\n0,2\n2,0\n");
}

TEST_F(SaveGraph, ReportsAMissingFolderWithThePath) {
  const auto path = (folder_ / "missing" / "g.eNet").string();
  const auto error = saveGraph(testing::graphOf(2, ""), path);
  ASSERT_TRUE(error);
  EXPECT_EQ(error->where, path);
  EXPECT_EQ(describe(*error), "cannot write " + path + ": No such file or directory");
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST_F(SaveGraph, LeavesNoTemporaryFileAndTheUsualPermissions) {
  const auto path = folder_ / "g.eNet";
  EXPECT_FALSE(saveGraph(testing::graphOf(3, "0-1"), path.string()));
  EXPECT_FALSE(saveGraph(testing::graphOf(3, "0-2"), path.string()));
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"g.eNet"});
  // The mask can only be read by setting it, so it is put back at once. With a mask of 022 the
  // file must have mode 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const auto permissions = std::filesystem::status(path).permissions();
  EXPECT_EQ(static_cast<mode_t>(permissions), 0666 & ~mask);
}

// A file written in pieces replaces the old one only at its commit, whole; one dropped before
// leaves the old file and no temporary.
TEST_F(SaveGraph, AFileWrittenInPiecesReplacesTheOldOnlyAtItsCommit) {
  const auto path = folder_ / "record.json";
  std::ofstream(path) << "old\n";
  const auto names = [&] {
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    return found;
  };
  {
    // Goes out of scope without a commit, which must remove the temporary counted below.
    auto dropped = ReplacingFile::open(path.string());
    ASSERT_TRUE(dropped.hasValue());
    dropped->write("never ");
    EXPECT_EQ(names().size(), 2u);
  }
  EXPECT_EQ(readFile(path), "old\n");
  EXPECT_EQ(names(), std::vector<std::string>{"record.json"});
  auto file = ReplacingFile::open(path.string());
  ASSERT_TRUE(file.hasValue());
  file->write("new ");
  file->write(std::string(200000, 'x'));
  EXPECT_EQ(readFile(path), "old\n");
  EXPECT_FALSE(file->commit(Durability::Synced));
  EXPECT_EQ(readFile(path), "new " + std::string(200000, 'x'));
  EXPECT_EQ(names(), std::vector<std::string>{"record.json"});
}

}  // namespace
}  // namespace mvrcg
