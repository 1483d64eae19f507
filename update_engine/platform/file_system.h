// File system facilities that the check needs: existence tests, the user's temporary folder,
// the update file's creation, and its sealing before it is verified and started.
#pragma once

#include <cstdint>
#include <memory>

#include "update_engine/model/wu_types.h"

namespace wu::platform {

bool DirectoryExists(const Text& Path);
// True for an existing entry that is not a folder.
bool FileExists(const Text& Path);
// The platform's path delimiter ("/").
char16_t PathDelimiter();

// The user's temporary folder, ending with a delimiter, in the shape of the platform call:
// with a buffer too small (or none) it returns the number of characters needed including the
// terminating NUL; otherwise it fills Buffer and returns the length without the NUL; 0 on failure.
std::uint32_t GetTempPath(std::uint32_t BufferLength, char16_t* Buffer);

// Output file of the transfer, written through a buffer. Create never follows a link at the
// name and never writes into an existing file: an existing entry of that name is removed first,
// then the file is created exclusively, readable and writable by the owner only.
// Every failing step throws std::system_error.
class OutputFile {
 public:
  virtual ~OutputFile() = default;
  virtual void Write(const void* Data, std::size_t Size) = 0;
  // Flushes and closes; throws when that fails. The destructor closes quietly.
  virtual void Close() = 0;
};
std::unique_ptr<OutputFile> CreateOutputFile(const Text& FileName);

}  // namespace wu::platform
