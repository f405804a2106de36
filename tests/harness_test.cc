// The harness's own failures surface as failures of the test that met them,
// with their cause, and never pass for a status of the tool.
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "support/tool_run.h"

namespace verslab::testing {
namespace {

namespace fs = std::filesystem;


// Names another tool for the length of a scope.
class OtherTool {
 public:
  explicit OtherTool(const std::string& path) {
    if (const char* old = std::getenv("VERSLAB_TEST_TOOL")) saved_ = old;
    setenv("VERSLAB_TEST_TOOL", path.c_str(), 1);
  }
  ~OtherTool() {
    if (saved_.empty()) {
      unsetenv("VERSLAB_TEST_TOOL");
    } else {
      setenv("VERSLAB_TEST_TOOL", saved_.c_str(), 1);
    }
  }
  OtherTool(const OtherTool&) = delete;
  OtherTool& operator=(const OtherTool&) = delete;

 private:
  std::string saved_;
};

TEST(Harness, ItsOwnFailuresAreErrorsWithTheirCause) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> run;
    std::string step;
    int error;
  };
  const bool root = geteuid() == 0;
  const Case cases[] = {
      {"a folder that is not there", [](const TempDir& d) { RunTool(d / "gone", {"song.kar"}); },
       "enter the run's folder", ENOENT},
      {"a tool that is not there",
       [](const TempDir& d) {
         const OtherTool missing((d / "no-such-verslab").string());
         RunTool(d.path(), {"song.kar"});
       },
       "start the tool", ENOENT},
      {"a tool on a terminal that is not there",
       [](const TempDir& d) {
         const OtherTool missing((d / "no-such-verslab").string());
         RunToolOnTerminal(d.path(), {});
       },
       "start the tool", ENOENT},
      // Root may become nobody, but then cannot run a tool that only root can
      // reach; anyone else may not change user at all.
      {"another user",
       [](const TempDir& d) {
         fs::permissions(d.path(), fs::perms::owner_all);
         fs::copy_file(ToolPath(), d / "verslab");
         const OtherTool hidden((d / "verslab").string());
         RunOptions options;
         options.user = kNobody;
         RunTool(fs::path("/"), {}, options);
       },
       root ? "start the tool" : "drop the supplementary groups", root ? EACCES : EPERM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    try {
      c.run(dir);
      ADD_FAILURE() << "the harness reported nothing";
    } catch (const HarnessError& e) {
      EXPECT_EQ(e.step, c.step);
      EXPECT_EQ(e.error, c.error) << e.what();
    }
  }
}

TEST(Harness, SaysWhyNobodyCannotRunTheTool) {
  if (geteuid() != 0) GTEST_SKIP() << "only root can become nobody";
  TempDir hidden;
  fs::permissions(hidden.path(), fs::perms::owner_all);
  fs::copy_file(ToolPath(), hidden / "verslab");
  const std::string why = UnreachableFor(kNobody, hidden / "verslab", fs::path("/"));
  EXPECT_EQ(why, "user 65534 cannot run the tool (Permission denied): " + (hidden / "verslab").string() + ", /");
}

}  // namespace
}  // namespace verslab::testing
