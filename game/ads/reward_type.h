// What a rewarded video pays for. Only None, Revive, Hint and CoinReward
// have an effect; the others are accepted and do nothing.
#pragma once

namespace game {

enum class RewardType {
  None = 0,
  Revive = 1,
  Hint = 2,
  SkipCheckpoint = 3,
  Reward2x = 4,
  CoinReward = 5,
  GemReward = 6,
};

}  // namespace game
