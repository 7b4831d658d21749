// The bot's strategies, one per level type: the table that finds one, and
// the factory of each (each in a file of its own).
#pragma once

#include <memory>
#include <string>

#include "app/bot/level_strategy.h"
#include "game/core/game_state.h"

namespace app::bot {

// The strategy for a level type, or null when the bot has none for it yet.
std::unique_ptr<LevelStrategy> MakeStrategy(game::LevelType type);
// The type's name as level designers know it ("GenericLevel").
std::string LevelTypeName(game::LevelType type);

// Hidden-object and bomb levels (find_strategy.cpp).
std::unique_ptr<LevelStrategy> MakeFindStrategy();
// Match levels (match_strategy.cpp).
std::unique_ptr<LevelStrategy> MakeMatchStrategy();
// Sort levels (sort_strategy.cpp).
std::unique_ptr<LevelStrategy> MakeSortStrategy();

}  // namespace app::bot
