// A picture made at run time (a downloaded creative): RGBA pixels, the
// first row the bottom of the picture, decoded from PNG or JPEG bytes with
// SDL2_image. The renderer uploads it the first time it is drawn and drops
// its copy when the last owner lets go.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Texture2D {
 public:
  // Null, with the reason in `error`, when the bytes are no picture.
  static std::shared_ptr<Texture2D> Decode(std::string_view bytes, std::string& error);
  static std::shared_ptr<Texture2D> FromRgba(int width, int height, std::vector<uint8_t> pixels);

  int width() const { return width_; }
  int height() const { return height_; }
  const std::vector<uint8_t>& pixels() const { return pixels_; }
  uint64_t serial() const { return serial_; }  // unique for the process

 private:
  Texture2D() = default;
  int width_ = 0, height_ = 0;
  std::vector<uint8_t> pixels_;
  uint64_t serial_ = 0;
};

}  // namespace engine
