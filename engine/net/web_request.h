// Web requests: GET of a text or of a picture over http or https, on
// libcurl's multi interface. The engine hands completed requests over at
// the start of a frame (Engine::Step), on the main thread; a routine waits
// for one with `co_await WaitUntil([r] { return r->isDone(); })`, `r` a
// plain pointer to a request the routine keeps in a local.
//
// Every request has limits: a timeout for the whole transfer, a cap on the
// body's size, a small number of redirects, and only http and https, also
// for redirects. Certificates and host names are always checked.
//
// With `waitForRequests` (the headless runner at a fixed frame time, and
// tests), each frame waits until every request in flight has completed or
// timed out before it hands them over, so a request started in one frame
// completes in the next, whatever the network's speed: the same script
// gives the same output every time. In the window the frame only looks at
// what has arrived.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

struct WebRequestLimits {
  double timeoutSeconds = 10;
  size_t maxBytes = 8 * 1024 * 1024;
  int maxRedirects = 3;
};

class WebRequest {
 public:
  enum class Result { InProgress, Success, ConnectionError, ProtocolError };

  const std::string& url() const { return url_; }
  bool isDone() const { return result_ != Result::InProgress; }
  Result result() const { return result_; }
  // The HTTP status of the last answer (0 when none came).
  long responseCode() const { return responseCode_; }
  // What went wrong, in words ("HTTP/1.1 404 Not Found", "Timeout was
  // reached"); empty on success.
  const std::string& error() const { return error_; }
  // The body as received; empty unless the request succeeded.
  const std::string& text() const { return body_; }

 private:
  friend class Net;
  std::string url_;
  Result result_ = Result::InProgress;
  long responseCode_ = 0;
  std::string error_;
  std::string body_;
  size_t maxBytes_ = 0;
  bool overCap_ = false;
  std::function<void(WebRequest&)> onDone_;
};

class Net {
 public:
  explicit Net(bool waitForRequests);
  ~Net();
  Net(const Net&) = delete;
  Net& operator=(const Net&) = delete;

  // Starts a GET of `url`; `onDone` (optional) runs on the main thread when
  // the engine hands the answer over. An address that is not http or https
  // fails without a connection.
  std::shared_ptr<WebRequest> Get(const std::string& url, std::function<void(WebRequest&)> onDone = {});
  std::shared_ptr<WebRequest> Get(const std::string& url, const WebRequestLimits& limits,
                                  std::function<void(WebRequest&)> onDone = {});

  // Hands over what has completed (waiting for everything in flight first
  // with waitForRequests). Called by the engine at the start of each frame.
  void Pump();

  WebRequestLimits& limits() { return limits_; }
  bool waitsForRequests() const { return wait_; }
  void SetWaitForRequests(bool wait) { wait_ = wait; }
  size_t inFlight() const { return active_.size(); }

  // `relative` resolved against `base` as a browser would ("/a.png",
  // "b.png", or a full address); empty when it cannot be.
  static std::string Resolve(const std::string& base, const std::string& relative);

 private:
  struct Transfer;
  void Collect();
  void Finish(Transfer& t, int curlCode);

  bool wait_;
  WebRequestLimits limits_;
  void* multi_ = nullptr;  // CURLM
  std::vector<std::unique_ptr<Transfer>> active_;
  std::vector<std::shared_ptr<WebRequest>> completed_;  // to hand over at the next Pump
};

}  // namespace engine
