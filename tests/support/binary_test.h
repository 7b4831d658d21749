// Tests that run the knickknack executable as a player or designer would:
// each test gets a fresh temporary folder, and a command's exit status,
// standard output and standard error are captured.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace knk_test {

struct Outcome {
  int status;  // the exit status; -1 when the command did not exit normally
  std::string out, err;
};

// The whole file as text; empty when it cannot be read.
std::string Slurp(const std::filesystem::path& file);

class BinaryTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Runs a shell command with its outputs captured in the test's folder.
  Outcome Shell(const std::string& command);
  // Runs the game's executable with `args`.
  Outcome Exec(const std::string& args);

  std::filesystem::path dir_;  // the test's own folder
};

}  // namespace knk_test
