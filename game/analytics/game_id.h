// GameId: turns a store link into the app id the attribution calls take.
//
// AndroidID walks the link against the store's app-details address with an
// empty id ("https://" + store host + "/store/apps/details?id=&hl=en"):
// characters that match the address in order are skipped, the others make
// the id. So "…details?id=com.maker.game&hl=en" and "…details?id=com.maker.game"
// both give "com.maker.game"; a link of another form gives whatever fails to
// match. It logs the address length and the link length ("52 - 64").
// IOS_ID takes the last piece of the link after "/" and removes every "id"
// ("…/app/name/id123456" gives "123456"). ID is AndroidID on every platform.
// Class-wide; no state but the store host setting. Main thread only.
#pragma once

#include <string>

namespace game {

class GameId {
 public:
  static constexpr const char* kDefaultStoreHost = "play.google.com";

  static std::string ID(const std::string& gamelink);
  static std::string AndroidID(const std::string& gamelink);
  static std::string IOS_ID(const std::string& gamelink);

  // The store host in the address AndroidID matches against: the host of the
  // store links in the promoted apps list.
  static const std::string& storeHost();
  static void SetStoreHost(std::string host);
  static std::string AndroidTemplate();
};

}  // namespace game
