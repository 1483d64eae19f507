/*
 * Runs a program through posix_spawn with stdin from /dev/null, stdout to a pipe and stderr to a
 * pipe or a pseudo-terminal. It then reads both outputs to their end and reaps the child. Fd owns
 * each descriptor, so error paths close them. The parent closes its write ends before draining;
 * otherwise the reads never see end of file.
 */
#include "tests/tools/spawned_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <system_error>

extern char** environ;

namespace wu::testing {
namespace {

// A file descriptor closed with its owner.
class Fd {
 public:
  explicit Fd(int fd = -1) : fd_(fd) {}
  ~Fd() { Reset(); }
  Fd(Fd&& other) noexcept : fd_(other.Release()) {}
  Fd& operator=(Fd&& other) noexcept {
    // Closes any descriptor already held before taking the other's.
    Reset(other.Release());
    return *this;
  }
  int get() const { return fd_; }
  int Release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  void Reset(int fd = -1) {
    if (fd_ >= 0) ::close(fd_);
    fd_ = fd;
  }

 private:
  int fd_;
};

void Check(bool ok, const char* what) {
  if (!ok) throw std::system_error(errno, std::generic_category(), what);
}

// A pipe: [0] read end, [1] write end.
std::pair<Fd, Fd> MakePipe() {
  int fds[2];
  // O_CLOEXEC keeps these descriptors out of the child; only the dup2 copies on 1 and 2 survive
  // the exec.
  Check(::pipe2(fds, O_CLOEXEC) == 0, "pipe2");
  return {Fd(fds[0]), Fd(fds[1])};
}

// A pseudo-terminal: the master and its slave.
std::pair<Fd, Fd> MakeTerminal() {
  // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
  Fd master(::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  Check(master.get() >= 0 && ::grantpt(master.get()) == 0 && ::unlockpt(master.get()) == 0, "posix_openpt");
  Fd slave(::open(::ptsname(master.get()), O_RDWR | O_NOCTTY | O_CLOEXEC));
  Check(slave.get() >= 0, "open pty");
  return {std::move(master), std::move(slave)};
}

// Reads both outputs until each has ended (end of file, or EIO on a terminal whose other side
// is closed).
void Drain(Fd& out_fd, std::string& out, Fd& err_fd, std::string& err) {
  while (out_fd.get() >= 0 || err_fd.get() >= 0) {
    pollfd fds[2] = {{out_fd.get(), POLLIN, 0}, {err_fd.get(), POLLIN, 0}};
    if (::poll(fds, 2, -1) < 0) {
      if (errno == EINTR) continue;
      Check(false, "poll");
    }
    std::pair<Fd*, std::string*> sides[2] = {{&out_fd, &out}, {&err_fd, &err}};
    for (int i = 0; i < 2; ++i) {
      // A poll entry with a negative descriptor is ignored, so a side that has ended is skipped
      // here.
      if (sides[i].first->get() < 0 || fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(sides[i].first->get(), buffer, sizeof buffer);
      if (n > 0) {
        sides[i].second->append(buffer, static_cast<std::size_t>(n));
      } else if (n == 0 || errno != EINTR) {
        sides[i].first->Reset();
      }
    }
  }
}

}  // namespace

ProcessResult RunProcess(const std::string& Program, const std::vector<std::string>& Args,
                         bool StderrOnTerminal) {
  auto [out_read, out_write] = MakePipe();
  auto [err_read, err_write] = StderrOnTerminal ? MakeTerminal() : MakePipe();

  posix_spawn_file_actions_t actions;
  ::posix_spawn_file_actions_init(&actions);
  ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  ::posix_spawn_file_actions_adddup2(&actions, out_write.get(), STDOUT_FILENO);
  ::posix_spawn_file_actions_adddup2(&actions, err_write.get(), STDERR_FILENO);

  // argv[0] is the program itself; argv_storage must outlive the spawn call, since argv points
  // into it.
  std::vector<std::string> argv_storage = {Program};
  argv_storage.insert(argv_storage.end(), Args.begin(), Args.end());
  std::vector<char*> argv;
  for (std::string& arg : argv_storage) argv.push_back(arg.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned = ::posix_spawn(&pid, Program.c_str(), &actions, nullptr, argv.data(), environ);
  ::posix_spawn_file_actions_destroy(&actions);
  // posix_spawn returns its error code instead of setting errno, so that code is what is reported.
  if (spawned != 0) throw std::system_error(spawned, std::generic_category(), "posix_spawn " + Program);
  // Drops the parent's write ends; otherwise Drain would wait forever.
  out_write.Reset();
  err_write.Reset();

  ProcessResult result;
  Drain(out_read, result.out, err_read, result.err);
  int status = 0;
  // Retries waitpid when a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // exit_status is set only for a normal exit; after death by a signal it keeps ProcessResult's
  // default.
  if (WIFEXITED(status)) result.exit_status = WEXITSTATUS(status);
  return result;
}

}  // namespace wu::testing
