/*
 * Splits a parameter text into words in a single left-to-right pass. Split reads one character at
 * a time and hands quotes and backslashes to helpers that advance the shared position pos_.
 * Characters gather in word_, and in_word_ records that a word has begun even while word_ is still
 * empty. EndWord moves a finished word into words_. For example, a "b c" '' gives the three words
 * a, b c and an empty word.
 */
#include "update_engine/platform/shell_words.h"

#include <utility>

namespace wu::platform {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

bool EscapableInDoubleQuotes(char c) { return c == '\\' || c == '"' || c == '$' || c == '`' || c == '\n'; }

// Reads one parameter text from left to right; every step returns false on an unfinished quote
// or escape.
class WordSplitter {
 public:
  explicit WordSplitter(std::string_view text) : text_(text) {}

  std::optional<std::vector<std::string>> Split() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      // The comma operator lets EndWord and Add, which return nothing, take part in the chain as
      // steps that always succeed.
      const bool ok = IsBlank(c)  ? (EndWord(), true)
                      : c == '\\' ? Escaped()
                      : c == '\'' ? SingleQuoted()
                      : c == '"'  ? DoubleQuoted()
                                  : (Add(c), true);
      if (!ok) return std::nullopt;
    }
    // The text may end inside a word without a blank, so the last word is flushed here.
    EndWord();
    return std::move(words_);
  }

 private:
  void Add(char c) {
    word_ += c;
    in_word_ = true;
  }

  void EndWord() {
    // in_word_ is tested rather than word_.empty() so that a quoted empty word is still kept.
    if (in_word_) words_.push_back(std::move(word_));
    word_.clear();
    in_word_ = false;
  }

  bool Escaped() {
    // A backslash as the last character has nothing to escape and ends the split with nothing.
    if (pos_ == text_.size()) return false;
    const char next = text_[pos_++];
    // Without Add, a lone backslash-newline starts no word, so "\" followed by a newline alone
    // gives no words.
    if (next != '\n') Add(next);  // backslash-newline joins lines
    return true;
  }

  bool SingleQuoted() {
    const std::size_t close = text_.find('\'', pos_);
    if (close == std::string_view::npos) return false;
    word_.append(text_.substr(pos_, close - pos_));
    in_word_ = true;  // '' alone is an empty word
    pos_ = close + 1;
    return true;
  }

  bool DoubleQuoted() {
    in_word_ = true;  // "" alone is an empty word
    while (pos_ < text_.size()) {
      const char c = text_[pos_++];
      if (c == '"') return true;
      // Any other backslash stays literal along with the next character, so "a\b" in double quotes
      // gives a\b. A backslash right before the end is appended and the loop then fails for the
      // missing quote.
      if (c == '\\' && pos_ < text_.size() && EscapableInDoubleQuotes(text_[pos_])) {
        const char escaped = text_[pos_++];
        if (escaped != '\n') word_ += escaped;
        continue;
      }
      word_ += c;
    }
    return false;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<std::string> words_;
  std::string word_;
  bool in_word_ = false;
};

}  // namespace

std::optional<std::vector<std::string>> SplitShellWords(std::string_view text) {
  if (text.find('\0') != std::string_view::npos) return std::nullopt;
  return WordSplitter(text).Split();
}

}  // namespace wu::platform
