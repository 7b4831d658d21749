// Fuzzes the three promotion files' parsers: any text is refused with a
// reason or parsed, never a crash; what parses writes out and parses again
// to the same record.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "game/promo/jov_records.h"

namespace {

template <class Parse>
void Check(std::string_view text, Parse parse) {
  std::string why;
  auto record = parse(text, why);
  if (!record) {
    if (why.empty()) __builtin_trap();
    return;
  }
  std::string again;
  auto back = parse(jov::ToJson(*record), again);
  if (!back || !(*back == *record)) __builtin_trap();
}

}  // namespace

// The text goes to one parser by its length's remainder by three, so each
// run parses once; mutations that change the length reach the other two.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  switch (size % 3) {
    case 0: Check(text, jov::ParseRemoteSettings); break;
    case 1: Check(text, jov::ParseCreativeGroup); break;
    default: Check(text, jov::ParseAppsList); break;
  }
  return 0;
}
