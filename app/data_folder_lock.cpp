/*
 * Take opens a file in the data folder and puts an exclusive flock on it; the returned object owns
 * the descriptor, and closing it in the destructor releases the lock. The file stays on disk, so
 * its presence alone does not mean the folder is in use.
 */
#include "app/data_folder_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace app {

DataFolderLock::Outcome DataFolderLock::Take(const std::filesystem::path& dataDir,
                                             std::unique_ptr<DataFolderLock>& lock, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dataDir, ec);
  const std::filesystem::path file = dataDir / kLockFile;
  // O_CLOEXEC keeps a program started through exec from inheriting the descriptor and holding the
  // lock after the game ends.
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = "cannot open " + file.string() + " (" + std::strerror(errno) + ")";
    return Outcome::Failed;
  }
  int rc;
  do rc = ::flock(fd, LOCK_EX | LOCK_NB);
  while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    // Saved first because close may overwrite errno.
    const int why = errno;
    ::close(fd);
    if (why == EWOULDBLOCK) {
      error = "another copy of the game is already running on the data folder " + dataDir.string();
      return Outcome::HeldByAnother;
    }
    error = "cannot lock " + file.string() + " (" + std::strerror(why) + ")";
    return Outcome::Failed;
  }
  lock.reset(new DataFolderLock(fd));
  return Outcome::Taken;
}

DataFolderLock::~DataFolderLock() { ::close(fd_); }

}  // namespace app
