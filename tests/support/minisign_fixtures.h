// The signed test files under tests/fixtures/minisign and helpers to take their texts apart.
#pragma once

#include <string>
#include <vector>

#include "update_engine/model/wu_types.h"

namespace wu::testing {

// Lines of a text, without their LF endings.
std::vector<std::string> Lines(const std::string& text);
// Lines joined again, each followed by ending.
std::string Joined(const std::vector<std::string>& lines, const std::string& ending = "\n");
std::string Base64(const std::string& bytes);
std::string Unbase64(const std::string& text);

// The key line of tests/fixtures/minisign/NAME.pub ("publisher" signed the fixtures, "other" not).
Text FixtureKey(const std::string& name);

}  // namespace wu::testing
