/*
 * Turns pixels, image files and text into mipmapped GL textures and keeps them for reuse. Surfaces
 * from the image and font libraries are converted and flipped in one function, which hands the
 * packed rows to the single upload function; run-time pictures go to that upload directly. The
 * caches own the textures and hand out raw pointers, so a caller may hold one only while its entry
 * lives. File pictures stay as long as their cache, run-time pictures go after their source dies,
 * and rendered text goes after a number of unused frames. All of it needs a current GL context,
 * destruction included.
 */
#include "render_gl/textures.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <array>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/scene/resources.h"

namespace gl {

Texture::~Texture() {
  if (id) glDeleteTextures(1, &id);
}

// Leaves the new texture bound on the active unit, so a caller that had another one bound there
// must bind it again.
std::unique_ptr<Texture> UploadRgba(const void* pixels, int width, int height) {
  auto t = std::make_unique<Texture>();
  t->width = width;
  t->height = height;
  glGenTextures(1, &t->id);
  glBindTexture(GL_TEXTURE_2D, t->id);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               pixels);
  // Mipmaps: a picture seen small samples a level of about its own size, so
  // it neither shimmers nor reads a whole big picture per pixel.
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

std::unique_ptr<Texture> UploadSurface(SDL_Surface* surface) {
  // Gives four bytes in the order R, G, B, A on a little-endian machine, which is what the GL_RGBA
  // upload reads. The result is a new surface freed below; the one passed in still belongs to the
  // caller.
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0);
  if (!rgba) return nullptr;
  const size_t row = static_cast<size_t>(rgba->w) * 4;
  std::vector<uint8_t> packed(row * static_cast<size_t>(rgba->h));
  // Rows are copied one at a time because the surface's pitch may be wider than its pixels, and
  // because the order is turned over: of three rows, row 0 lands in row 2, so the picture's bottom
  // comes first.
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, row,
                packed.data() + static_cast<size_t>(rgba->h - 1 - y) * row);
  auto t = UploadRgba(packed.data(), rgba->w, rgba->h);
  SDL_FreeSurface(rgba);
  return t;
}

namespace {

// Imported props' textures tile (their models' uvs run past 0 and 1);
// every other picture is clamped at its edges.
void RepeatIfTiled(const std::string& path, const Texture& t) {
  // Matched on the path as the caller wrote it. The clamping set during the upload is overridden
  // here, and the texture has to be bound again for that.
  if (!path.starts_with("Props/Textures/")) return;
  glBindTexture(GL_TEXTURE_2D, t.id);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
}

// With the mipmaps, a third more than the picture itself.
size_t BytesOf(const Texture& t) { return static_cast<size_t>(t.width) * t.height * 4 * 4 / 3; }

}  // namespace

TextureCache::TextureCache(std::vector<std::filesystem::path> resourcesDirs) : dirs_(std::move(resourcesDirs)) {
  const std::array<uint8_t, 4> white{255, 255, 255, 255};
  white_ = UploadRgba(white.data(), 1, 1);
}

// The map owns the result and no entry is erased, so the pointer holds as long as the cache. An
// empty path is a plain "no picture" and logs nothing.
const Texture* TextureCache::Picture(const std::string& path) {
  if (path.empty()) return nullptr;
  if (auto it = pictures_.find(path); it != pictures_.end()) return it->second.get();
  std::unique_ptr<Texture> texture;
  // A path may not leave the resources folder.
  std::filesystem::path relative(path);
  // Looks at whole path parts: "Icons/../x" is refused, while a name such as "a..b" passes. A
  // refused path skips the search and ends up as a missing picture.
  bool safe = relative.is_relative() && std::none_of(relative.begin(), relative.end(), [](const auto& part) {
    return part == "..";
  });
  bool found = false;
  for (const auto& dir : dirs_) {
    if (!safe || found) break;
    // The extension is appended, not replaced, so a dot within the name survives. Within one
    // folder .png wins over .jpg, but a .jpg in an earlier folder wins over a .png in a later one.
    for (const char* ext : {".png", ".jpg"}) {
      std::filesystem::path file = dir / (path + ext);
      std::error_code ec;
      if (!std::filesystem::is_regular_file(file, ec)) continue;
      // Set before decoding, so a file that cannot be read still ends the search and no later
      // folder stands in for it.
      found = true;
      if (SDL_Surface* s = IMG_Load(file.string().c_str())) {
        texture = UploadSurface(s);
        SDL_FreeSurface(s);
      } else {
        engine::Debug::LogWarning("Renderer: " + file.string() + " cannot be decoded: " + IMG_GetError());
      }
      break;
    }
  }
  if (!texture) engine::Debug::LogWarning("Renderer: no picture for the texture \"" + path + "\"; drawn plain");
  if (texture) {
    RepeatIfTiled(path, *texture);
    // Counts the mipmaps too: a 256 x 256 picture adds 262144 * 4 / 3 = 349525 bytes.
    bytes_ += BytesOf(*texture);
  }
  // A null is stored as well, which keeps a missing picture from being searched for and logged
  // again on the next call.
  return pictures_.emplace(path, std::move(texture)).first->second.get();
}

