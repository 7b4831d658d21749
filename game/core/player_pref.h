// PlayerPref: a designer tool that writes one preference key, in a scene.
//
// The designer sets the key, the value as text and how to store it; the
// SetPlayerPref action (a button, an input-script action or a designer by
// hand) parses the text and writes it. Nothing in the game calls it.
#pragma once

#include <string>

#include "engine/scene/component.h"

namespace game {

class PlayerPref : public engine::Component {
 public:
  enum class DataType { None = 0, int_ = 1, float_ = 2, string_ = 3 };

  struct PlayerPrefSetting {
    static constexpr const char* kTypeName = "PlayerPrefSetting";
    static void Reflect(engine::Reflector<PlayerPrefSetting>& r);
    std::string playerPref_Tag;    // the key
    std::string playerPref_Value;  // the value, as text
    DataType dataType = DataType::None;
  };

  static constexpr const char* kTypeName = "PlayerPref";
  static void Reflect(engine::Reflector<PlayerPref>& r);

  // Stores the value under the key as the chosen type, then logs
  // "The Value of : <key> Is <value>". A value that does not read as the
  // chosen type stores nothing and logs why instead. `None` stores nothing
  // and still logs the line.
  void SetPlayerPref();

  PlayerPrefSetting playerPrefSetting;
};

}  // namespace game
