// Textures of the renderer: pictures decoded with SDL2_image from the content
// folder's resources ("Icons/teacup" is resources/Icons/teacup.png), and
// rendered text (SDL2_ttf, DejaVu Sans) kept between frames so unchanged
// text is never rendered again.
#pragma once

#include <SDL2/SDL_ttf.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace engine {
class Resources;
}

namespace gl {

struct Texture {
  GLuint id = 0;
  int width = 0, height = 0;
  Texture() = default;
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;
  ~Texture();
};

// Uploads RGBA pixels as they are: the first row is sampled at v = 0 (the
// bottom, for pictures and text, which are uploaded bottom row first).
std::unique_ptr<Texture> UploadRgba(const void* pixels, int width, int height);

class TextureCache {
 public:
  // Pictures are looked up in each resources folder in turn (the designers'
  // content, then the generated content).
  explicit TextureCache(std::vector<std::filesystem::path> resourcesDirs);
  // The picture at a texture path; null when there is none (warned once per path).
  const Texture* Picture(const std::string& path);
  // The picture of a sprite asset by path; null when it has none.
  const Texture* SpritePicture(engine::Resources& resources, const std::string& spritePath);
  const Texture& white() const { return *white_; }
  size_t bytes() const { return bytes_; }

 private:
  std::vector<std::filesystem::path> dirs_;
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> pictures_;  // null: missing
  std::map<std::string, std::string, std::less<>> spriteTextures_;
  std::unique_ptr<Texture> white_;
  size_t bytes_ = 0;
};

enum class TextAlign { Left, Center, Right };

// Text rendered white (tinted when drawn), by content, pixel size, wrap width
// and alignment. Entries not drawn for a while are dropped.
class TextCache {
 public:
  TextCache();
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool ready() const { return !fontPath_.empty(); }
  // Null for empty text or when no font could be opened.
  const Texture* Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align);
  // Drops what was not used in the last `frames` calls to EndFrame.
  void EndFrame(int frames = 120);
  size_t entries() const { return entries_.size(); }
  uint64_t renders() const { return renders_; }  // texts rendered so far
  size_t bytes() const;

 private:
  TTF_Font* Font(int pixelSize);
  using Key = std::tuple<std::string, int, int, int>;
  struct Entry {
    std::unique_ptr<Texture> texture;
    uint64_t lastUsed = 0;
  };
  std::string fontPath_;
  std::map<int, TTF_Font*> fonts_;
  std::map<Key, Entry> entries_;
  uint64_t frame_ = 0;
  uint64_t renders_ = 0;
};

}  // namespace gl
