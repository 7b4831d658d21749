// `knickknack promo-server [--root DIR] --port N`: a small web server on the
// loopback interface that serves the cross-promotion files, for demos and
// tests. By default it serves the shipped promotion content (content/promo/)
// and the creative images drawn at build time; with --root, that folder
// alone. Port 0 takes a free port. It prints the address it serves on as its
// first line, then one line per request, and stops on SIGINT or SIGTERM.
#pragma once

#include <filesystem>
#include <vector>

namespace app {

int RunPromoServer(const std::vector<std::filesystem::path>& roots, int port);

}  // namespace app
