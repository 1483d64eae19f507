// A progress bar with the classic desktop control's rules: a maximum below the minimum is
// refused with an error, a position outside the range shows clamped to it, and an empty range
// shows an empty bar (Qt would animate a "busy" bar for it instead).
#pragma once

#include <QProgressBar>

namespace updater {

class TProgressBar : public QProgressBar {
 public:
  explicit TProgressBar(QWidget* parent = nullptr);

  int Min() const { return min_; }
  int Max() const { return max_; }
  int Position() const { return position_; }
  // Throws std::out_of_range when Value is below the minimum; nothing changes then.
  void SetMax(int Value);
  void SetPosition(int Value);

 protected:
  // The style option as QProgressBar fills it, except that the text is made only when it is
  // shown: Qt fills the option on every change of the value, and formatting a text that is never
  // drawn was most of what moving the bar cost, once per block of a download.
  void initStyleOption(QStyleOptionProgressBar* option) const override;

 private:
  void Show();

  int min_ = 0;
  int max_ = 100;
  int position_ = 0;
};

}  // namespace updater
