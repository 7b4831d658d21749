// A number that counts on a Text each time its object is shown: from `from`
// to `to` over `duration` seconds of game time, after `delay`, on an easing
// curve (engine/core/easing.h), written between `prefix` and `suffix`.
// The win panel's reward counts "+0" up to "+10" this way.
//
//   {"type": "CountUpText", "fields": {"to": 10, "prefix": "+", "duration": 0.8, "delay": 0.3}}
//
// The shown number only reaches `to` when the count ends, and then exactly;
// on the way it is rounded toward `from`.
#pragma once

#include <string>

#include "engine/core/easing.h"
#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "engine/ui/graphic.h"

namespace engine {

class CountUpText : public Component {
 public:
  static constexpr const char* kTypeName = "CountUpText";
  static void Reflect(Reflector<CountUpText>& r);

  Ref<Text> text;  // the Text written; unset: the one on this object
  int from = 0;
  int to = 0;
  float duration = 0.8f;  // seconds
  float delay = 0;        // seconds before the count starts
  std::string ease = "easeOut";
  std::string prefix;
  std::string suffix;

  // Counts again, from `from` to `target`.
  void CountTo(int target);
  // The number shown now.
  int shown() const { return shown_; }
  bool counting() const { return elapsed_ < delay + duration; }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void Refresh();
  void Show(int value);
  Ease curve_ = Ease::EaseOut;
  float elapsed_ = 0;
  int shown_ = 0;
};

}  // namespace engine
