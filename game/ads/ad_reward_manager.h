// The reward dispatcher: remembers what the current rewarded video is for
// and, when the video closes, grants it (a hint, a revive, cash) or runs the
// matching refusal. A dispatcher placed in a scene serves that scene; the
// next scene's takes over once this one is gone.
#pragma once

#include "engine/scene/component.h"
#include "engine/scene/refs.h"
#include "game/ads/reward_type.h"

namespace game {

class AdRewardManager : public engine::Component {
 public:
  static constexpr const char* kTypeName = "AdRewardManager";
  static void Reflect(engine::Reflector<AdRewardManager>& r);

  // Empty until the first dispatcher wakes; reads empty once its scene is gone.
  static inline engine::Ref<AdRewardManager> RM;

  // Takes RM when it is empty or its dispatcher is gone.
  void Awake() override;

  // From the ads service when a rewarded video closes.
  void RewardMananger(bool Rewardstate);
  // Grants by rewardType; a grant leaves rewardType as it is.
  void Rewared();
  // Refuses by rewardType, then sets it back to None.
  void FaildReward();

  RewardType rewardType = RewardType::None;  // a designer may set a starting value
};

}  // namespace game
