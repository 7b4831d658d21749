// Reading and writing the saved progress and settings: every read goes
// through a key of the table in constant.h and gets that key's default, and
// sets that belong together go through a Batch, so a kill or a full disk
// leaves all of them or none.
#pragma once

#include <string>
#include <string_view>

#include "engine/prefs/pref_store.h"
#include "game/core/constant.h"

namespace game::Prefs {

int Get(const IntKey& key);
std::string Get(const StringKey& key);
int Get(const NumberedIntKey& family, int number);

void Set(const IntKey& key, int value);
void Set(const StringKey& key, std::string_view value);
void Set(const NumberedIntKey& family, int number, int value);

// Sets written in one commit by Commit(); until then nothing is written.
class Batch {
 public:
  Batch& Set(const IntKey& key, int value);
  Batch& Set(const StringKey& key, std::string_view value);
  Batch& Set(const NumberedIntKey& family, int number, int value);
  void Commit();

 private:
  engine::PrefBatch sets_;
};

// The number of level scenes in the build: those after the main menu (build
// index `sceneOffset`). At least 1, so a build without levels still has a
// level 1 to name.
int LevelCount(int sceneOffset);
// The level to store after a win that made `levelSelected` the next one:
// after the last level the next play starts again at level 1.
int NextLevel(int levelSelected, int sceneOffset);

// "LevelSelected" as a level that exists: a stored value outside
// 1 … LevelCount() is read as the nearest level, with one logged line.
int SelectedLevel(int sceneOffset);

}  // namespace game::Prefs
