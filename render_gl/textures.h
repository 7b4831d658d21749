// Textures of the renderer: pictures decoded with SDL2_image from the content
// folder's resources ("Icons/teacup" is resources/Icons/teacup.png), and
// rendered text (SDL2_ttf: the game's rounded font, Quicksand, or DejaVu Sans
// where it is missing) kept between frames so unchanged text is never
// rendered again.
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

#include "engine/core/math.h"

namespace engine {
class Resources;
class Texture2D;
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

// The one way a picture reaches the GPU: RGBA pixels, 8 bits a channel, as
// pictures store them (sRGB: the scene shader turns a lit surface's colours
// into linear light and back), the first row sampled at v = 0 (the bottom,
// for pictures and text, which are uploaded bottom row first), with a full
// mipmap chain and trilinear filtering. Every texture of the game goes
// through here: meshes' colour maps, sprites, UI pictures and text.
std::unique_ptr<Texture> UploadRgba(const void* pixels, int width, int height);
// The same from an SDL surface of any format, its top row first as SDL keeps
// it (flipped on the way up); null when it cannot be converted.
std::unique_ptr<Texture> UploadSurface(SDL_Surface* surface);

class TextureCache {
 public:
  // Pictures are looked up in each resources folder in turn (the designers'
  // content, then the generated content).
  explicit TextureCache(std::vector<std::filesystem::path> resourcesDirs);
  // The picture at a texture path; null when there is none (warned once per path).
  const Texture* Picture(const std::string& path);
  // A sprite asset as the UI draws it: its picture (null when it has none)
  // and, for a sprite with valid slice borders, the borders (left, bottom,
  // right, top) in canvas units and as fractions of the picture. Bad borders
  // are logged once per sprite, and the sprite is drawn unsliced.
  struct SpriteLook {
    const Texture* picture = nullptr;
    bool sliced = false;
    engine::Vec4 borderUnits, borderUv;
  };
  SpriteLook Sprite(engine::Resources& resources, const std::string& spritePath);
  // The same for a sprite made at run time (never sliced).
  const Texture* SpritePicture(engine::Resources& resources, const std::string& spritePath) {
    return Sprite(resources, spritePath).picture;
  }
  // A picture made at run time, uploaded on first use; dropped once no one
  // holds the picture any more.
  const Texture* RuntimePicture(const std::shared_ptr<const engine::Texture2D>& picture);
  const Texture& white() const { return *white_; }
  size_t bytes() const { return bytes_; }

 private:
  std::vector<std::filesystem::path> dirs_;
  std::map<std::string, std::unique_ptr<Texture>, std::less<>> pictures_;  // null: missing
  struct SpriteEntry {
    std::string texture;
    bool sliced = false;
    engine::Vec4 borderUnits, borderUv;
  };
  std::map<std::string, SpriteEntry, std::less<>> sprites_;
  struct Runtime {
    std::weak_ptr<const engine::Texture2D> picture;
    std::unique_ptr<Texture> texture;
  };
  std::map<uint64_t, Runtime> runtime_;
  std::unique_ptr<Texture> white_;
  size_t bytes_ = 0;
};

enum class TextAlign { Left, Center, Right };
enum class FontWeight { Normal, Bold };

// The font files text is drawn with: the game's rounded font, Quicksand
// (fonts-quicksand), found in `fontsDir`; where it is missing, DejaVu Sans
// (fonts-dejavu-core), said once in the log. A missing bold face is drawn
// with the normal one. Both empty: no font at all (logged as an error).
// Quicksand has Latin letters only: a text with a letter or sign it lacks
// (the tutorial's pointing hand) is drawn whole in DejaVu Sans, the
// `symbols` faces.
struct FontFaces {
  std::string normal, bold;
  bool fallback = false;  // DejaVu Sans in place of Quicksand
  std::string symbols, symbolsBold;
};
FontFaces FindFontFaces(const std::filesystem::path& fontsDir = "/usr/share/fonts/truetype");

// Text rendered white (tinted when drawn), by content, weight, pixel size,
// wrap width and alignment. Entries not drawn for a while are dropped.
class TextCache {
 public:
  explicit TextCache(FontFaces faces = FindFontFaces());
  ~TextCache();
  TextCache(const TextCache&) = delete;
  TextCache& operator=(const TextCache&) = delete;

  bool ready() const { return !faces_.normal.empty(); }
  const FontFaces& faces() const { return faces_; }
  // Null for empty text or when no font could be opened.
  const Texture* Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align,
                     FontWeight weight = FontWeight::Normal);
  // Drops what was not used in the last `frames` calls to EndFrame.
  void EndFrame(int frames = 120);
  size_t entries() const { return entries_.size(); }
  uint64_t renders() const { return renders_; }  // texts rendered so far
  size_t bytes() const;

 private:
  TTF_Font* Font(const std::string& path, int pixelSize);
  using Key = std::tuple<std::string, int, int, int, int>;
  struct Entry {
    std::unique_ptr<Texture> texture;
    uint64_t lastUsed = 0;
  };
  FontFaces faces_;
  std::map<std::pair<std::string, int>, TTF_Font*> fonts_;
  std::map<Key, Entry> entries_;
  uint64_t frame_ = 0;
  uint64_t renders_ = 0;
};

}  // namespace gl
