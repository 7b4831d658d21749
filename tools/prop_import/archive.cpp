/*
 * Opens a zip of models, hands out the bytes of its entries and keeps a table from model path to
 * icon and rotation. Open makes the handle and fills the table before it returns the object, so
 * Model is a plain lookup that reads nothing from disk. Paths pass through NormalEntry both when
 * the table is filled and when it is asked, so two spellings of one path meet at the same key.
 */
#include "tools/prop_import/archive.h"

#include <zip.h>

#include <sstream>
#include <vector>

namespace props {

std::string NormalEntry(const std::string& path) {
  std::vector<std::string> parts;
  std::string part;
  std::istringstream in(path);
  while (std::getline(in, part, '/')) {
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // With no part left to drop, ".." is ignored: "../../a.obj" gives "a.obj", so the result
      // cannot climb above the archive's root.
      if (!parts.empty()) parts.pop_back();
      continue;
    }
    parts.push_back(part);
  }
  std::string out;
  for (const auto& p : parts) out += (out.empty() ? "" : "/") + p;
  return out;
}

namespace {

void AppendUtf8(std::string& out, unsigned cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace

std::string PropertiesToUtf8(const std::string& value) {
  std::string out;
  for (size_t i = 0; i < value.size(); ++i) {
    const auto c = static_cast<unsigned char>(value[i]);
    if (c == '\\' && i + 5 < value.size() && value[i + 1] == 'u') {
      unsigned cp = 0;
      try {
        cp = static_cast<unsigned>(std::stoul(value.substr(i + 2, 4), nullptr, 16));
      } catch (...) {
        out += static_cast<char>(c);
        continue;
      }
      AppendUtf8(out, cp);
      i += 5;
    } else if (c == '\\' && i + 1 < value.size()) {
      out += value[++i];
    } else {
      AppendUtf8(out, c);
    }
  }
  return out;
}

std::unique_ptr<Archive> Archive::Open(const std::filesystem::path& file, std::string& error) {
  int code = 0;
  zip* z = zip_open(file.string().c_str(), ZIP_RDONLY, &code);
  if (!z) {
    zip_error_t e;
    zip_error_init_with_code(&e, code);
    error = file.string() + ": " + zip_error_strerror(&e);
    zip_error_fini(&e);
    return nullptr;
  }
  std::unique_ptr<Archive> a(new Archive(z));
  a->ReadCatalogue();
  return a;
}

Archive::~Archive() { zip_discard(zip_); }

std::optional<std::string> Archive::Read(const std::string& entry) const {
  const std::string name = NormalEntry(entry);
  zip_stat_t st;
  // The size must be known, because the buffer is made from it before reading.
  if (name.empty() || zip_stat(zip_, name.c_str(), 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE)) return std::nullopt;
  zip_file_t* f = zip_fopen(zip_, name.c_str(), 0);
  if (!f) return std::nullopt;
  std::string bytes(static_cast<size_t>(st.size), '\0');
  zip_int64_t n = bytes.empty() ? 0 : zip_fread(f, bytes.data(), bytes.size());
  zip_fclose(f);
  // A short read counts as a failure, while an empty entry comes back as an empty string.
  if (n < 0 || static_cast<zip_uint64_t>(n) != st.size) return std::nullopt;
  return bytes;
}

const ArchiveModel* Archive::Model(const std::string& model) const {
  auto it = models_.find(NormalEntry(model));
  return it == models_.end() ? nullptr : &it->second;
}

void Archive::ReadCatalogue() {
  std::optional<std::string> text = Read("PluginFurnitureCatalog.properties");
  if (!text) return;
  std::map<std::string, std::map<std::string, std::string>> byIndex;  // "12" -> key -> value
  std::istringstream in(*text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || line[0] == '!') continue;
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    const size_t hash = key.find('#');
    if (hash == std::string::npos) continue;
    // "icon#12=/a.png" becomes byIndex["12"]["icon"], which brings the lines of one model together
    // whatever their order in the file.
    byIndex[key.substr(hash + 1)][key.substr(0, hash)] = PropertiesToUtf8(value);
  }
  for (auto& [index, keys] : byIndex) {
    if (!keys.count("model")) continue;
    ArchiveModel m;
    m.icon = NormalEntry(keys["icon"]);
    if (keys.count("modelRotation")) {
      std::istringstream r(keys["modelRotation"]);
      std::array<float, 9> rot{};
      int n = 0;
      while (n < 9 && r >> rot[n]) ++n;
      // With fewer than nine numbers the model keeps the identity rotation it was made with.
      if (n == 9) m.rotation = rot;
    }
    models_[NormalEntry(keys["model"])] = m;
  }
}

}  // namespace props
