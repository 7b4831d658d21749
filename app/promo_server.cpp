#include "app/promo_server.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

namespace app {
namespace {

// The handler does no more than set this flag; stopping the server and joining its thread are left
// to normal code.
std::atomic<bool> g_stop{false};
extern "C" void OnStopSignal(int) { g_stop = true; }

}  // namespace

int RunPromoServer(const std::vector<std::filesystem::path>& roots, int port) {
  httplib::Server server;
  for (const auto& root : roots) {
    std::error_code ec;
    if (!std::filesystem::is_directory(root, ec)) {
      std::fprintf(stderr, "knickknack promo-server: %s is not a folder\n", root.string().c_str());
      return 2;
    }
    server.set_mount_point("/", root.string());
  }
  server.set_file_extension_and_mimetype_mapping("txt", "text/plain; charset=utf-8");
  server.set_logger([](const httplib::Request& req, const httplib::Response& res) {
    std::printf("%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    // Flushed line by line, so a program reading through a pipe sees each request at once.
    std::fflush(stdout);
  });
  // Loopback only: the server is for this machine's game and tests.
  const int bound = port == 0 ? server.bind_to_any_port("127.0.0.1") : (server.bind_to_port("127.0.0.1", port) ? port : -1);
  if (bound <= 0) {
    std::fprintf(stderr, "knickknack promo-server: cannot listen on 127.0.0.1:%d\n", port);
    return 1;
  }
  std::printf("Serving the promotion files on http://127.0.0.1:%d\n", bound);
  std::fflush(stdout);
  g_stop = false;
  auto previous = std::signal(SIGINT, OnStopSignal);
  auto previousTerm = std::signal(SIGTERM, OnStopSignal);
  // listen_after_bind blocks until stop() is called, so it needs its own thread. That thread uses
  // the local `server` and must be joined before the function returns.
  std::thread listener([&server] { server.listen_after_bind(); });
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  server.stop();
  listener.join();
  std::signal(SIGINT, previous);
  std::signal(SIGTERM, previousTerm);
  return 0;
}

}  // namespace app
