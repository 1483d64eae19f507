// The transfer's output file: created exclusively after removing what held the name, written
// through a large buffer.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "update_engine/platform/file_system.h"
#include "update_engine/text/utf.h"

namespace wu::platform {
namespace {

// Data is written through a 1 MiB buffer.
constexpr std::size_t kFileBufferSize = 1024 * 1024;

[[noreturn]] void ThrowErrno(int error, const char* what) {
  throw std::system_error(error, std::generic_category(), what);
}

class LinuxOutputFile : public OutputFile {
 public:
  explicit LinuxOutputFile(int fd) : fd_(fd), buffer_(std::make_unique<char[]>(kFileBufferSize)) {}
  // A destructor must not throw, so write errors are dropped here; only Close reports them.
  ~LinuxOutputFile() override {
    if (fd_ < 0) return;
    try {
      Flush();
    } catch (const std::system_error&) {
      // Closing quietly: the bytes that could be written stay.
    }
    ::close(fd_);
  }
  LinuxOutputFile(const LinuxOutputFile&) = delete;
  LinuxOutputFile& operator=(const LinuxOutputFile&) = delete;

  // With 900 KiB buffered, 200 KiB first flushes the 900, then is buffered; a piece of 1 MiB or
  // more is written directly after the flush, keeping the earlier bytes first.
  void Write(const void* Data, std::size_t Size) override {
    if (fd_ < 0) ThrowErrno(EBADF, "write to a closed file");
    if (Size > kFileBufferSize - used_) Flush();
    if (Size >= kFileBufferSize) return WriteAll(static_cast<const char*>(Data), Size);
    std::memcpy(buffer_.get() + used_, Data, Size);
    used_ += Size;
  }

  // fd_ is cleared before close on both paths, so the descriptor is never closed twice; a flush
  // error closes it and then rethrows.
  void Close() override {
    if (fd_ < 0) return;
    const int fd = fd_;
    try {
      Flush();
    } catch (...) {
      fd_ = -1;
      ::close(fd);
      throw;
    }
    fd_ = -1;
    if (::close(fd) != 0 && errno != EINTR) ThrowErrno(errno, "close");
  }

 private:
  void Flush() {
    // The count is reset before writing, so after a failed write those buffered bytes are not
    // tried again.
    const std::size_t used = used_;
    used_ = 0;
    WriteAll(buffer_.get(), used);
  }

  // Loops because write may take only part of the data, and retries when interrupted.
  void WriteAll(const char* data, std::size_t size) {
    while (size > 0) {
      const ssize_t written = ::write(fd_, data, size);
      if (written < 0) {
        if (errno == EINTR) continue;
        ThrowErrno(errno, "write");
      }
      data += written;
      size -= static_cast<std::size_t>(written);
    }
  }

  int fd_;
  std::unique_ptr<char[]> buffer_;
  std::size_t used_ = 0;
};

}  // namespace

std::unique_ptr<OutputFile> CreateOutputFile(const Text& FileName) {
  // An embedded NUL would cut the converted path short and name another file.
  if (FileName.find(u'\0') != Text::npos) ThrowErrno(EINVAL, "file name");
  const std::string path = ToUtf8(FileName);
  struct stat info {};
  if (::lstat(path.c_str(), &info) == 0) {
    if (S_ISDIR(info.st_mode)) ThrowErrno(EISDIR, "replace");
    // Any entry other than a folder is removed, a link itself rather than its target; ENOENT is
    // accepted when the entry went away first.
    if (::unlink(path.c_str()) != 0 && errno != ENOENT) ThrowErrno(errno, "unlink");
  }
  // If anything appears at the name after the unlink, O_EXCL and O_NOFOLLOW make the open fail
  // instead of writing through it; only the owner may read the file.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) ThrowErrno(errno, "open");
  return std::make_unique<LinuxOutputFile>(fd);
}

}  // namespace wu::platform
