// Fuzzes the input-script parser: any bytes are refused with a message or
// parsed, never a crash.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/input_script.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string error;
  auto script = app::ParseInputScript(std::string_view(reinterpret_cast<const char*>(data), size), error);
  if (!script && error.empty()) __builtin_trap();  // a refusal always says why
  return 0;
}
