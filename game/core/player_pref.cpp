/*
 * Writes one preference, described by a tag, a text value and a data type, to the PlayerPrefs
 * store when SetPlayerPref() runs. Numbers are parsed strictly first; text that fails is logged
 * and the stored key keeps its old value.
 */
#include "game/core/player_pref.h"

#include <charconv>  // Required for: std::from_chars()
#include <cmath>     // Required for: std::isfinite()

#include "engine/core/log.h"
#include "engine/runtime/facades.h"
#include "engine/scene/reflector.h"

namespace game {

void PlayerPref::PlayerPrefSetting::Reflect(engine::Reflector<PlayerPrefSetting>& r) {
  r.Field("playerPref_Tag", &PlayerPrefSetting::playerPref_Tag)
      .Field("playerPref_Value", &PlayerPrefSetting::playerPref_Value)
      .Field("dataType", &PlayerPrefSetting::dataType);
}

void PlayerPref::Reflect(engine::Reflector<PlayerPref>& r) {
  r.Field("playerPrefSetting", &PlayerPref::playerPrefSetting).Action("SetPlayerPref", &PlayerPref::SetPlayerPref);
}
namespace {

// The whole text must be the number: no sign other than '-', no spaces, no
// trailing characters, and it must fit an int.
bool ParseInt(const std::string& text, int& out) {
  // from_chars skips no spaces and takes no '+'. "12" passes; "12px" stops at 'p', so stop differs
  // from end; "99999999999" reports out of range.
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, out);
  return !text.empty() && ec == std::errc() && stop == end;
}

// A decimal number ("0.5", "-3", "2e3"), finite and within float's range.
bool ParseFloat(const std::string& text, float& out) {
  const char* end = text.data() + text.size();
  auto [stop, ec] = std::from_chars(text.data(), end, out, std::chars_format::general);
  // from_chars also accepts "inf" and "nan" as complete matches, so only the isfinite() test turns
  // them away.
  return !text.empty() && ec == std::errc() && stop == end && std::isfinite(out);
}

void LogRefused(const std::string& key, const std::string& value, const char* type) {
  engine::Debug::Log("PlayerPref: \"" + value + "\" is not a valid " + type + "; \"" + key + "\" was not set");
}

}  // namespace

void PlayerPref::SetPlayerPref() {
  const std::string& key = playerPrefSetting.playerPref_Tag;
  const std::string& value = playerPrefSetting.playerPref_Value;
  switch (playerPrefSetting.dataType) {
    case DataType::None:
      break;
    case DataType::int_: {
      int v = 0;
      if (!ParseInt(value, v)) {
        LogRefused(key, value, "int");
        return;
      }
      engine::PlayerPrefs::SetInt(key, v);
      break;
    }
    case DataType::float_: {
      float v = 0;
      if (!ParseFloat(value, v)) {
        LogRefused(key, value, "float");
        return;
      }
      engine::PlayerPrefs::SetFloat(key, v);
      break;
    }
    // Text needs no parsing and is stored as it stands, even when empty.
    case DataType::string_:
      engine::PlayerPrefs::SetString(key, value);
      break;
    // An enum field can hold a number outside the named values, for instance from edited scene
    // data. Such a type is logged by its number, and the return skips the closing line that
    // reports a value.
    default:
      engine::Debug::Log("PlayerPref: data type " + std::to_string(static_cast<int>(playerPrefSetting.dataType)) +
                         " is unknown; \"" + key + "\" was not set");
      return;
  }
  engine::Debug::Log("The Value of : " + key + " Is " + value);
}

}  // namespace game

KNK_REFLECTED(game::PlayerPref::PlayerPrefSetting)
KNK_REFLECTED(game::PlayerPref)
