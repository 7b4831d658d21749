// One copy of the game per data folder: the game holds an exclusive lock on
// "knickknack.lock" in its data folder for the whole run. A second copy on
// the same folder finds it taken and steps aside instead of writing over the
// first one's progress. Tools that only read (prefs list, prefs get) do not
// take it.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace app {

inline constexpr const char* kLockFile = "knickknack.lock";

class DataFolderLock {
 public:
  enum class Outcome { Taken, HeldByAnother, Failed };

  // Creates the folder if needed and takes the lock without waiting. On
  // HeldByAnother or Failed, `error` says why in one line.
  static Outcome Take(const std::filesystem::path& dataDir, std::unique_ptr<DataFolderLock>& lock,
                      std::string& error);
  ~DataFolderLock();

  DataFolderLock(const DataFolderLock&) = delete;
  DataFolderLock& operator=(const DataFolderLock&) = delete;

 private:
  explicit DataFolderLock(int fd) : fd_(fd) {}
  int fd_;
};

}  // namespace app
