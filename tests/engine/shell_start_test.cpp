/*
 * Exercises ShellExecute with real child processes. A recording script started through it writes
 * its arguments, its process and session ids and its open descriptors to files beside itself,
 * which the tests then read. Parameters are split into words without shell expansion, and failures
 * are reported as results of 32 or less. Files that are not programs go to whatever xdg-open PATH
 * finds, with the parameters dropped and the working folder applied. ScopedEnv and FakeOpener let
 * a test point PATH at a folder holding a scripted opener.
 */
#include "update_engine/platform/shell_start.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/fixtures.h"
#include "tests/support/scoped_temp_dir.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

namespace fs = std::filesystem;
using testing::FixturePath;
using testing::ReadFileBytes;
using testing::RecordedArguments;
using testing::ScopedTempDir;
using testing::SplitAtNul;
using testing::WriteFileBytes;

Text Name(const fs::path& path) { return FromUtf8(path.string()); }

// Uses the open verb; an empty directory is passed when none is given.
std::intptr_t Open(const fs::path& file, const Text& parameters, const Text& directory = u"") {
  return ShellExecute(0, u"open", Name(file), parameters, directory, SW_SHOWNORMAL);
}

// The recording test update, copied where a test can start it.
fs::path RecordingScript(const ScopedTempDir& dir, mode_t mode = 0700) {
  // Copied fresh into the test's folder; the default mode 0700 makes it owner-only and executable.
  const fs::path script = dir.path() / "update.sh";
  fs::copy_file(FixturePath("minisign/update.sh"), script);
  ::chmod(script.c_str(), mode);
  return script;
}

// Sets an environment variable for one test.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    // Keeps the previous value, if any, so the destructor restores it, or unsets the variable when
    // there was none.
    if (const char* old = ::getenv(name)) old_ = old;
    ::setenv(name, value.c_str(), 1);
  }
  ~ScopedEnv() {
    if (old_) {
      ::setenv(name_, old_->c_str(), 1);
    } else {
      ::unsetenv(name_);
    }
  }

 private:
  // Points at the caller's string, which must outlive this object; every caller here passes a
  // literal.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(ShellStart, ParametersReachTheProgramLiterallyInASessionOfItsOwn) {
  ScopedTempDir dir;
  const fs::path script = RecordingScript(dir);
  const std::string pwned = (dir.path() / "pwned").string();
  // A descriptor left open without close-on-exec must not reach the program.
  const fs::path marker = dir.path() / "marker";
  // Opened without O_CLOEXEC, so only ShellExecute itself can keep it from the child. The .fds
  // record must not name the marker.
  const int leaked = ::open(marker.c_str(), O_CREAT | O_WRONLY, 0600);
  ASSERT_GE(leaked, 0);

  // Mixes single and double quotes, escaped quotes, command substitution, a variable, an empty
  // word and operators. The expected words below show each one kept literally.
  const std::string parameters =
      "/S 'two words' \"say \\\"hi\\\"\" ; $(touch " + pwned + ") `touch " + pwned + "` $HOME '' \"a;b|c&d\"";
  // A result above 32 means the start succeeded.
  EXPECT_GT(Open(script, FromUtf8(parameters)), 32);
  ::close(leaked);

  EXPECT_EQ(RecordedArguments(script),
            (std::vector<std::string>{"/S", "two words", "say \"hi\"", ";", "$(touch", pwned + ")", "`touch",
                                      pwned + "`", "$HOME", "", "a;b|c&d"}));
  EXPECT_FALSE(fs::exists(pwned));

  long pid = 0, sid = 0;
  // The script records its pid and session id.
  ASSERT_EQ(std::sscanf(ReadFileBytes(script.string() + ".ids").c_str(), "%ld %ld", &pid, &sid), 2);
  // A process whose session id equals its pid leads its own session.
  EXPECT_EQ(sid, pid) << "the update leads a session of its own";
  // Differing from this test's session shows the child was detached from it.
  EXPECT_NE(sid, static_cast<long>(::getsid(0)));
  EXPECT_EQ(ReadFileBytes(script.string() + ".fds").find(marker.string()), std::string::npos);
}