TextureCache::SpriteLook TextureCache::Sprite(engine::Resources& resources, const std::string& spritePath) {
  if (spritePath.empty()) return {};
  auto it = sprites_.find(spritePath);
  if (it == sprites_.end()) {
    // Stored even when the asset does not load: its texture path is then empty, so later calls get
    // a null picture without asking the resources again.
    SpriteEntry entry;
    if (const engine::Sprite* sprite = resources.LoadAsset<engine::Sprite>(spritePath)) {
      entry.texture = sprite->texture;
      if (sprite->hasBorder()) {
        if (std::string problem = sprite->BorderProblem(); !problem.empty()) {
          engine::Debug::LogWarning("Renderer: the sprite \"" + spritePath + "\" cannot be sliced: " + problem +
                                    "; drawn stretched whole");
        } else {
          const engine::Vec4 b = sprite->border;
          // With 50 pixels per unit the factor is 2, so a border of 10 pixels becomes 20 canvas
          // units. Zero or negative values count as 100, which gives a factor of 1.
          const float units = 100.0f / (sprite->pixelsPerUnit > 0 ? sprite->pixelsPerUnit : 100.0f);
          entry.sliced = true;
          entry.borderUnits = {b.x * units, b.y * units, b.z * units, b.w * units};
          entry.borderUv = {b.x / sprite->size.x, b.y / sprite->size.y, b.z / sprite->size.x, b.w / sprite->size.y};
        }
      }
    }
    it = sprites_.emplace(spritePath, std::move(entry)).first;
  }
  const SpriteEntry& e = it->second;
  return {Picture(e.texture), e.sliced, e.borderUnits, e.borderUv};
}

const Texture* TextureCache::RuntimePicture(const std::shared_ptr<const engine::Texture2D>& picture) {
  if (!picture) return nullptr;
  // Each call first sweeps out textures whose source has died. The bytes are subtracted before the
  // erase, while the size can still be read.
  for (auto it = runtime_.begin(); it != runtime_.end();) {
    if (it->second.picture.expired()) {
      bytes_ -= BytesOf(*it->second.texture);
      it = runtime_.erase(it);
    } else {
      ++it;
    }
  }
  // Found by serial alone, so pixels changed under the same serial are not uploaded again.
  auto it = runtime_.find(picture->serial());
  if (it == runtime_.end()) {
    Runtime entry{picture, UploadRgba(picture->pixels().data(), picture->width(), picture->height())};
    bytes_ += BytesOf(*entry.texture);
    it = runtime_.emplace(picture->serial(), std::move(entry)).first;
  }
  return it->second.texture.get();
}

FontFaces FindFontFaces(const std::filesystem::path& fontsDir) {
  auto present = [](const std::filesystem::path& file) {
    std::error_code ec;
    return std::filesystem::is_regular_file(file, ec);
  };
  FontFaces faces;
  const std::filesystem::path quicksand = fontsDir / "quicksand", dejavu = fontsDir / "dejavu";
  // The symbol faces are filled in on this branch only. With DejaVu Sans as the main font they
  // stay empty, and the glyph check in Get is skipped.
  if (present(quicksand / "Quicksand-Medium.ttf")) {
    faces.normal = (quicksand / "Quicksand-Medium.ttf").string();
    faces.bold = present(quicksand / "Quicksand-Bold.ttf") ? (quicksand / "Quicksand-Bold.ttf").string() : faces.normal;
    if (present(dejavu / "DejaVuSans.ttf")) {
      faces.symbols = (dejavu / "DejaVuSans.ttf").string();
      faces.symbolsBold =
          present(dejavu / "DejaVuSans-Bold.ttf") ? (dejavu / "DejaVuSans-Bold.ttf").string() : faces.symbols;
    }
    return faces;
  }
  if (present(dejavu / "DejaVuSans.ttf")) {
    faces.normal = (dejavu / "DejaVuSans.ttf").string();
    faces.bold = present(dejavu / "DejaVuSans-Bold.ttf") ? (dejavu / "DejaVuSans-Bold.ttf").string() : faces.normal;
    faces.fallback = true;
    engine::Debug::LogWarning("Renderer: the game's font Quicksand is not installed (fonts-quicksand); texts are drawn in "
                              "DejaVu Sans");
    return faces;
  }
  engine::Debug::LogError("Renderer: neither Quicksand (fonts-quicksand) nor DejaVu Sans (fonts-dejavu-core) is "
                          "installed in " + fontsDir.string() + "; texts are not drawn");
  return faces;
}

