// Shared by the tests of the stand-in services and of the game's analytics:
// each test's engine has fresh services of its own (TestEngine), and a test
// can have a data folder of its own and read back the service events file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

namespace knk_test {

using ServicesFixture = ::testing::Test;

// A data folder for one test, removed with it.
class TempDataDir {
 public:
  TempDataDir();
  ~TempDataDir();
  TempDataDir(const TempDataDir&) = delete;
  TempDataDir& operator=(const TempDataDir&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Each line of `file` parsed as JSON (a line that does not parse fails the test).
std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file);

}  // namespace knk_test
