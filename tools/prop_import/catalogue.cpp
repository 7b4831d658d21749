/*
 * Turns a folder of JSON files into one flat list of prop entries and a list of error lines. Each
 * file is parsed without exceptions and each entry is checked field by field; an entry that fails
 * adds its errors and is skipped, while the rest go on. Files are sorted first, so which of two
 * entries with the same name is kept does not depend on the order the folder lists them in.
 */
#include "tools/prop_import/catalogue.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <set>

namespace props {

std::string LabelOf(const std::string& name) {
  std::string out;
  for (size_t i = 0; i < name.size(); ++i) {
    const auto c = static_cast<unsigned char>(name[i]);
    // The space goes in only where a capital follows something that is not one, so "Lamp2Go" gives
    // "Lamp2 go" but "TVStand" gives "Tvstand".
    if (i > 0 && std::isupper(c) && !std::isupper(static_cast<unsigned char>(name[i - 1]))) out += ' ';
    out += static_cast<char>(i > 0 ? std::tolower(c) : c);
  }
  return out;
}

bool NeedsCredit(const std::string& licence) { return licence != "CC0"; }

namespace {

// The name becomes part of output file names, so slashes, dots and spaces are refused here.
bool ValidName(const std::string& n) {
  if (n.empty() || !std::isupper(static_cast<unsigned char>(n[0]))) return false;
  return std::all_of(n.begin(), n.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

Catalogue ReadCatalogue(const std::filesystem::path& dir) {
  Catalogue cat;
  std::vector<std::filesystem::path> files;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    if (e.path().extension() == ".json") files.push_back(e.path());
  if (ec) cat.errors.push_back(dir.string() + ": the catalogue folder cannot be read: " + ec.message());
  std::sort(files.begin(), files.end());
  std::set<std::string> seen;
  for (const auto& file : files) {
    std::ifstream in(file);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    const std::string where = file.filename().string();
    if (j.is_discarded() || !j.is_object() || !j.contains("props") || !j["props"].is_array()) {
      cat.errors.push_back(file.string() + ": expected {\"props\": [...]} (valid JSON)");
      continue;
    }
    int index = 0;
    for (const auto& p : j["props"]) {
      const std::string at = where + ": entry " + std::to_string(index++);
      auto text = [&](const char* key, std::string& out, bool required) {
        if (p.contains(key) && p[key].is_string()) {
          out = p[key].get<std::string>();
          return true;
        }
        if (required) cat.errors.push_back(at + ": \"" + key + "\" is missing or not text");
        // An optional key that is absent or not text leaves its field empty and adds no error.
        return !required;
      };
      PropEntry e;
      if (!p.is_object()) {
        cat.errors.push_back(at + ": not an object");
        continue;
      }
      bool ok = text("name", e.name, true);
      if (ok && !ValidName(e.name)) {
        cat.errors.push_back(at + ": the name \"" + e.name + "\" is not PascalCase letters and digits");
        ok = false;
      }
      // The call stands before "&& ok" so that it runs even after an earlier failure, and one pass
      // reports the errors of several fields.
      ok = text("archive", e.archive, true) && ok;
      ok = text("model", e.model, true) && ok;
      ok = text("category", e.category, true) && ok;
      ok = text("licence", e.licence, true) && ok;
      ok = text("creator", e.creator, true) && ok;
      text("label", e.label, false);
      text("icon", e.icon, false);
      if (!p.contains("size") || !p["size"].is_array() || p["size"].size() != 3 ||
          !std::all_of(p["size"].begin(), p["size"].end(), [](const auto& v) { return v.is_number() && v.template get<double>() > 0; })) {
        cat.errors.push_back(at + ": \"size\" is not three positive numbers (width, depth, height in metres)");
        ok = false;
      } else {
        for (int i = 0; i < 3; ++i) e.size[i] = p["size"][i].get<float>();
      }
      if (!p.contains("triangles") || !p["triangles"].is_number_integer() || p["triangles"].get<int>() < 4) {
        cat.errors.push_back(at + ": \"triangles\" is not a budget of at least 4");
        ok = false;
      } else {
        e.triangles = p["triangles"].get<int>();
      }
      // The name is claimed only once the other checks have passed, so a broken entry does not
      // block a later good one of the same name, in this file or the next.
      if (ok && !seen.insert(e.name).second) {
        cat.errors.push_back(at + ": the name \"" + e.name + "\" is used before; this entry is left out");
        ok = false;
      }
      if (!ok) continue;
      if (e.label.empty()) e.label = LabelOf(e.name);
      e.file = where;
      // The text is written from the parsed value, so changing only the spacing in the catalogue
      // file leaves it the same.
      e.source = p.dump();
      cat.props.push_back(std::move(e));
    }
  }
  return cat;
}

}  // namespace props
