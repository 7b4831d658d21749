// How the bot plays one type of level. Each level type has its strategy in
// a file of its own (find_strategy.cpp for hidden-object and bomb levels);
// strategies.cpp holds the table. docs/level-bot.md says how to add one.
#pragma once

#include <string>
#include <vector>

namespace app::bot {

class BotPlay;

enum class Outcome { Playing, Won, Lost };

class LevelStrategy {
 public:
  virtual ~LevelStrategy() = default;
  // Called before every frame of play, from the frame the level's scene
  // has started: look through `play`'s eyes and queue taps and drags.
  virtual void BeforeFrame(BotPlay& play) = 0;
  // Won, lost or still playing. The default reads the game state: the win
  // (LevelComplete) or the clock run out (Revive, LevelFailed).
  virtual Outcome Check(BotPlay& play);
  // After the play: what the strategy could not reach, one line each
  // ("Teacup (Teacups/Teacup): never seen from 12 camera poses").
  virtual std::vector<std::string> Unreached(BotPlay& /*play*/) { return {}; }
};

}  // namespace app::bot
