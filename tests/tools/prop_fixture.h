// Tiny furniture archives for the prop importer's tests, written with libzip
// into a temporary folder: a box model with a coloured and a textured
// material, its icon, and the archive's catalogue, each part replaceable.
#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace prop_test {

// A PNG of w x h pixels of one colour (RGBA).
std::string Png(int w, int h, unsigned rgba = 0xff3366ffu);

// The box: 12 triangles, 1 x 2 x 3 units; faces 0-5 (the sides) use "Red",
// faces 6-11 use "Wood" (textured with wood.png) and carry uvs.
std::string BoxObj(bool withUvs = true);
std::string BoxMtl();

// An archive: entry name -> bytes (an empty optional leaves it out).
struct FixtureArchive {
  std::map<std::string, std::optional<std::string>> entries;
  FixtureArchive();  // the good box under "toys/box/box.obj", icon "toys/box.png", catalogue
  void Write(const std::filesystem::path& file) const;
};

// A fresh temporary folder, removed with the object.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace prop_test
