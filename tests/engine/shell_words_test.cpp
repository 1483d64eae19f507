#include "update_engine/platform/shell_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace wu::platform {
namespace {

using Words = std::vector<std::string>;

TEST(ShellWords, SplitsLikeAShellButExpandsNothing) {
  const struct {
    std::string text;
    Words words;
  } cases[] = {
      {"", {}},
      {" \t\n ", {}},
      {"/S", {"/S"}},
      {"  a   b\tc\nd  ", {"a", "b", "c", "d"}},
      // Operators, substitutions, expansions and comments are plain characters.
      {"a;b ; rm -rf ~", {"a;b", ";", "rm", "-rf", "~"}},
      {"$(touch pwned) `id` ${HOME} $HOME *", {"$(touch", "pwned)", "`id`", "${HOME}", "$HOME", "*"}},
      {"a|b && c > d < e 2>&1 #note", {"a|b", "&&", "c", ">", "d", "<", "e", "2>&1", "#note"}},
      // Single quotes keep everything, backslashes and newlines included.
      {"'a b' '$(x)' 'c\\' 'multi\nline'", {"a b", "$(x)", "c\\", "multi\nline"}},
      // Double quotes: a backslash escapes only \ " $ ` and newline.
      {R"("a b" "say \"hi\"" "\$x \`y\` \\ \n \q")", {"a b", "say \"hi\"", "$x `y` \\ \\n \\q"}},
      {"\"$(touch pwned)\" \"`id`\"", {"$(touch pwned)", "`id`"}},
      {"\"line\\\ncontinued\"", {"linecontinued"}},
      // Outside quotes a backslash keeps the next character; backslash-newline joins.
      {R"(a\ b \' \" \\ \$x)", {"a b", "'", "\"", "\\", "$x"}},
      {"a\\\nb c\\\n", {"ab", "c"}},
      // Quotes join with what touches them; empty quotes make an empty word.
      {"pre'mid'\"post\" '' \"\" x''", {"premidpost", "", "", "x"}},
      {"--dir=\"C:\\Program Files\\App\"", {"--dir=C:\\Program Files\\App"}},
      {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB '\xE2\x82\xAC 5'",
       {"\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB", "\xE2\x82\xAC 5"}},
  };
  for (const auto& c : cases) {
    const std::optional<Words> words = SplitShellWords(c.text);
    ASSERT_TRUE(words.has_value()) << c.text;
    EXPECT_EQ(*words, c.words) << c.text;
  }
}

TEST(ShellWords, RefusesUnfinishedQuotesAndEscapes) {
  for (const std::string& text : std::vector<std::string>{"'", "\"", "a 'b", "a \"b", "\"a\\\"", "'a'\"b",
                                                          "\"'\" '\"", "a\\", std::string("a\0b", 3)}) {
    EXPECT_FALSE(SplitShellWords(text).has_value()) << text;
  }
}

TEST(ShellWords, LongParameterTexts) {
  const std::string long_word(10'000, 'x');
  EXPECT_EQ(SplitShellWords(long_word), Words{long_word});
  EXPECT_EQ(SplitShellWords("'" + long_word + "'"), Words{long_word});
  std::string many;
  for (int i = 0; i < 5'000; ++i) many += "a ";
  EXPECT_EQ(SplitShellWords(many), Words(5'000, "a"));
  EXPECT_FALSE(SplitShellWords("\"" + long_word).has_value());
}

}  // namespace
}  // namespace wu::platform
