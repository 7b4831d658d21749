// The names and parameter keys of the events the game reports, in one place
// (who sends each, and when, is written at each call).
//
// Level events: the level number is the number of the level being played
// (saved "LevelCompleted" + 1); the progression and cloud services get it as
// decimal text, the social SDK as an integer. At a level's start:
//   GA_Event(Started, n); FireBaseEvent("LevelPlaying", "EventlevelStart", n);
//   LogFbEvent("LevelStarted", "level", n).
// When it is won (after the saved progress has been advanced):
//   GA_Event(Completed, n); FireBaseEvent("LevelEnded", "EventLevelCompleted", n);
//   LogFbEvent("LevelComplete", "level", n).
// When it is lost:
//   GA_Event(Failed, n); FireBaseEvent("LevelEnded", "EventLevelFailed", n);
//   LogFbEvent("LevelFailed", "level", n).
// The spellings are the ones the dashboards already hold ("EventlevelStart"
// with a small l; "custom_param" for an impression, "custom_para" for a
// store opening): keep them.
#pragma once

namespace game::analytics_events {

// Cloud analytics.
inline constexpr const char* kLevelPlaying = "LevelPlaying";
inline constexpr const char* kLevelEnded = "LevelEnded";
inline constexpr const char* kEventLevelStart = "EventlevelStart";
inline constexpr const char* kEventLevelCompleted = "EventLevelCompleted";
inline constexpr const char* kEventLevelFailed = "EventLevelFailed";
inline constexpr const char* kNative = "Native";  // promotion shows and clicks; also the campaign
inline constexpr const char* kNativeShow = "Show";
inline constexpr const char* kNativeClick = "Click";

// Social app events.
inline constexpr const char* kLevelStarted = "LevelStarted";
inline constexpr const char* kLevelComplete = "LevelComplete";
inline constexpr const char* kLevelFailed = "LevelFailed";
inline constexpr const char* kSkinPurchased = "SkinPurchased";
inline constexpr const char* kLevelKey = "level";
inline constexpr const char* kSkinKey = "skin";

// Attribution parameters.
inline constexpr const char* kScreenKey = "af_sub1";
inline constexpr const char* kImpressionKey = "custom_param";
inline constexpr const char* kImpressionValue = "val2";
inline constexpr const char* kOpenStoreKey = "custom_para";

}  // namespace game::analytics_events
