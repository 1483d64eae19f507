// The downloaded update file, held open from its authenticity check to its start, so that the
// file that was checked is the file that is started and nobody but its owner can change it in
// between.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include "update_engine/model/wu_types.h"

namespace wu::platform {

// The file at a name cannot serve as the update file; what() says why, in short English.
class UpdateFileRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class UpdateFile {
 public:
  virtual ~UpdateFile() = default;
  // Size when the file was opened.
  virtual std::uint64_t Size() const = 0;
  // Reads up to Size bytes at Offset; fewer only at the end, 0 past it. Throws std::system_error.
  virtual std::size_t ReadAt(std::uint64_t Offset, void* Into, std::size_t Size) const = 0;
  // Lets the owner, and only the owner, run the file. Throws std::system_error.
  virtual void MakeExecutable() = 0;
  // True while FileName still names this very file (same device and inode).
  virtual bool IsNamedBy(const Text& FileName) const = 0;
};

// Opens FileName for reading without following a link at that name. Throws UpdateFileRefused
// unless it is a regular file owned by the current user that neither its group nor others may
// write.
std::unique_ptr<UpdateFile> OpenUpdateFile(const Text& FileName);

}  // namespace wu::platform
