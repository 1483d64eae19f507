// The path and query that a request asks for, made from the path text of an address.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wu::platform {

struct RequestTarget {
  std::string path;                  // begins with "/"
  std::optional<std::string> query;  // the text after the first "?", when there is one
};

// From the path text of an address (UTF-8): a fragment ("#" onwards) is dropped, the query is
// split off at the first "?", a missing leading "/" is added, and every byte that may not stand
// in that part of a URL (controls, space, non-ASCII, "%" not starting an escape, ...) is
// percent-encoded. Escapes already present are kept as they are.
RequestTarget MakeRequestTarget(std::string_view path);

}  // namespace wu::platform
