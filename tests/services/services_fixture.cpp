/*
 * Builds a folder path from the running test's names and the process id, so that processes running
 * the same test do not share one, and reads back files of one JSON value per line.
 */
#include "tests/services/services_fixture.h"

#include <unistd.h>

#include <fstream>

#include <nlohmann/json.hpp>

namespace knk_test {

TempDataDir::TempDataDir() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  path_ = std::filesystem::path(::testing::TempDir()) /
          ("knk-" + std::string(info->test_suite_name()) + "-" + info->name() + "-" + std::to_string(getpid()));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDataDir::~TempDataDir() {
  // The error_code overload reports a failed removal here instead of throwing out of the
  // destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<nlohmann::json> ReadJsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> out;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // With exceptions off, a bad line gives a discarded value, which is still pushed to keep
    // indexes and lines in step.
    nlohmann::json j = nlohmann::json::parse(line, nullptr, false);
    EXPECT_FALSE(j.is_discarded()) << "not JSON: " << line;
    out.push_back(std::move(j));
  }
  return out;
}

}  // namespace knk_test
