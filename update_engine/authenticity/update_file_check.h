// The authenticity check of a downloaded update file: its minisign signature (the text of the
// .minisig file published beside it) against the publishers that the application trusts.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "update_engine/authenticity/minisign_verify.h"
#include "update_engine/model/wu_types.h"
#include "update_engine/platform/update_file.h"

namespace wu::authenticity {

// Largest signature file fetched; real ones are a few hundred bytes.
constexpr std::size_t kMaxSignatureFileSize = 64 * 1024;

// The signature file's address: the update file's address plus ".minisig".
Text SignatureURL(const Text& update_url);

struct CheckedUpdateFile {
  // The file as it was checked, open; null when it could not be opened safely.
  std::unique_ptr<platform::UpdateFile> file;
  Verdict verdict;
};

// Opens file_name with the update file's guard and verifies it. signature_file is the fetched
// .minisig text (nothing when it could not be fetched); trusted_keys are minisign public keys,
// the base64 line of a .pub file each. With no trusted key nothing passes.
CheckedUpdateFile CheckUpdateFile(const Text& file_name, const std::optional<std::string>& signature_file,
                                  const std::vector<Text>& trusted_keys);

// The verdict alone, for tools that report on a downloaded file without starting it.
Verdict VerifyFileSignature(const Text& file_name, const std::optional<std::string>& signature_file,
                            const std::vector<Text>& trusted_keys);

}  // namespace wu::authenticity
