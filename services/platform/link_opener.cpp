#include "services/platform/link_opener.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <vector>

#include <curl/curl.h>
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

// Decodes the text as UTF-8 into code points; false when it is not valid
// UTF-8 (overlong forms, surrogates and stray bytes included).
bool DecodeUtf8(const std::string& text, std::vector<char32_t>& out) {
  for (size_t i = 0; i < text.size();) {
    const auto lead = static_cast<unsigned char>(text[i]);
    const int extra = lead < 0x80 ? 0 : (lead >> 5) == 0x6 ? 1 : (lead >> 4) == 0xE ? 2 : (lead >> 3) == 0x1E ? 3 : -1;
    if (extra < 0) return false;
    char32_t cp = extra == 0 ? lead : static_cast<char32_t>(lead & (0x3F >> extra));
    for (int k = 1; k <= extra; ++k) {
      if (i + static_cast<size_t>(k) >= text.size()) return false;
      const auto next = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
      if ((next & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    out.push_back(cp);
    i += static_cast<size_t>(extra) + 1;
  }
  return true;
}

// White space of any script: a browser may cut the link there or show one
// link and open another.
bool IsSpace(char32_t c) {
  return c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200B) || c == 0x2028 ||
         c == 0x2029 || c == 0x202F || c == 0x205F || c == 0x3000 || c == 0xFEFF || (c >= 0x80 && c < 0xA0);
}

// What libcurl's URL parser makes of the link: empty when it is a well-formed
// URL with a host and no user name or password, else why not.
std::string CheckWithUrlParser(const std::string& url) {
  CURLU* parsed = curl_url();
  if (parsed == nullptr) return "cannot be checked";
  std::string problem;
  // The stores' schemes are not libcurl's own; it still parses them.
  if (curl_url_set(parsed, CURLUPART_URL, url.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
    problem = "malformed";
  } else {
    for (CURLUPart part : {CURLUPART_USER, CURLUPART_PASSWORD, CURLUPART_OPTIONS}) {
      char* value = nullptr;
      if (curl_url_get(parsed, part, &value, 0) == CURLUE_OK) problem = "user-info";
      curl_free(value);
    }
    char* host = nullptr;
    if (problem.empty() && (curl_url_get(parsed, CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr ||
                            *host == '\0'))
      problem = "malformed";
    curl_free(host);
  }
  curl_url_cleanup(parsed);
  return problem;
}

}  // namespace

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
  } else if (std::vector<char32_t> points; !DecodeUtf8(url, points)) {
    refusal = "Refused to open a \"" + scheme + "\" link that is not valid UTF-8";
  } else if (std::any_of(points.begin(), points.end(), IsSpace)) {
    refusal = "Refused to open a \"" + scheme + "\" link with white space";
  } else if (const std::string problem = CheckWithUrlParser(url); problem == "user-info") {
    refusal = "Refused to open a \"" + scheme + "\" link with a user name or password";
  } else if (!problem.empty()) {
    refusal = "Refused to open a malformed \"" + scheme + "\" link";
  }
  if (!refusal.empty()) {
    engine::Debug::Log(refusal);
    events_.Record("links", "OpenURL", {{"url", url}, {"opened", false}, {"scheme", scheme}});
    return false;
  }
  opened_.push_back({url, events_.Stamp()});
  events_.Record("links", "OpenURL", {{"url", url}, {"opened", true}, {"scheme", scheme}});
  return true;
}

}  // namespace services
