#include "update_engine/platform/shell_start.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <variant>
#include <vector>

#include "update_engine/platform/linux/descriptor.h"
#include "update_engine/platform/shell_words.h"
#include "update_engine/text/utf.h"

extern char** environ;

namespace wu::platform {
namespace {

// The shell's own result values: anything above 32 is a success.
constexpr std::intptr_t kStarted = 42;
constexpr std::intptr_t kOutOfResources = 0;
constexpr std::intptr_t kFileNotFound = 2;
constexpr std::intptr_t kPathNotFound = 3;
constexpr std::intptr_t kAccessDenied = 5;
constexpr std::intptr_t kOutOfMemory = 8;
constexpr std::intptr_t kBadFormat = 11;
constexpr std::intptr_t kNoAssociation = 31;

// How long the desktop's opener may take to hand the file over. Some openers run the viewer in
// the foreground; one still running after this counts as started.
constexpr std::chrono::seconds kOpenerHandOver{5};

std::intptr_t ResultOf(int error) {
  switch (error) {
    case ENOENT:
      return kFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return kPathNotFound;
    case EACCES:
    case EPERM:
    case ETXTBSY:
      return kAccessDenied;
    case ENOMEM:
      return kOutOfMemory;
    case ENOEXEC:
    case E2BIG:
      return kBadFormat;
    default:
      return kOutOfResources;
  }
}

enum class FileKind { kProgram, kDocument };

constexpr std::string_view kElfMagic = "\177ELF";

// A program is an ELF executable or a "#!" script; anything else is a document for the opener.
std::variant<FileKind, int> KindOf(const std::string& path) {
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) return errno;
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return errno;
  if (!S_ISREG(info.st_mode)) return FileKind::kDocument;
  std::array<char, 4> magic{};
  ssize_t got;
  do {
    got = ::read(fd.get(), magic.data(), magic.size());
  } while (got < 0 && errno == EINTR);
  if (got < 0) return errno;
  const std::string_view head(magic.data(), static_cast<std::size_t>(got));
  return head == kElfMagic || head.starts_with("#!") ? FileKind::kProgram : FileKind::kDocument;
}

// Collects the child's exit in the background, so that it leaves no zombie behind.
void ReapLater(pid_t pid) {
  try {
    std::thread([pid] {
      while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::system_error&) {
    // Without a thread the child stays a zombie until this process ends; harmless.
  }
}

// posix_spawn's attribute and file action objects, released on every path.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attr_);
    posix_spawn_file_actions_init(&actions_);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions_);
    posix_spawnattr_destroy(&attr_);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  // A session of its own, so that the child outlives the updater; default signal handling and
  // no inherited descriptor beyond standard input, output and error.
  int Prepare(const std::string& directory) {
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    if (int e = posix_spawnattr_setflags(&attr_,
                                         POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK))
      return e;
    if (int e = posix_spawnattr_setsigdefault(&attr_, &all)) return e;
    if (int e = posix_spawnattr_setsigmask(&attr_, &none)) return e;
    if (int e = posix_spawn_file_actions_addclosefrom_np(&actions_, STDERR_FILENO + 1)) return e;
    if (!directory.empty()) return posix_spawn_file_actions_addchdir_np(&actions_, directory.c_str());
    return 0;
  }

  const posix_spawnattr_t* attr() const { return &attr_; }
  const posix_spawn_file_actions_t* actions() const { return &actions_; }

 private:
  posix_spawnattr_t attr_;
  posix_spawn_file_actions_t actions_;
};

// Starts program with args; search looks the program up in PATH. 0 and the process id, or the error.
int Spawn(const std::string& program, const std::vector<std::string>& args, const std::string& directory,
          bool search, pid_t& pid) {
  SpawnSetup setup;
  if (int e = setup.Prepare(directory)) return e;
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  return search ? posix_spawnp(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ)
                : posix_spawn(&pid, program.c_str(), setup.actions(), setup.attr(), argv.data(), environ);
}

// The opener's exit status, or nothing while it still runs at the deadline.
std::optional<int> AwaitExit(pid_t pid, std::chrono::steady_clock::duration limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    const pid_t done = ::waitpid(pid, &status, WNOHANG);
    if (done == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (done < 0 && errno != EINTR) return -1;
    if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

std::intptr_t StartProgram(const std::string& path, const Text& parameters, const std::string& directory) {
  std::optional<std::vector<std::string>> words = SplitShellWords(ToUtf8(parameters));
  if (!words) return kBadFormat;
  words->insert(words->begin(), path);
  pid_t pid = 0;
  if (const int error = Spawn(path, *words, directory, false, pid)) return ResultOf(error);
  ReapLater(pid);
  return kStarted;
}

std::intptr_t OpenDocument(const std::string& path, const std::string& directory) {
  pid_t pid = 0;
  if (const int error = Spawn("xdg-open", {"xdg-open", path}, directory, true, pid)) {
    return error == ENOENT ? kNoAssociation : ResultOf(error);
  }
  const std::optional<int> status = AwaitExit(pid, kOpenerHandOver);
  if (!status) {
    ReapLater(pid);
    return kStarted;
  }
  return *status == 0 ? kStarted : kNoAssociation;
}

}  // namespace

std::intptr_t ShellExecute(std::uintptr_t /*OwnerWindow*/, const Text& Verb, const Text& File,
                           const Text& Parameters, const Text& Directory, int /*ShowCommand*/) {
  if (!Verb.empty() && Verb != u"open") return kNoAssociation;
  if (File.empty()) return kFileNotFound;
  // Absolute, so that a working directory does not move it and a leading "-" is no option.
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(ToUtf8(File), error);
  if (error) return ResultOf(error.value());
  const std::string path = absolute.string();
  const std::string directory = ToUtf8(Directory);

  const auto kind = KindOf(path);
  if (const int* failure = std::get_if<int>(&kind)) return ResultOf(*failure);
  return std::get<FileKind>(kind) == FileKind::kProgram ? StartProgram(path, Parameters, directory)
                                                        : OpenDocument(path, directory);
}

}  // namespace wu::platform
