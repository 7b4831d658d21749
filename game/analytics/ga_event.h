// GAEvent: the level progress the game reports to the progression service.
#pragma once

namespace game {

enum class GAEvent : int { None = 0, Started = 1, Failed = 2, Completed = 3 };

}  // namespace game
