// A furniture archive (.sh3f): a zip of OBJ models, their MTL materials and
// textures, icons, and PluginFurnitureCatalog.properties, which names each
// model's icon and the rotation that stands it upright.
#pragma once

#include <array>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>

struct zip;

namespace props {

struct ArchiveModel {
  std::string icon;              // inside the archive, without the leading slash
  std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};  // rows of the model's rotation
};

class Archive {
 public:
  // Null with `error` when the file is missing or not a zip.
  static std::unique_ptr<Archive> Open(const std::filesystem::path& file, std::string& error);
  ~Archive();
  Archive(const Archive&) = delete;
  Archive& operator=(const Archive&) = delete;

  // The bytes of an entry ("a/b.obj"; a leading slash and "./" parts are
  // ignored, "../" is resolved); nothing when there is no such entry.
  std::optional<std::string> Read(const std::string& entry) const;
  // What the archive's catalogue says of the model at `model`, if anything.
  const ArchiveModel* Model(const std::string& model) const;

 private:
  explicit Archive(zip* z) : zip_(z) {}
  void ReadCatalogue();
  zip* zip_;
  std::map<std::string, ArchiveModel> models_;
};

// "a/b/../c/./d.png" -> "a/c/d.png"; a leading slash dropped.
std::string NormalEntry(const std::string& path);
// ISO-8859-1 text with \uXXXX escapes, as Java properties files are, to UTF-8.
std::string PropertiesToUtf8(const std::string& value);

}  // namespace props
