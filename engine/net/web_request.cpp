/*
 * Runs HTTP GETs without blocking the caller, by giving one libcurl easy handle per request to a
 * shared multi handle. Get() puts a Transfer in active_; Pump() drives the sockets, and Collect()
 * moves finished transfers to completed_ after Finish() has turned curl's code and the HTTP status
 * into a Result. Pump() then runs the callbacks, so an answer reaches its caller only from there,
 * even for an address that Get() refuses. There is no locking around these lists, so Get() and
 * Pump() belong on one thread.
 */
#include "engine/net/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>

namespace engine {
namespace {

// curl's global set-up is per process, while several Net objects may exist; the once_flag lets the
// first one do it and the others pass.
void GlobalInit() {
  static std::once_flag once;
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Parses with curl's own URL parser, so the check and the transfer read an address alike. With
// flags 0 no scheme is guessed: "example/a.png" fails here.
bool IsWebAddress(const std::string& url) {
  CURLU* u = curl_url();
  char* scheme = nullptr;
  bool ok = curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
            curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) == CURLUE_OK;
  if (ok) {
    std::string s(scheme);
    ok = s == "http" || s == "https";
  }
  // scheme is still null when parsing failed; curl_free accepts that.
  curl_free(scheme);
  curl_url_cleanup(u);
  return ok;
}

}  // namespace

struct Net::Transfer {
  CURL* easy = nullptr;
  std::shared_ptr<WebRequest> request;
  ~Transfer() {
    if (easy) curl_easy_cleanup(easy);
  }
};

Net::Net(bool waitForRequests) : wait_(waitForRequests) {
  GlobalInit();
  multi_ = curl_multi_init();
}

Net::~Net() {
  auto* multi = static_cast<CURLM*>(multi_);
  // libcurl wants easy handles detached before they are cleaned up, and the multi handle cleaned
  // up last. Requests still in flight stay InProgress and their callbacks do not run.
  for (auto& t : active_) curl_multi_remove_handle(multi, t->easy);
  active_.clear();
  curl_multi_cleanup(multi);
}

std::shared_ptr<WebRequest> Net::Get(const std::string& url, std::function<void(WebRequest&)> onDone) {
  return Get(url, limits_, std::move(onDone));
}

std::shared_ptr<WebRequest> Net::Get(const std::string& url, const WebRequestLimits& limits,
                                     std::function<void(WebRequest&)> onDone) {
  auto request = std::shared_ptr<WebRequest>(new WebRequest());
  request->url_ = url;
  request->onDone_ = std::move(onDone);
  request->maxBytes_ = limits.maxBytes;
  if (!IsWebAddress(url)) {
    request->result_ = WebRequest::Result::ConnectionError;
    request->error_ = "Only http and https addresses can be requested";
    // Queued like a finished transfer, so onDone runs in a later Pump() and not inside Get(),
    // before the caller has its pointer.
    completed_.push_back(request);
    return request;
  }
  auto t = std::make_unique<Transfer>();
  t->request = request;
  t->easy = curl_easy_init();
  CURL* e = t->easy;
  // libcurl reads a timeout of 0 as none at all, which could hang a waiting Pump(). The floor
  // prevents it: 0 seconds becomes 0.001 * 1000 = 1 ms.
  const long timeoutMs = static_cast<long>(std::max(limits.timeoutSeconds, 0.001) * 1000.0);
  curl_easy_setopt(e, CURLOPT_URL, url.c_str());
  curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
  curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, limits.maxRedirects > 0 ? 1L : 0L);
  // Clamped because libcurl takes -1 as unlimited redirects.
  curl_easy_setopt(e, CURLOPT_MAXREDIRS, static_cast<long>(std::max(limits.maxRedirects, 0)));
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
  curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits.maxBytes));
  curl_easy_setopt(e, CURLOPT_USERAGENT, "Knickknack");
  curl_easy_setopt(e, CURLOPT_PRIVATE, t.get());
  // The unary plus turns the lambda into a plain function pointer, which a variadic call such as
  // curl_easy_setopt needs.
  curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, +[](char* data, size_t size, size_t count, void* user) -> size_t {
    auto* r = static_cast<WebRequest*>(user);
    const size_t n = size * count;
    // Counts received bytes, for answers that do not announce their length. With a cap of 100 and
    // 90 held, a chunk of 10 fits and one of 11 stops the transfer.
    if (r->body_.size() + n > r->maxBytes_) {
      r->overCap_ = true;
      return 0;  // stops the transfer
    }
    r->body_.append(data, n);
    return n;
  });
  // A raw pointer, valid because the Transfer shares ownership of the request even if the caller
  // drops its own.
  curl_easy_setopt(e, CURLOPT_WRITEDATA, request.get());
  curl_multi_add_handle(static_cast<CURLM*>(multi_), e);
  active_.push_back(std::move(t));
  return request;
}

