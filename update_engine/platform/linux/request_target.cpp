/*
 * Turns the path text of an address into a request target. MakeRequestTarget drops the fragment
 * and splits the query off at the first "?". It passes each part to AppendEncoded, which keeps the
 * characters IsPathChar accepts and existing %XX escapes, and writes every other byte as "%" and
 * two lowercase hex digits.
 */
#include "update_engine/platform/linux/request_target.h"

#include <cctype>

namespace wu::platform {
namespace {

bool IsHexDigit(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Characters that stand for themselves in a path segment: unreserved, sub-delims, ":" and "@".
bool IsPathChar(char c) {
  if (std::isalnum(static_cast<unsigned char>(c)) != 0) return true;
  switch (c) {
    case '-':
    case '.':
    case '_':
    case '~':
    case '!':
    case '$':
    case '&':
    case '\'':
    case '(':
    case ')':
    case '*':
    case '+':
    case ',':
    case ';':
    case '=':
    case ':':
    case '@':
    case '/':
      return true;
    default:
      return false;
  }
}

// Appends Text, percent-encoding what may not stand in the part; "?" is allowed in a query.
void AppendEncoded(std::string& out, std::string_view text, bool query) {
  static constexpr char kHex[] = "0123456789abcdef";
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    const bool escape = c == '%' && i + 2 < text.size() && IsHexDigit(text[i + 1]) && IsHexDigit(text[i + 2]);
    if (IsPathChar(c) || escape || (query && c == '?')) {
      out.push_back(c);
    } else {
      // This works byte by byte, so a UTF-8 character of two bytes becomes two escapes; a space,
      // 0x20, indexes kHex with 2 and 0 and gives "%20".
      const auto byte = static_cast<unsigned char>(c);
      out.push_back('%');
      out.push_back(kHex[byte >> 4]);
      out.push_back(kHex[byte & 0x0F]);
    }
  }
}

}  // namespace

RequestTarget MakeRequestTarget(std::string_view path) {
  // The fragment is cut first, so a "?" after "#" never starts a query.
  path = path.substr(0, path.find('#'));
  RequestTarget target;
  const std::size_t question = path.find('?');
  if (question != std::string_view::npos) {
    target.query.emplace();
    AppendEncoded(*target.query, path.substr(question + 1), true);
    path = path.substr(0, question);
  }
  // The "/" is added before encoding, so "a?x" gives path "/a" and query "x", and an empty text
  // gives "/".
  if (path.empty() || path.front() != '/') target.path.push_back('/');
  AppendEncoded(target.path, path, false);
  return target;
}

}  // namespace wu::platform
