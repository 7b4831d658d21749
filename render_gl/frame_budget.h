// Keeping frames inside their time: from the time each frame took, how much
// of the screen's resolution the 3D scene gets (dynamic resolution, as phone
// games do), and whether the game should drop to low quality because frames
// stayed long for a few seconds even so. Only the window uses it: headless
// frames have a fixed time and draw at full resolution.
#pragma once

namespace gl {

class FrameBudget {
 public:
  struct Settings {
    double budgetMs = 1000.0 / 30.0;  // the frame time to keep under
    float minScale = 0.5f, maxScale = 1.0f;
    double window = 0.5;      // seconds of frames averaged between changes of scale
    double longFor = 3.0;     // seconds of struggling before dropping to low quality
    float struggleScale = 0.75f;  // drawing the scene smaller than this is struggling
  };
  FrameBudget() : FrameBudget(Settings{}) {}
  explicit FrameBudget(Settings settings) : s_(settings), scale_(settings.maxScale) {}

  // One frame: `frameMs` of work (simulating, drawing and presenting; not the
  // wait for the next frame) at `scale`; `seconds` of real time it stood for.
  void Record(double frameMs, double seconds);
  // The scale the 3D scene should be drawn at now, per axis.
  float scale() const { return scale_; }
  // True once, when frames have run long for `longFor` seconds: time for low quality.
  bool TakeDropToLow();
  // Forget what was measured (after a pause, a scene change, a resize).
  void Reset();

 private:
  Settings s_;
  float scale_;
  double windowMs_ = 0, windowSeconds_ = 0;
  int windowFrames_ = 0;
  double longSeconds_ = 0;
  bool dropped_ = false, dropDue_ = false;
};

}  // namespace gl
