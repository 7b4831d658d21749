/*
 * Makes a small furniture archive in memory and writes it out as a zip. The constructor fills a
 * map of entries with a good model, its material, pictures and catalogue; a test swaps or empties
 * entries, then calls Write. Nothing reaches the archive file before that call.
 */
#include "tests/tools/prop_fixture.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_image.h>
#include <zip.h>

#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace prop_test {

// Red is the top byte of rgba and alpha the lowest: 0x996633ff is red 99, green 66, blue 33,
// opaque. The picture goes through a temporary file with a random name, deleted once its bytes are
// read.
std::string Png(int w, int h, unsigned rgba) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA8888);
  SDL_FillRect(s, nullptr, rgba);
  const std::filesystem::path file =
      std::filesystem::temp_directory_path() / ("knk-png-" + std::to_string(std::random_device{}()) + ".png");
  IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  std::ifstream in(file, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  std::filesystem::remove(file);
  return bytes.str();
}

std::string BoxObj(bool withUvs) {
  std::ostringstream o;
  o << "mtllib box.mtl\n";
  // 1 wide (x), 2 high (y), 3 deep (z), from the origin.
  for (int i = 0; i < 8; ++i) o << "v " << (i & 1) * 1 << ' ' << ((i >> 1) & 1) * 2 << ' ' << ((i >> 2) & 1) * 3 << "\n";
  if (withUvs) o << "vt 0 0\nvt 2 0\nvt 2 2\nvt 0 2\n";
  // Splits a quad into triangles a-b-c and a-c-d. OBJ counts vertices from 1, so corner 8 is i =
  // 7, the point (1, 2, 3). Keep the corners counter-clockwise seen from outside: the import test
  // checks which way each triangle faces.
  auto face = [&](int a, int b, int c, int d) {
    if (withUvs)
      o << "f " << a << "/1 " << b << "/2 " << c << "/3\nf " << a << "/1 " << c << "/3 " << d << "/4\n";
    else
      o << "f " << a << ' ' << b << ' ' << c << "\nf " << a << ' ' << c << ' ' << d << "\n";
  };
  o << "usemtl Red\n";
  face(1, 3, 4, 2);  // z = 0
  face(5, 6, 8, 7);  // z = 3
  face(1, 5, 7, 3);  // x = 0
  o << "usemtl Wood\n";
  face(2, 4, 8, 6);  // x = 1
  face(1, 2, 6, 5);  // y = 0
  face(3, 7, 8, 4);  // y = 2
  return o.str();
}

std::string BoxMtl() { return "newmtl Red\nKd 0.8 0.1 0.1\n\nnewmtl Wood\nKd 0.5 0.4 0.3\nmap_Kd wood.png\n"; }

FixtureArchive::FixtureArchive() {
  entries["toys/box/box.obj"] = BoxObj();
  entries["toys/box/box.mtl"] = BoxMtl();
  entries["toys/box/wood.png"] = Png(1024, 8, 0x996633ffu);
  entries["toys/box.png"] = Png(128, 128);
  entries["PluginFurnitureCatalog.properties"] =
      "id=Test\nname#1=Box\nicon#1=/toys/box.png\nmodel#1=/toys/box/box.obj\nwidth#1=10\ndepth#1=30\nheight#1=20\n"
      "creator#1=Tester\n";
}

void FixtureArchive::Write(const std::filesystem::path& file) const {
  std::filesystem::remove(file);
  int code = 0;
  zip_t* z = zip_open(file.string().c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
  if (!z) throw std::runtime_error("cannot write the fixture archive " + file.string());
  std::vector<std::string> keep;  // libzip reads the buffers when the archive closes
  // Without this a growing vector would move its strings, and the pointers already handed to
  // libzip would dangle.
  keep.reserve(entries.size());
  for (const auto& [name, bytes] : entries) {
    if (!bytes) continue;
    keep.push_back(*bytes);
    zip_source_t* src = zip_source_buffer(z, keep.back().data(), keep.back().size(), 0);
    zip_file_add(z, name.c_str(), src, ZIP_FL_OVERWRITE);
  }
  zip_close(z);
}

TempDir::TempDir() {
  path_ = std::filesystem::temp_directory_path() / ("knk-props-" + std::to_string(std::random_device{}()));
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  std::error_code ec;
  // The error_code form does not throw, as a destructor must not.
  std::filesystem::remove_all(path_, ec);
}

}  // namespace prop_test
