// A vertical line that rises from a start point to a height that follows the
// camera's zoom, with a marker at its top that always faces the camera. In a
// bomb level the marker's fill image then fills over two seconds and the
// marker turns green. Designers place it in level scenes; it runs by itself.
#pragma once

#include "engine/camera/camera.h"
#include "engine/render/line_renderer.h"
#include "engine/scene/component.h"
#include "engine/ui/graphic.h"

namespace game {

class LinePointOnObject : public engine::Component {
 public:
  static constexpr const char* kTypeName = "LinePointOnObject";
  static void Reflect(engine::Reflector<LinePointOnObject>& r);

  void OnEnable() override;
  void Start() override;
  void Update() override;

  // Restarts the rise on the next frame and leaves the parent, keeping the
  // world pose.
  void ObjectFoundStartAnim();
  void SpecialEffect() {}

  engine::Ref<engine::LineRenderer> linePoint;  // its object is the one that rises
  engine::ObjectRef startPoint;
  float height_ = 0;      // line height per unit of half the camera's orthographic size
  float newheight_ = 0;   // the current height
  float damp = 0;         // designer value; nothing reads it
  bool startAnim = true;  // the rise starts on the next frame
  float speedanim = 1;    // fraction of the height per second
  engine::ObjectRef pointLocation;  // the marker, with a sprite renderer
  engine::Vec3 pointLocationPos;    // the marker's local scale at start
  engine::ObjectRef lookatpos;      // the point the marker turns towards
  engine::Ref<engine::Camera> cam;
  engine::Ref<engine::Image> fillImage;  // bomb levels; may be empty

 private:
  engine::Routine Rise();
  void RaiseTo(float base, float height);
  engine::RoutineHandle rising_;
};

}  // namespace game
