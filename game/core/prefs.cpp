/*
 * Maps typed preference keys onto the engine's preference store and works out which level to play.
 * Reads pass the key's own fallback, and numbered families build their name through NumberedKey in
 * both directions, so a read finds what a write stored. A Batch only collects values until Commit
 * hands them over together.
 */
#include "game/core/prefs.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"

namespace game::Prefs {

int Get(const IntKey& key) { return engine::PlayerPrefs::GetInt(key.name, key.fallback); }
std::string Get(const StringKey& key) { return engine::PlayerPrefs::GetString(key.name, key.fallback); }
int Get(const NumberedIntKey& family, int number) {
  return engine::PlayerPrefs::GetInt(NumberedKey(family, number), family.fallback);
}

void Set(const IntKey& key, int value) { engine::PlayerPrefs::SetInt(key.name, value); }
void Set(const StringKey& key, std::string_view value) { engine::PlayerPrefs::SetString(key.name, value); }
void Set(const NumberedIntKey& family, int number, int value) {
  engine::PlayerPrefs::SetInt(NumberedKey(family, number), value);
}

Batch& Batch::Set(const IntKey& key, int value) {
  sets_.SetInt(key.name, value);
  return *this;
}
Batch& Batch::Set(const StringKey& key, std::string_view value) {
  sets_.SetString(key.name, value);
  return *this;
}
Batch& Batch::Set(const NumberedIntKey& family, int number, int value) {
  sets_.SetInt(NumberedKey(family, number), value);
  return *this;
}
void Batch::Commit() { engine::PlayerPrefs::Commit(sets_); }

int LevelCount(int sceneOffset) {
  // With 12 scenes and the menu at index 1 this gives 12 - 1 - 1 = 10 levels. The floor of 1 also
  // keeps the range given to std::clamp in SelectedLevel valid.
  return std::max(1, engine::Scenes::sceneCountInBuildSettings() - 1 - sceneOffset);
}

int NextLevel(int levelSelected, int sceneOffset) {
  // Only the upper end is checked: with 10 levels, 11 becomes 1 and 10 stays 10.
  return levelSelected > LevelCount(sceneOffset) ? 1 : levelSelected;
}

int SelectedLevel(int sceneOffset) {
  const int stored = Get(Constant::levelSelected);
  const int levels = LevelCount(sceneOffset);
  const int level = std::clamp(stored, 1, levels);
  // The stored value is not corrected, so the line is logged again on each call.
  if (level != stored) {
    engine::Debug::Log("LevelSelected " + std::to_string(stored) + " is outside the levels 1 to " +
                       std::to_string(levels) + "; playing level " + std::to_string(level));
  }
  return level;
}

}  // namespace game::Prefs
