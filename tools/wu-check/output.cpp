#include "tools/wu-check/output.h"

#include <unistd.h>

#include <cstdio>

namespace wu::check_tool {
namespace {

constexpr int kBarWidth = 30;

std::string BarText(std::int32_t total, std::int32_t downloaded) {
  if (total <= 0 || downloaded < 0 || downloaded > total) return std::to_string(downloaded) + " bytes";
  const int filled = static_cast<int>(static_cast<std::int64_t>(downloaded) * kBarWidth / total);
  const int percent = static_cast<int>(static_cast<std::int64_t>(downloaded) * 100 / total);
  // Appended piece by piece: the chain of + draws a false -Wrestrict warning from GCC 12 at -O3.
  std::string text = "[";
  text.append(filled, '#').append(kBarWidth - filled, '-').append("] ");
  text.append(std::to_string(percent)).append("% ").append(std::to_string(downloaded));
  text.append("/").append(std::to_string(total)).append(" bytes");
  return text;
}

}  // namespace

Output::Output(bool quiet, bool progress_bar) : quiet_(quiet), progress_bar_(progress_bar) {}

Output::~Output() { EndProgress(); }

void Output::Event(const std::string& line) {
  if (!quiet_) Line(line);
}

void Output::Summary(const std::string& line) { Line(line); }

void Output::Line(const std::string& line) {
  // The bar shares the terminal with these lines: take it away first, draw it again on the next
  // block.
  EndProgress();
  std::fputs(line.c_str(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

void Output::Progress(std::int32_t total, std::int32_t downloaded) {
  if (!progress_bar_) return;
  std::fprintf(stderr, "\r\033[K%s", BarText(total, downloaded).c_str());
  std::fflush(stderr);
  bar_drawn_ = true;
}

void Output::EndProgress() {
  if (!bar_drawn_) return;
  std::fputs("\r\033[K", stderr);
  std::fflush(stderr);
  bar_drawn_ = false;
}

bool StandardErrorIsTerminal() { return ::isatty(STDERR_FILENO) == 1; }

}  // namespace wu::check_tool
