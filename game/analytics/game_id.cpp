/*
 * Extracts app ids from store links by plain character scanning, with no URL parsing; the Android
 * form depends on a store host that can be changed at run time.
 */
#include "game/analytics/game_id.h"

#include <utility>

#include "engine/core/log.h"

namespace game {
namespace {

// Created on first use and returned by reference, so the setter and the template builder share one
// string.
std::string& StoreHost() {
  static std::string host = GameId::kDefaultStoreHost;
  return host;
}

}  // namespace

const std::string& GameId::storeHost() { return StoreHost(); }
void GameId::SetStoreHost(std::string host) { StoreHost() = std::move(host); }

std::string GameId::AndroidTemplate() { return "https://" + StoreHost() + "/store/apps/details?id=&hl=en"; }

std::string GameId::ID(const std::string& gamelink) { return AndroidID(gamelink); }

std::string GameId::AndroidID(const std::string& gamelink) {
  const std::string pattern = AndroidTemplate();
  engine::Debug::Log(std::to_string(pattern.size()) + " - " + std::to_string(gamelink.size()));
  std::string id;
  size_t at = 0;  // position in the pattern; it stays on the last character once there
  for (char c : gamelink) {
    // After "id=" the pattern waits at '&', so each id character differs from it and is kept.
    if (c == pattern[at]) {
      if (at + 1 < pattern.size()) ++at;
    } else {
      id += c;
    }
  }
  return id;
}

std::string GameId::IOS_ID(const std::string& gamelink) {
  const size_t slash = gamelink.rfind('/');
  std::string last = slash == std::string::npos ? gamelink : gamelink.substr(slash + 1);
  std::string out;
  // Removed pairs are not rescanned: "iidd" loses its middle "id" and gives "id".
  for (size_t i = 0; i < last.size();) {
    if (last.compare(i, 2, "id") == 0) {
      i += 2;
    } else {
      out += last[i++];
    }
  }
  return out;
}

}  // namespace game
