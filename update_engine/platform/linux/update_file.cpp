/*
 * Opens the update file once and keeps the descriptor with a stat snapshot taken from it, so every
 * later step works on that same opened file. OpenUpdateFile checks the kind, owner and write bits
 * through fstat on the descriptor, not through the name. Only then does it wrap both in
 * LinuxUpdateFile. Reads go through pread at explicit offsets, the mode change goes through
 * fchmod, and IsNamedBy compares the name's current device and inode with the snapshot.
 */
#include "update_engine/platform/update_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <system_error>
#include <utility>

#include "update_engine/platform/linux/descriptor.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

// This reads errno, so it must be built right after the failing call, before anything else can
// change errno.
std::system_error LastError(const char* what) {
  return std::system_error(errno, std::generic_category(), what);
}

std::string OpenFailure(int error) {
  // O_NOFOLLOW makes open fail with ELOOP when the name is a symbolic link, which is why this case
  // gets its own message.
  if (error == ELOOP) return "the update file's name is a symbolic link";
  return std::string("cannot open the update file: ") + std::strerror(error);
}

class LinuxUpdateFile final : public UpdateFile {
 public:
  LinuxUpdateFile(Descriptor fd, const struct stat& info) : fd_(std::move(fd)), info_(info) {}

  // This comes from the snapshot, so growth of the file after opening is not reflected here.
  std::uint64_t Size() const override { return static_cast<std::uint64_t>(info_.st_size); }

  std::size_t ReadAt(std::uint64_t Offset, void* Into, std::size_t Size) const override {
    auto* into = static_cast<unsigned char*>(Into);
    std::size_t done = 0;
    while (done < Size) {
      // pread leaves the descriptor's offset alone, so reads need no order and the method can stay
      // const; short reads are continued until Size bytes or end of file.
      const ssize_t got = ::pread(fd_.get(), into + done, Size - done, static_cast<off_t>(Offset + done));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) throw LastError("cannot read the update file");
      if (got == 0) break;
      done += static_cast<std::size_t>(got);
    }
    return done;
  }

  void MakeExecutable() override {
    // This goes through the descriptor, so it changes the file that was checked even if the name
    // now points elsewhere; mode 0700 also clears any group or other bits.
    if (::fchmod(fd_.get(), S_IRWXU) != 0) throw LastError("cannot make the update file executable");
  }

  bool IsNamedBy(const Text& FileName) const override {
    struct stat now {};
    // lstat does not follow a link, so a symbolic link put at the name has its own inode and gives
    // false, as does a missing name.
    if (::lstat(ToUtf8(FileName).c_str(), &now) != 0) return false;
    return now.st_dev == info_.st_dev && now.st_ino == info_.st_ino;
  }

 private:
  Descriptor fd_;
  struct stat info_;
};

}  // namespace

std::unique_ptr<UpdateFile> OpenUpdateFile(const Text& FileName) {
  // Non-blocking, so that a FIFO planted at the name cannot hold the open; the flag does not
  // matter for the regular file that is accepted.
  Descriptor fd(::open(ToUtf8(FileName).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.valid()) throw UpdateFileRefused(OpenFailure(errno));
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) throw UpdateFileRefused(OpenFailure(errno));
  if (!S_ISREG(info.st_mode)) throw UpdateFileRefused("the update file is not a regular file");
  if (info.st_uid != ::geteuid()) throw UpdateFileRefused("the update file belongs to another user");
  if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    throw UpdateFileRefused("the update file may be changed by other users");
  }
  return std::make_unique<LinuxUpdateFile>(std::move(fd), info);
}

}  // namespace wu::platform