void Net::Finish(Transfer& t, int curlCode) {
  WebRequest& r = *t.request;
  long status = 0;
  curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
  r.responseCode_ = status;
  const auto code = static_cast<CURLcode>(curlCode);
  // Tested first: a stop by the write function reaches us as a general write error, and only
  // overCap_ tells why. With redirects off, a 302 falls through to Success.
  if (r.overCap_ || code == CURLE_FILESIZE_EXCEEDED) {
    r.result_ = WebRequest::Result::ConnectionError;
    r.error_ = "The answer is larger than " + std::to_string(r.maxBytes_) + " bytes";
  } else if (code != CURLE_OK) {
    r.result_ = WebRequest::Result::ConnectionError;
    r.error_ = curl_easy_strerror(code);
  } else if (status >= 400 || status < 100) {
    r.result_ = WebRequest::Result::ProtocolError;
    r.error_ = "HTTP " + std::to_string(status);
  } else {
    r.result_ = WebRequest::Result::Success;
  }
  if (r.result_ != WebRequest::Result::Success) r.body_.clear();
}

void Net::Collect() {
  auto* multi = static_cast<CURLM*>(multi_);
  int queued = 0;
  while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
    if (msg->msg != CURLMSG_DONE) continue;
    CURL* easy = msg->easy_handle;
    // Copied out now, since removing the handle invalidates msg.
    const int code = msg->data.result;
    auto it = std::find_if(active_.begin(), active_.end(), [easy](const auto& t) { return t->easy == easy; });
    if (it == active_.end()) continue;
    Finish(**it, code);
    curl_multi_remove_handle(multi, easy);
    completed_.push_back((*it)->request);
    active_.erase(it);
  }
}

void Net::Pump() {
  auto* multi = static_cast<CURLM*>(multi_);
  if (!active_.empty()) {
    int running = 0;
    curl_multi_perform(multi, &running);
    Collect();
    // Ends because each transfer has a timeout. The poll wakes on network activity, or after 100
    // ms at the latest.
    while (wait_ && !active_.empty()) {
      curl_multi_poll(multi, nullptr, 0, 100, nullptr);
      curl_multi_perform(multi, &running);
      Collect();
    }
  }
  // Answers go out in the order the requests completed; a callback may
  // start new requests, which complete in a later frame.
  std::vector<std::shared_ptr<WebRequest>> done;
  done.swap(completed_);
  for (auto& r : done)
    if (r->onDone_) {
      // Moved out of the request so that whatever the callback captured, perhaps the request
      // itself, is released after the call.
      auto fn = std::move(r->onDone_);
      fn(*r);
    }
}

// Setting a second URL on the same handle makes curl resolve it against the first: "b.png" on a
// page at "/dir/page" gives "/dir/b.png".
std::string Net::Resolve(const std::string& base, const std::string& relative) {
  CURLU* u = curl_url();
  std::string out;
  if (curl_url_set(u, CURLUPART_URL, base.c_str(), 0) == CURLUE_OK &&
      curl_url_set(u, CURLUPART_URL, relative.c_str(), 0) == CURLUE_OK) {
    char* full = nullptr;
    if (curl_url_get(u, CURLUPART_URL, &full, 0) == CURLUE_OK) out = full;
    curl_free(full);
  }
  curl_url_cleanup(u);
  return out;
}

}  // namespace engine
