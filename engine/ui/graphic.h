// What the UI draws: images and texts. Drawing is the renderer's business;
// these hold what it will read, and what pointer hits are tested against.
#pragma once

#include <string>
#include <string_view>

#include "engine/scene/component.h"

namespace engine {

// Common to everything drawn on a canvas.
class Graphic : public Component {
 public:
  static constexpr const char* kTypeName = "Graphic";
  static void Reflect(Reflector<Graphic>& r) {
    r.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
  }

  Color color = Color::white();
  // Whether pointer presses hit this graphic (and stop there).
  bool raycastTarget = true;

  // The alpha it is drawn with: its colour's, times its canvas groups'.
  float EffectiveAlpha() const;
};

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
// Where a fill starts: for Horizontal 0 left, 1 right; for Vertical 0 bottom,
// 1 top; for Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
 public:
  static constexpr const char* kTypeName = "Image";
  static void Reflect(Reflector<Image>& r) {
    r.Base<Graphic>()
        .Field("sprite", &Image::sprite)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillAmount", &Image::fillAmount_)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Action("SetFillAmount", &Image::SetFillAmount);
  }

  std::string sprite;  // a sprite path under the content folder's resources
  FillMethod fillMethod = FillMethod::None;
  int fillOrigin = 0;
  bool fillClockwise = true;

  // How much of the image shows, 0..1 (only with a fill method).
  float fillAmount() const;
  void SetFillAmount(float amount);
  // For a radial fill: the angle of the filled sector in degrees, 0..360.
  float fillAngle() const { return fillAmount() * 360.0f; }

 private:
  float fillAmount_ = 1;
};

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Reflect(Reflector<Text>& r) {
    r.Base<Graphic>()
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("outlineColor", &Text::outlineColor)
        .Field("outlineWidth", &Text::outlineWidth)
        .Action("SetText", &Text::SetText);
  }

  // Labels let presses through unless told otherwise: a HUD line over the
  // board must not swallow taps meant for the board.
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 32;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // A rim around the letters, so a label stays readable over the 3D scene:
  // its colour (alpha 0: none) and width in canvas units.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;

  void SetText(std::string_view s) { text.assign(s); }
};

}  // namespace engine
