/*
 * Keeps its own minimum, maximum and position and hands them to QProgressBar only through Show,
 * which every setter calls after clamping.
 */
#include "updater/progress_bar.h"

#include <QStyleOptionProgressBar>
#include <algorithm>
#include <stdexcept>

namespace updater {

TProgressBar::TProgressBar(QWidget* parent) : QProgressBar(parent) {
  setOrientation(Qt::Horizontal);
  setTextVisible(false);
  Show();
}

void TProgressBar::SetMax(int Value) {
  if (Value < min_) throw std::out_of_range("progress bar maximum below its minimum");
  max_ = Value;
  // Lowering the maximum pulls the position down with it: position 80 followed by SetMax(50)
  // leaves 50.
  position_ = std::clamp(position_, min_, max_);
  Show();
}

void TProgressBar::SetPosition(int Value) {
  position_ = std::clamp(Value, min_, max_);
  Show();
}

void TProgressBar::Show() {
  if (max_ > min_) {
    setRange(min_, max_);
    setValue(position_);
  } else {
    // Reached when max equals min, for instance after SetMax(0); the bar is drawn empty.
    setRange(0, 1);
    setValue(0);
  }
}

void TProgressBar::initStyleOption(QStyleOptionProgressBar* option) const {
  if (option == nullptr) return;
  option->initFrom(this);
  if (orientation() == Qt::Horizontal) option->state |= QStyle::State_Horizontal;
  option->minimum = minimum();
  option->maximum = maximum();
  option->progress = value();
  option->textAlignment = alignment();
  option->textVisible = isTextVisible();
  if (option->textVisible) option->text = text();
  option->invertedAppearance = invertedAppearance();
  option->bottomToTop = textDirection() == QProgressBar::BottomToTop;
}

}  // namespace updater
