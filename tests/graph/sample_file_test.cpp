#include "graph/sample_file.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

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
    const char* text;
  } cases[] = {
      {"no nodes", 0, "", "\n"},
      {"one node", 1, "", "V0\n0\n"},
      {"directed 1->0", 2, "1->0", "V0,V1\n0,-1\n1,0\n"},
      {"directed and bidirected", 3, "0->1, 1<->2", "V0,V1,V2\n0,1,0\n-1,0,3\n0,3,0\n"},
      {"all five codes", 3, "0->1, 0-2, 1<->2", "V0,V1,V2\n0,1,2\n-1,0,3\n2,3,0\n"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(matrixText(testing::graphOf(c.n, c.edges)), c.text) << c.label;
}

class SaveGraph : public ::testing::Test {
 protected:
  testing::ScratchFolder scratch_{"save"};
  std::filesystem::path folder_ = scratch_.path();
};

TEST_F(SaveGraph, ReplacesAnExistingFile) {
  const auto path = folder_ / "g.eNet";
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
  const mode_t mask = ::umask(0);
  ::umask(mask);
  const auto permissions = std::filesystem::status(path).permissions();
  EXPECT_EQ(static_cast<mode_t>(permissions), 0666 & ~mask);
}

}  // namespace
}  // namespace mvrcg
