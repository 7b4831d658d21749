// The cache file of the cross-promotion client: one JOV_Data record in our
// own binary layout, in the data folder as "/JOV_SettingsFile.jov".
//
// Layout, little-endian:
//   magic "KJOV" | version u32 (1) | payload length u64 | CRC-32 of the payload u32 | payload
// The payload is the record's fields in order: a text is its length (u32)
// and its bytes, a list its count (u32) and its elements; the remote
// settings' 13 texts, the apps list, then the creative group.
//
// A write goes to "JOV_SettingsFile.jov.tmp", is flushed to the disk and
// renamed over the old file, so a kill at any moment leaves the old cache or
// the new one. A file that is truncated, damaged, of a later version or
// longer than it says is logged and read as no cache at all.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "game/promo/jov_records.h"

namespace jov {

inline constexpr const char* kCacheFileName = "/JOV_SettingsFile.jov";
inline constexpr uint32_t kCacheVersion = 1;

std::string EncodeJOV_Data(const JOV_Data& data);
// None, with the reason in `why`, unless the bytes are one whole record.
std::optional<JOV_Data> DecodeJOV_Data(std::string_view bytes, std::string& why);

// False, with the reason in `error`, when the file could not be written;
// the old file is then as it was.
bool WriteCacheFile(const std::filesystem::path& file, const JOV_Data& data, std::string& error);
// None when the file is missing; none, with one logged line, when it is unreadable.
std::optional<JOV_Data> ReadCacheFile(const std::filesystem::path& file);

// The file store: the cache file in the running game's data folder.
class JOV_Ads {
 public:
  static std::filesystem::path CacheFile();  // empty without a data folder
  static bool SaveJOV_DataFile(const JOV_Data& data);
  static std::optional<JOV_Data> GetData();
};

}  // namespace jov
