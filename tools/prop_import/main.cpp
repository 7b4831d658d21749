// knk_prop_import: imports the prop catalogue's models into the generated
// content folder (docs/props.md). Run by the build; incremental: a prop
// whose entry, archive and importer are unchanged since its stamp was
// written, and whose files are all there, is not imported again.
//
//   knk_prop_import --catalogue content/props --archives /usr/share/sweethome3d/furniture
//                   --out build/default/content-gen [--only Name,Name]
//
// Prints one line per prop left out (the model and the reason) and per
// fallback taken, then a summary. Writes props-report.json (triangles,
// sub-meshes, texture bytes per prop) next to resources/. Exits 0 when the
// run itself worked, even with props left out; 2 on a usage error.
#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <sstream>

#include "tools/prop_import/import.h"

namespace fs = std::filesystem;

namespace {

// Bumped whenever the importer's output changes, so every prop is redone.
constexpr const char* kImporterVersion = "prop-import 4";

uint64_t Fnv(const std::string& s, uint64_t h = 1469598103934665603ull) {
  for (unsigned char c : s) h = (h ^ c) * 1099511628211ull;
  return h;
}

std::string StampOf(const props::PropEntry& e, const fs::path& archive) {
  std::error_code ec;
  const auto size = fs::file_size(archive, ec);
  const auto time = fs::last_write_time(archive, ec).time_since_epoch().count();
  std::ostringstream s;
  s << kImporterVersion << '\n' << e.source << '\n' << archive.string() << ' ' << size << ' ' << time;
  return std::to_string(Fnv(s.str()));
}

std::string ReadAll(const fs::path& f) {
  std::ifstream in(f);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

int main(int argc, char** argv) {
  fs::path catalogueDir, archivesDir, out;
  std::set<std::string> only;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::cerr << "knk_prop_import: " << a << " needs a value\n";
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--catalogue") catalogueDir = value();
    else if (a == "--archives") archivesDir = value();
    else if (a == "--out") out = value();
    else if (a == "--only") {
      std::istringstream names(value());
      for (std::string n; std::getline(names, n, ',');)
        if (!n.empty()) only.insert(n);
    } else {
      std::cerr << "knk_prop_import: unknown option " << a << "\n";
      return 2;
    }
  }
  if (catalogueDir.empty() || archivesDir.empty() || out.empty()) {
    std::cerr << "usage: knk_prop_import --catalogue DIR --archives DIR --out DIR [--only Name,...]\n";
    return 2;
  }
  const auto started = std::chrono::steady_clock::now();
  props::Catalogue cat = props::ReadCatalogue(catalogueDir);
  for (const auto& e : cat.errors) std::cout << "prop catalogue: " << e << "\n";

  SDL_SetMainReady();
  IMG_Init(IMG_INIT_JPG | IMG_INIT_PNG);
  fs::create_directories(out / "stamps");
  std::map<std::string, std::unique_ptr<props::Archive>> archives;
  std::map<std::string, std::string> archiveErrors;
  nlohmann::json report = nlohmann::json::object();
  const fs::path reportFile = out / "props-report.json";
  if (fs::exists(reportFile)) {
    nlohmann::json old = nlohmann::json::parse(ReadAll(reportFile), nullptr, false);
    if (old.is_object()) report = old;
  }
  int imported = 0, unchanged = 0, leftOut = 0;
  std::set<std::string> names;
  for (const props::PropEntry& e : cat.props) {
    names.insert(e.name);
    if (!only.empty() && !only.count(e.name)) continue;
    const fs::path archivePath = archivesDir / (e.archive + ".sh3f");
    const fs::path stampFile = out / "stamps" / (e.name + ".stamp");
    const std::string stamp = StampOf(e, archivePath);
    bool present = true;
    for (const auto& f : props::PropOutputs(e.name)) present = present && fs::exists(out / f);
    if (present && fs::exists(stampFile) && ReadAll(stampFile) == stamp && report.contains(e.name)) {
      ++unchanged;
      continue;
    }
    fs::remove(stampFile);
    auto& archive = archives[e.archive];
    if (!archive && !archiveErrors.count(e.archive)) {
      std::string error;
      archive = props::Archive::Open(archivePath, error);
      if (!archive) archiveErrors[e.archive] = error;
    }
    const std::string model = e.name + " (" + e.archive + ": " + e.model + ")";
    if (!archive) {
      std::cout << "prop " << model << " left out: the archive cannot be opened: " << archiveErrors[e.archive] << "\n";
      ++leftOut;
      report.erase(e.name);
      continue;
    }
    props::ImportResult r = props::ImportProp(e, *archive, out);
    for (const auto& w : r.warnings) std::cout << "prop " << model << ": " << w << "\n";
    if (!r.ok) {
      std::cout << "prop " << model << " left out: " << r.reason << "\n";
      for (const auto& f : props::PropOutputs(e.name)) fs::remove(out / f);
      report.erase(e.name);
      ++leftOut;
      continue;
    }
    ++imported;
    report[e.name] = {{"triangles", r.triangles},   {"sourceTriangles", r.sourceTriangles},
                      {"subMeshes", r.subMeshes},   {"textureBytes", r.textureBytes},
                      {"hullPoints", r.hullPoints}, {"category", e.category}};
    std::ofstream(stampFile) << stamp;
  }
  // Props no longer in the catalogue leave the report.
  for (auto it = report.begin(); it != report.end();)
    it = names.count(it.key()) ? std::next(it) : report.erase(it);
  std::ofstream(reportFile) << report.dump(1) << "\n";
  long long triangles = 0, textureBytes = 0;
  for (const auto& [name, r] : report.items()) {
    triangles += r.value("triangles", 0);
    textureBytes += r.value("textureBytes", 0LL);
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  std::printf("props: %d imported, %d unchanged, %d left out; %zu in the catalogue, %lld triangles, %.1f MB of textures (%.1f s)\n",
              imported, unchanged, leftOut, report.size(), triangles, textureBytes / 1048576.0, seconds);
  IMG_Quit();
  return 0;
}
