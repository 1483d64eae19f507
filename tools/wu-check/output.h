// wu-check's two outputs: lines on standard output, and a progress bar on standard error that is
// drawn only when standard error is a terminal.
#pragma once

#include <cstdint>
#include <string>

namespace wu::check_tool {

class Output {
 public:
  Output(bool quiet, bool progress_bar);
  ~Output();
  Output(const Output&) = delete;
  Output& operator=(const Output&) = delete;

  // An event line; dropped when quiet.
  void Event(const std::string& line);
  // Whether event lines are printed, so that a line that would be dropped need not be made.
  bool ShowsEvents() const { return !quiet_; }
  // A summary line; always printed.
  void Summary(const std::string& line);
  // Redraws the bar for a transfer at Downloaded of Total bytes (Total unknown when not above 0).
  void Progress(std::int32_t total, std::int32_t downloaded);
  // Removes the bar when one is drawn.
  void EndProgress();

 private:
  void Line(const std::string& line);

  bool quiet_;
  bool progress_bar_;
  bool bar_drawn_ = false;
};

// Whether standard error is a terminal.
bool StandardErrorIsTerminal();

}  // namespace wu::check_tool
