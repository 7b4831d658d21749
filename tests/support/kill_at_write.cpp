/*
 * Forks, lets the child run play with SQLite's write calls swapped for counting ones, and learns
 * over a pipe how it ended. The child sends K from inside the chosen write and then waits there,
 * or sends D or F once play has returned. The parent reads that one byte, kills the child on K and
 * reaps it in every case. The hooks are installed after the fork, so the parent's own SQLite is
 * untouched.
 */
#include "tests/support/kill_at_write.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace knk_test {

namespace {

// In the forked child: SQLite's file writes go through these, which, once
// armed, count each write and stop before the one the parent asked for.
int gKillAtWrite = 0;
int gWrites = 0;
bool gArmed = false;
int gReportFd = -1;
sqlite3_syscall_ptr gRealPwrite = nullptr;
sqlite3_syscall_ptr gRealPwrite64 = nullptr;
sqlite3_syscall_ptr gRealWrite = nullptr;

void BeforeWrite() {
  // Unarmed writes are not counted. With gKillAtWrite at 3, armed writes 1 and 2 go through and
  // the third stops here, before any of its bytes reach the file.
  if (!gArmed || ++gWrites != gKillAtWrite) return;
  const char stop = 'K';
  if (write(gReportFd, &stop, 1) != 1) _exit(5);
  for (;;) pause();  // the parent kills us here
}

ssize_t CountedPwrite(int fd, const void* data, size_t size, off_t at) {
  BeforeWrite();
  return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off_t)>(gRealPwrite)(fd, data, size, at);
}
ssize_t CountedPwrite64(int fd, const void* data, size_t size, off64_t at) {
  BeforeWrite();
  return reinterpret_cast<ssize_t (*)(int, const void*, size_t, off64_t)>(gRealPwrite64)(fd, data, size, at);
}
ssize_t CountedWrite(int fd, const void* data, size_t size) {
  BeforeWrite();
  return reinterpret_cast<ssize_t (*)(int, const void*, size_t)>(gRealWrite)(fd, data, size);
}

void CountSqliteWrites() {
  sqlite3_vfs* unix = sqlite3_vfs_find("unix");
  // The system call getters and setters exist only from version 3 of the VFS structure.
  if (unix == nullptr || unix->iVersion < 3) _exit(6);
  gRealPwrite = unix->xGetSystemCall(unix, "pwrite");
  gRealPwrite64 = unix->xGetSystemCall(unix, "pwrite64");
  gRealWrite = unix->xGetSystemCall(unix, "write");
  if (gRealPwrite) unix->xSetSystemCall(unix, "pwrite", reinterpret_cast<sqlite3_syscall_ptr>(&CountedPwrite));
  if (gRealPwrite64) unix->xSetSystemCall(unix, "pwrite64", reinterpret_cast<sqlite3_syscall_ptr>(&CountedPwrite64));
  if (gRealWrite) unix->xSetSystemCall(unix, "write", reinterpret_cast<sqlite3_syscall_ptr>(&CountedWrite));
}

}  // namespace

void ArmWriteCount(bool armed) { gArmed = armed; }

char PlayUntilKilledAtWrite(int killAt, const std::function<bool()>& play) {
  int fds[2];
  if (pipe(fds) != 0) return 0;
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    close(fds[0]);
    gReportFd = fds[1];
    gKillAtWrite = killAt;
    CountSqliteWrites();
    const char done = play() ? 'D' : 'F';
    gArmed = false;
    if (write(fds[1], &done, 1) != 1) _exit(9);
    _exit(0);
  }
  // The parent must drop its write end, or read would never see end of file when the child dies
  // without reporting.
  close(fds[1]);
  char report = 0;
  ssize_t got;
  do got = read(fds[0], &report, 1);
  while (got < 0 && errno == EINTR);
  close(fds[0]);
  if (report == 'K') kill(pid, SIGKILL);
  int status = 0;
  waitpid(pid, &status, 0);
  return got == 1 ? report : 0;
}

}  // namespace knk_test
