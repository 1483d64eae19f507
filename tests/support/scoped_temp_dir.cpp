/*
 * Creates a fresh directory under the system temporary path and removes it with its contents when
 * the object goes away.
 */
#include "tests/support/scoped_temp_dir.h"

#include <stdlib.h>

#include <stdexcept>
#include <system_error>

#include "update_engine/text/utf.h"

namespace wu::testing {

ScopedTempDir::ScopedTempDir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "wu-test-XXXXXX").string();
  // mkdtemp replaces the six X characters in place, so the path is taken from the buffer only
  // after it succeeds.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // Errors are ignored so that the destructor never throws during cleanup.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

// The trailing "/" lets callers append a file name directly, as CheckRig::File does.
std::u16string ScopedTempDir::folder() const { return FromUtf8(path_.string() + "/"); }

}  // namespace wu::testing
