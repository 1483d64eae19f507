/*
 * Joins the downloaded update file to the minisign check. Trusted key texts and the fetched
 * signature text are parsed, the file is opened with platform::OpenUpdateFile, and its content
 * reaches VerifySignature through an adapter. The first failing step returns a refused verdict
 * with a null file. On success the open file is returned with its verdict, so a caller can keep
 * using the very file that was checked.
 */
#include "update_engine/authenticity/update_file_check.h"

#include <utility>

#include "update_engine/text/utf.h"

namespace wu::authenticity {
namespace {

// Holds only a reference, so the UpdateFile must outlive the adapter; here checked.file owns it
// throughout.
class UpdateFileContent final : public SignedContent {
 public:
  explicit UpdateFileContent(const platform::UpdateFile& file) : file_(file) {}
  std::uint64_t Size() const override { return file_.Size(); }
  std::size_t ReadAt(std::uint64_t offset, std::span<unsigned char> into) const override {
    return file_.ReadAt(offset, into.data(), into.size());
  }

 private:
  const platform::UpdateFile& file_;
};

Parsed<std::vector<PublicKey>> ParseTrustedKeys(const std::vector<Text>& trusted_keys) {
  std::vector<PublicKey> keys;
  for (const Text& text : trusted_keys) {
    Parsed<PublicKey> key = ParsePublicKey(ToUtf8(text));
    // One malformed key refuses the whole list, e.g. "malformed trusted key: not an Ed25519 key".
    if (const auto* reason = std::get_if<std::string>(&key)) return "malformed trusted key: " + *reason;
    keys.push_back(std::get<PublicKey>(key));
  }
  return keys;
}

CheckedUpdateFile Refused(std::string reason) { return {nullptr, Verdict::Fail(std::move(reason))}; }

}  // namespace

// For example "setup.exe" becomes "setup.exe.minisig".
Text SignatureURL(const Text& update_url) { return update_url + u".minisig"; }

CheckedUpdateFile CheckUpdateFile(const Text& file_name, const std::optional<std::string>& signature_file,
                                  const std::vector<Text>& trusted_keys) {
  // Keys are checked before the signature text, so with no key the reason is "no trusted key" even
  // when nothing was fetched.
  if (trusted_keys.empty()) return Refused("no trusted key");
  Parsed<std::vector<PublicKey>> keys = ParseTrustedKeys(trusted_keys);
  if (const auto* reason = std::get_if<std::string>(&keys)) return Refused(*reason);
  if (!signature_file) return Refused("no signature file could be fetched");
  Parsed<SignatureFile> signature = ParseSignatureFile(*signature_file);
  if (const auto* reason = std::get_if<std::string>(&signature)) {
    return Refused("malformed signature file: " + *reason);
  }
  CheckedUpdateFile checked;
  try {
    checked.file = platform::OpenUpdateFile(file_name);
  } catch (const platform::UpdateFileRefused& refused) {
    return Refused(refused.what());
  }
  checked.verdict = VerifySignature(std::get<SignatureFile>(signature),
                                    std::get<std::vector<PublicKey>>(keys), UpdateFileContent(*checked.file));
  return checked;
}

Verdict VerifyFileSignature(const Text& file_name, const std::optional<std::string>& signature_file,
                            const std::vector<Text>& trusted_keys) {
  // The opened file is released when the returned CheckedUpdateFile is destroyed.
  return CheckUpdateFile(file_name, signature_file, trusted_keys).verdict;
}

}  // namespace wu::authenticity