TextCache::TextCache(FontFaces faces) : faces_(std::move(faces)) {
  if (!TTF_WasInit() && TTF_Init() != 0) {
    engine::Debug::LogError(std::string("Renderer: text cannot be drawn: ") + TTF_GetError());
    // Without faces ready() is false, so Get returns null before it tries to open a font.
    faces_ = {};
  }
}

TextCache::~TextCache() {
  entries_.clear();
  // Fonts have to be closed before TTF_Quit shuts the library down; the map also holds nulls for
  // fonts that failed to open.
  for (auto& [key, font] : fonts_)
    if (font) TTF_CloseFont(font);
  if (TTF_WasInit()) TTF_Quit();
}

TTF_Font* TextCache::Font(const std::string& path, int pixelSize) {
  std::pair key{path, pixelSize};
  if (auto it = fonts_.find(key); it != fonts_.end()) return it->second;
  TTF_Font* font = TTF_OpenFont(path.c_str(), pixelSize);
  if (!font) engine::Debug::LogError("Renderer: the font " + path + " cannot be opened: " + TTF_GetError());
  // A failed open is stored as null, so it is logged once for each path and size.
  fonts_.emplace(std::move(key), font);
  return font;
}

namespace {

// Whether `font` has every letter of the UTF-8 `text` (line breaks aside).
bool HasEveryGlyph(TTF_Font* font, const std::string& text) {
  for (size_t i = 0; i < text.size();) {
    const auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's high bits give the length of the sequence; a stray byte counts as a letter
    // of its own.
    const int length = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 1;
    // Keeps the lead byte's payload, then adds six bits per following byte: E2 82 AC starts as 2,
    // becomes 82 and ends as 20AC (hex).
    Uint32 code = length == 1 ? c : c & (0xFF >> (length + 1));
    for (int k = 1; k < length && i + static_cast<size_t>(k) < text.size(); ++k)
      code = (code << 6) | (static_cast<unsigned char>(text[i + static_cast<size_t>(k)]) & 0x3F);
    i += static_cast<size_t>(length);
    if (code != '\n' && code != '\r' && !TTF_GlyphIsProvided32(font, code)) return false;
  }
  return true;
}

}  // namespace

const Texture* TextCache::Get(const std::string& text, int pixelSize, int wrapWidth, TextAlign align,
                               FontWeight weight) {
  if (text.empty() || !ready()) return nullptr;
  // Clamped before the key is made, so sizes 600 and 512 share one entry.
  pixelSize = std::clamp(pixelSize, 4, 512);
  Key key{text, pixelSize, wrapWidth, static_cast<int>(align), static_cast<int>(weight)};
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    const bool bold = weight == FontWeight::Bold;
    TTF_Font* font = Font(bold ? faces_.bold : faces_.normal, pixelSize);
    if (!font) return nullptr;
    if (!faces_.symbols.empty() && !HasEveryGlyph(font, text))
      if (TTF_Font* symbols = Font(bold ? faces_.symbolsBold : faces_.symbols, pixelSize)) font = symbols;
    // Set before each render, because texts of different alignment share the same font object.
    TTF_SetFontWrappedAlign(font, align == TextAlign::Left     ? TTF_WRAPPED_ALIGN_LEFT
                                  : align == TextAlign::Center ? TTF_WRAPPED_ALIGN_CENTER
                                                               : TTF_WRAPPED_ALIGN_RIGHT);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(font, text.c_str(), SDL_Color{255, 255, 255, 255},
                                                    static_cast<Uint32>(std::max(wrapWidth, 0)));
    Entry entry;
    if (s) {
      entry.texture = UploadSurface(s);
      SDL_FreeSurface(s);
    }
    // Failed renders count too. Their null texture is cached like any other, so they are not tried
    // again while the entry lives.
    ++renders_;
    it = entries_.emplace(std::move(key), std::move(entry)).first;
  }
  it->second.lastUsed = frame_;
  return it->second.texture.get();
}

void TextCache::EndFrame(int frames) {
  ++frame_;
  // A text used at frame 10 with `frames` at 120 survives while the counter is at most 130 and
  // goes at 131. The difference is already 1 for a text drawn in the frame just ended.
  for (auto it = entries_.begin(); it != entries_.end();)
    it = frame_ - it->second.lastUsed > static_cast<uint64_t>(frames) ? entries_.erase(it) : std::next(it);
}

size_t TextCache::bytes() const {
  size_t total = 0;
  for (const auto& [key, entry] : entries_)
    if (entry.texture) total += BytesOf(*entry.texture);
  return total;
}

}  // namespace gl
