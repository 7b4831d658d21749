/*
 * Turns a level type into a strategy the caller owns, or into a printable name; a type without a
 * case gets null but still a name.
 */
#include "app/bot/strategies.h"

namespace app::bot {

std::unique_ptr<LevelStrategy> MakeStrategy(game::LevelType type) {
  // One line per level type that the bot can play.
  switch (type) {
    case game::LevelType::GenericLevel: return MakeFindStrategy();
    case game::LevelType::BombLevel: return MakeFindStrategy();
    // Built anew on each call, since its shuffle and carry counts never reset.
    case game::LevelType::MatchObjects: return MakeMatchStrategy();
    case game::LevelType::SortObjects: return MakeSortStrategy();
    default: return nullptr;
  }
}

std::string LevelTypeName(game::LevelType type) {
  switch (type) {
    case game::LevelType::GenericLevel: return "GenericLevel";
    case game::LevelType::BombLevel: return "BombLevel";
    case game::LevelType::MatchObjects: return "MatchObjects";
    case game::LevelType::SortObjects: return "SortObjects";
  }
  // An unlisted type with value 42 gives "level type 42".
  return "level type " + std::to_string(static_cast<int>(type));
}

}  // namespace app::bot
