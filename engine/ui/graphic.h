// What the UI draws: images and texts. Drawing is the renderer's business;
// these hold what it will read, and what pointer hits are tested against.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "engine/render/sprite.h"
#include "engine/scene/component.h"

namespace engine {

// Common to everything drawn on a canvas.
class Graphic : public Component {
 public:
  static constexpr const char* kTypeName = "Graphic";
  static void Reflect(Reflector<Graphic>& r);

  Color color = Color::white();
  // Whether pointer presses hit this graphic (and stop there).
  bool raycastTarget = true;

  // The alpha it is drawn with: its colour's, times its canvas groups'.
  float EffectiveAlpha() const;
};

// How an image covers its rect: Simple stretches the whole sprite; Sliced
// keeps the sprite's slice borders (its corners) at their size and stretches
// only the middle, so one rounded sprite serves every panel and button.
// A sprite without valid borders is drawn Simple.
enum class ImageType { Simple = 0, Sliced = 1 };

enum class FillMethod { None = 0, Horizontal = 1, Vertical = 2, Radial360 = 3 };
// Where a fill starts: for Horizontal 0 left, 1 right; for Vertical 0 bottom,
// 1 top; for Radial360 0 bottom, 1 right, 2 top, 3 left.
enum class FillOrigin { Bottom = 0, Right = 1, Top = 2, Left = 3 };

class Image : public Graphic {
 public:
  static constexpr const char* kTypeName = "Image";
  static void Reflect(Reflector<Image>& r);

  std::string sprite;  // a sprite path under the content folder's resources
  // A sprite made at run time (a downloaded picture); drawn in place of
  // `sprite` while set. Not saved in scenes.
  std::shared_ptr<const Sprite> overrideSprite;
  ImageType imageType = ImageType::Simple;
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

// The weight of a text's letters: Bold for titles and buttons.
enum class FontStyle { Normal = 0, Bold = 1 };

enum class TextAnchor {
  UpperLeft = 0, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft, LowerCenter, LowerRight
};

class Text : public Graphic {
 public:
  static constexpr const char* kTypeName = "Text";
  static void Reflect(Reflector<Text>& r);

  // Labels let presses through unless told otherwise: a HUD line over the
  // board must not swallow taps meant for the board.
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 32;
  FontStyle fontStyle = FontStyle::Normal;
  TextAnchor alignment = TextAnchor::UpperLeft;
  // A rim around the letters, so a label stays readable over the 3D scene:
  // its colour (alpha 0: none) and width in canvas units.
  Color outlineColor{0, 0, 0, 0};
  float outlineWidth = 0;

  void SetText(std::string_view s) { text.assign(s); }
};

}  // namespace engine
