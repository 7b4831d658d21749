// Fuzzes the promotion cache reader: any bytes are refused with a reason or
// read as one whole record, which then writes back to the very same bytes.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/promo/jov_cache.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  std::string why;
  auto record = jov::DecodeJOV_Data(bytes, why);
  if (!record && why.empty()) __builtin_trap();  // a refusal always says why
  if (record && jov::EncodeJOV_Data(*record) != bytes) __builtin_trap();
  return 0;
}
