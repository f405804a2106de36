// Every tested step has a location of its own: each file with a step test
// has a segment of its own, and no line holds two step tests.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "engine/status.h"

namespace verslab {
namespace {

namespace fs = std::filesystem;

TEST(StepSites, EveryStepTestHasALocationOfItsOwn) {
  std::set<std::uint16_t> segments;
  for (const auto& entry : kStepSegments) {
    EXPECT_TRUE(segments.insert(entry.segment).second) << entry.file << " shares its segment";
  }
  int filesWithSteps = 0;
  const fs::path src = fs::path(VERSLAB_SOURCE_DIR) / "src";
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file() || entry.path().filename() == "status.h") continue;
    std::ifstream in(entry.path());
    std::string line;
    int lineNo = 0;
    bool hasSteps = false;
    while (std::getline(in, line)) {
      ++lineNo;
      const std::size_t first = line.find("StepTest(");
      if (first == std::string::npos) continue;
      hasSteps = true;
      EXPECT_EQ(line.find("StepTest(", first + 1), std::string::npos)
          << entry.path() << ":" << lineNo << " holds two step tests";
    }
    if (!hasSteps) continue;
    ++filesWithSteps;
    EXPECT_NE(SegmentOf(entry.path().generic_string()), 0) << entry.path() << " has no segment";
  }
  EXPECT_GE(filesWithSteps, 4);
}

}  // namespace
}  // namespace verslab
