#include "tests/support/binary_test.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace knk_test {

namespace fs = std::filesystem;

std::string Slurp(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

void BinaryTest::SetUp() {
  const auto* test = testing::UnitTest::GetInstance()->current_test_info();
  // The process id too: two test runs on one machine (two worktrees, two
  // builds) must not share, and wipe, each other's folders.
  std::string name = std::string("knk-") + test->test_suite_name() + "-" + test->name() + "-" + std::to_string(getpid());
  std::replace(name.begin(), name.end(), '/', '-');
  // The process id too: other checkouts on the machine run the same tests at the same time.
  dir_ = fs::path(testing::TempDir()) / (name + "-" + std::to_string(getpid()));
  fs::remove_all(dir_);
  fs::create_directories(dir_);
}

void BinaryTest::TearDown() { fs::remove_all(dir_); }

Outcome BinaryTest::Shell(const std::string& command) {
  const std::string cmd = command + " >'" + (dir_ / "out").string() + "' 2>'" + (dir_ / "err").string() + "'";
  const int raw = std::system(cmd.c_str());
  return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Slurp(dir_ / "out"), Slurp(dir_ / "err")};
}

Outcome BinaryTest::Exec(const std::string& args) { return Shell(std::string("'") + KNK_BINARY + "' " + args); }

}  // namespace knk_test
