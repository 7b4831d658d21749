// Stand-in for opening a link in the system browser or store.
//
// Only web links (http, https) and the stores' own schemes (market for the
// Android store, itms-apps and itms-appss for the iOS store) are opened, and
// only in the form scheme "://" something, without control characters. Any
// other link is refused with a line naming its scheme: links reach this from
// downloaded configuration, and a file:, javascript: or intent: link must not
// run anything. The stand-in opens nothing for real; it records what it
// would have opened. Main thread only.
#pragma once

#include <string>
#include <vector>

#include "services/common/service_events.h"

namespace services {

class LinkOpener {
 public:
  struct Opened {
    std::string url;
    FrameStamp at;
  };

  explicit LinkOpener(const ServiceEvents& events) : events_(events) {}

  // True when the link was opened.
  bool OpenURL(const std::string& url);

  const std::vector<Opened>& opened() const { return opened_; }

 private:
  const ServiceEvents& events_;
  std::vector<Opened> opened_;
};

}  // namespace services
