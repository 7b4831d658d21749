#include "services/platform/link_opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace services {
namespace {

constexpr std::array<std::string_view, 5> kAllowedSchemes = {"http", "https", "market", "itms-apps", "itms-appss"};

// The scheme before the first ':', lower-cased; empty when the link does not
// begin with one (a letter, then letters, digits, '+', '-' or '.').
std::string SchemeOf(const std::string& url) {
  const size_t colon = url.find(':');
  if (colon == std::string::npos || colon == 0) return {};
  std::string scheme;
  for (size_t i = 0; i < colon; ++i) {
    const unsigned char c = static_cast<unsigned char>(url[i]);
    const bool ok = std::isalpha(c) || (i > 0 && (std::isdigit(c) || c == '+' || c == '-' || c == '.'));
    if (!ok) return {};
    scheme += static_cast<char>(std::tolower(c));
  }
  return scheme;
}

bool HasControlCharacters(const std::string& url) {
  return std::any_of(url.begin(), url.end(), [](char ch) {
    const unsigned char c = static_cast<unsigned char>(ch);
    return c < 0x20 || c == 0x7F;
  });
}

}  // namespace

LinkOpener& LinkOpener::Instance() {
  static LinkOpener opener;
  return opener;
}

bool LinkOpener::OpenURL(const std::string& url) {
  const std::string scheme = SchemeOf(url);
  std::string refusal;
  if (scheme.empty()) {
    refusal = "Refused to open a link without a scheme";
  } else if (std::find(kAllowedSchemes.begin(), kAllowedSchemes.end(), scheme) == kAllowedSchemes.end()) {
    refusal = "Refused to open a link with the scheme \"" + scheme + "\"";
  } else if (url.compare(scheme.size(), 3, "://") != 0 || url.size() == scheme.size() + 3) {
    refusal = "Refused to open a malformed \"" + scheme + "\" link";
  } else if (HasControlCharacters(url)) {
    refusal = "Refused to open a \"" + scheme + "\" link with control characters";
  }
  if (!refusal.empty()) {
    engine::Debug::Log(refusal);
    RecordServiceEvent("links", "OpenURL", {{"url", url}, {"opened", false}, {"scheme", scheme}});
    return false;
  }
  opened_.push_back({url, StampNow()});
  RecordServiceEvent("links", "OpenURL", {{"url", url}, {"opened", true}, {"scheme", scheme}});
  return true;
}

}  // namespace services
