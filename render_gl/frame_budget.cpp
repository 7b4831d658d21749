#include "render_gl/frame_budget.h"

#include <algorithm>
#include <cmath>

namespace gl {
namespace {

// Frames under this share of the budget leave room to draw more.
constexpr double kRoomy = 0.6;

}  // namespace

void FrameBudget::Record(double frameMs, double seconds) {
  windowMs_ += frameMs;
  windowSeconds_ += seconds;
  ++windowFrames_;
  // Struggling: frames over the budget, or kept inside it only by drawing
  // the scene much smaller than the screen.
  const bool struggling =
      frameMs > s_.budgetMs * 1.1 || (scale_ < s_.struggleScale && frameMs > s_.budgetMs * kRoomy);
  if (struggling) longSeconds_ += seconds;
  else longSeconds_ = std::max(0.0, longSeconds_ - seconds);
  if (!dropped_ && longSeconds_ >= s_.longFor) {
    dropped_ = dropDue_ = true;
  }
  if (windowSeconds_ < s_.window) return;
  const double average = windowMs_ / windowFrames_;
  windowMs_ = windowSeconds_ = 0;
  windowFrames_ = 0;
  // Pixel work grows with the area: scale the side by the square root of the
  // overshoot, a little under it so the next window lands inside the budget.
  const double target = s_.budgetMs * 0.85;
  float next = scale_;
  if (average > s_.budgetMs) next = static_cast<float>(scale_ * std::sqrt(target / average));
  else if (average < s_.budgetMs * kRoomy) next = scale_ + 0.05f;  // slowly back up when there is room
  // In steps of 5 %: the scene's picture is made again only when the scale moves a step.
  scale_ = std::clamp(std::round(next * 20.0f) / 20.0f, s_.minScale, s_.maxScale);
}

bool FrameBudget::TakeDropToLow() {
  const bool due = dropDue_;
  dropDue_ = false;
  return due;
}

void FrameBudget::Reset() {
  windowMs_ = windowSeconds_ = 0;
  windowFrames_ = 0;
  longSeconds_ = 0;
}

}  // namespace gl