TEST(ShellStart, FailuresAreResultsOfThirtyTwoOrLess) {
  ScopedTempDir dir;
  const fs::path script = RecordingScript(dir);
  const fs::path not_executable = dir.path() / "plain.sh";
  fs::copy_file(script, not_executable);
  ::chmod(not_executable.c_str(), 0600);
  const fs::path no_interpreter = dir.path() / "orphan.sh";
  WriteFileBytes(no_interpreter, "#!/nonexistent/interpreter\n");
  ::chmod(no_interpreter.c_str(), 0700);

  // Quoting errors fail before anything starts, and the rest fail on the file or the verb. The
  // recording script must not run in any case.
  const struct {
    const char* name;
    Text verb;
    fs::path file;
    Text parameters;
  } cases[] = {
      {"unbalanced single quote", u"open", script, u"a 'b"},
      {"unbalanced double quote", u"open", script, u"\"$(touch x)"},
      {"trailing backslash", u"open", script, u"a\\"},
      {"missing file", u"open", dir.path() / "missing.sh", u""},
      {"no file", u"open", fs::path(), u""},
      {"not executable", u"open", not_executable, u""},
      {"missing interpreter", u"open", no_interpreter, u""},
      {"other verb", u"print", script, u""},
  };
  for (const auto& c : cases) {
    const std::intptr_t result = ShellExecute(0, c.verb, Name(c.file), c.parameters, u"", SW_SHOWNORMAL);
    // Cast to unsigned so that a negative result reads as huge and fails, instead of passing as 32
    // or less.
    EXPECT_LE(static_cast<std::uintptr_t>(result), 32u) << c.name;
  }
  // Nothing was started, so nothing can have run.
  EXPECT_FALSE(fs::exists(script.string() + ".args"));
}

// An ELF binary is started directly, and /bin/true ignores the parameters it is given.
TEST(ShellStart, StartsAnElfProgram) { EXPECT_GT(Open("/bin/true", u"--ignored 'words'"), 32); }

// A stand-in for the desktop's opener that records how it was called and ends with ExitCode.
fs::path FakeOpener(const ScopedTempDir& dir, int exit_code) {
  // The opener sits in a bin folder of its own so PATH can name just it.
  const fs::path bin = dir.path() / "bin";
  fs::create_directory(bin);
  const std::string out = (dir.path() / "opener").string();
  // Each argument is written NUL-terminated, so arguments holding spaces or newlines stay separate
  // when read back.
  WriteFileBytes(bin / "xdg-open", "#!/bin/sh\npwd > '" + out + ".cwd'\nprintf '%s\\0' \"$@\" > '" + out +
                                       ".args'\nexit " + std::to_string(exit_code) + "\n");
  ::chmod((bin / "xdg-open").c_str(), 0700);
  return bin;
}

TEST(ShellStart, OtherFilesGoToTheDesktopsOpenerWithoutParameters) {
  ScopedTempDir dir;
  // The fake opener comes first on PATH, so it is found before any real xdg-open in /usr/bin or
  // /bin.
  const ScopedEnv path("PATH", FakeOpener(dir, 0).string() + ":/usr/bin:/bin");
  const fs::path document = dir.path() / "notes.txt";
  WriteFileBytes(document, "release notes\n");
  fs::create_directory(dir.path() / "work");

  // Parameters are given but must be dropped: the opener gets only the document path and runs in
  // the given working folder.
  EXPECT_GT(Open(document, u"--flag 'x y' $(touch pwned)", Name(dir.path() / "work")), 32);
  EXPECT_EQ(SplitAtNul(ReadFileBytes(dir.path() / "opener.args")),
            std::vector<std::string>{document.string()});
  EXPECT_EQ(ReadFileBytes(dir.path() / "opener.cwd"), (dir.path() / "work").string() + "\n");
}

TEST(ShellStart, AnOpenerThatFailsOrIsMissingFailsTheStart) {
  ScopedTempDir dir;
  const fs::path document = dir.path() / "notes.txt";
  WriteFileBytes(document, "release notes\n");
  {
    // This opener does run, as its .args file shows, but its exit code 3 still fails the start.
    const ScopedEnv path("PATH", FakeOpener(dir, 3).string());
    EXPECT_LE(Open(document, u""), 32);
    EXPECT_TRUE(fs::exists(dir.path() / "opener.args"));
  }
  fs::create_directory(dir.path() / "empty");
  // With only an empty folder on PATH there is no xdg-open to find.
  const ScopedEnv path("PATH", (dir.path() / "empty").string());
  EXPECT_LE(Open(document, u""), 32);
}

}  // namespace
}  // namespace wu::platform
