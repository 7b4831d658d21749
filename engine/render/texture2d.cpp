/*
 * Turns encoded picture bytes into tightly packed RGBA rows, bottom row first. Decode loads and
 * converts through SDL, then hands the pixels to FromRgba, which checks the size and gives each
 * texture its serial.
 */
#include "engine/render/texture2d.h"

#include <SDL2/SDL_image.h>

#include <algorithm>
#include <atomic>

namespace engine {
namespace {

// Atomic, so textures made on different threads get different serials; the first is 1.
std::atomic<uint64_t> g_serial{0};

constexpr int kMaxSide = 4096;

}  // namespace

std::shared_ptr<Texture2D> Texture2D::FromRgba(int width, int height, std::vector<uint8_t> pixels) {
  // Widening before the multiplication keeps large sizes from overflowing int.
  if (width <= 0 || height <= 0 || pixels.size() != static_cast<size_t>(width) * height * 4) return nullptr;
  auto t = std::shared_ptr<Texture2D>(new Texture2D());
  t->width_ = width;
  t->height_ = height;
  t->pixels_ = std::move(pixels);
  t->serial_ = ++g_serial;
  return t;
}

std::shared_ptr<Texture2D> Texture2D::Decode(std::string_view bytes, std::string& error) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT32_MAX)) {
    error = "no picture data";
    return nullptr;
  }
  SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
  // The 1 makes IMG_Load_RW close rw, even when loading fails.
  SDL_Surface* surface = rw ? IMG_Load_RW(rw, 1) : nullptr;
  if (!surface) {
    error = std::string("not a picture: ") + IMG_GetError();
    return nullptr;
  }
  std::shared_ptr<Texture2D> out;
  // The failures from here on set error and fall through, so that surface is still freed.
  if (surface->w > kMaxSide || surface->h > kMaxSide) {
    error = "the picture is larger than " + std::to_string(kMaxSide) + " pixels a side";
  } else if (SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_ABGR8888, 0)) {
    const size_t row = static_cast<size_t>(rgba->w) * 4;
    std::vector<uint8_t> packed(row * static_cast<size_t>(rgba->h));
    // Rows are copied one by one because pitch may include padding, and flipped on the way: with 3
    // rows, row 0 goes to row 2.
    for (int y = 0; y < rgba->h; ++y)
      std::copy_n(static_cast<const uint8_t*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch, row,
                  packed.data() + static_cast<size_t>(rgba->h - 1 - y) * row);
    out = FromRgba(rgba->w, rgba->h, std::move(packed));
    SDL_FreeSurface(rgba);
  } else {
    error = std::string("the picture cannot be converted: ") + SDL_GetError();
  }
  SDL_FreeSurface(surface);
  return out;
}

}  // namespace engine
