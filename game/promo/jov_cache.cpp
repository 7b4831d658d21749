/*
 * Turns the promotion record into checked bytes and back, and keeps them in a file. Encoding
 * builds the payload first, because the header carries its length and checksum; decoding goes the
 * other way and parses the fields only after the header, length and checksum agree. WritePayload
 * and ReadPayload are mirror images and must change together. JOV_Ads adds the location in the
 * data folder and logs a failed save.
 */
#include "game/promo/jov_cache.h"

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/runtime/facades.h"

namespace jov {
namespace {

constexpr char kMagic[4] = {'K', 'J', 'O', 'V'};
// Magic, version, payload length and checksum: 20 bytes.
constexpr size_t kHeaderSize = 4 + 4 + 8 + 4;
// No cache of ours comes near this; a larger length is damage.
constexpr uint64_t kMaxPayload = 64ull * 1024 * 1024;

// The common reflected CRC-32: the text "123456789" gives 0xCBF43926 and empty input gives 0. The
// table is built once, on the first call, and holds the effect of eight single-bit steps for each
// byte value.
uint32_t Crc32(std::string_view bytes) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t i = 0; i < 256; ++i) {
      uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) c = table[(c ^ b) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// Numbers are split by shifts, lowest byte first, so the result does not depend on the machine's
// byte order. Text("ab") appends 02 00 00 00 and then the two letters, 6 bytes in all.
class Writer {
 public:
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void U64(uint64_t v) {
    for (int i = 0; i < 8; ++i) out_.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void Text(const std::string& s) {
    U32(static_cast<uint32_t>(s.size()));
    out_ += s;
  }
  void Texts(const std::vector<std::string>& list) {
    U32(static_cast<uint32_t>(list.size()));
    for (const std::string& s : list) Text(s);
  }
  std::string& out() { return out_; }

 private:
  std::string out_;
};

// Reads what Writer wrote, from a view it does not own, so the bytes must outlive it. pos_ never
// passes the end, which keeps in_.size() - pos_ from wrapping; each check therefore compares a
// length with what is left instead of adding it to pos_.
class Reader {
 public:
  explicit Reader(std::string_view in) : in_(in) {}
  bool U32(uint32_t& v) {
    if (in_.size() - pos_ < 4) return false;
    v = 0;
    // The cast to unsigned char matters where char is signed: a byte 0xFF would otherwise widen to
    // 0xFFFFFFFF and spoil the higher bytes.
    for (int i = 0; i < 4; ++i) v |= static_cast<uint32_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 4;
    return true;
  }
  bool U64(uint64_t& v) {
    if (in_.size() - pos_ < 8) return false;
    v = 0;
    for (int i = 0; i < 8; ++i) v |= static_cast<uint64_t>(static_cast<unsigned char>(in_[pos_ + i])) << (8 * i);
    pos_ += 8;
    return true;
  }
  bool Text(std::string& s) {
    uint32_t n = 0;
    // U32 has already moved past the length here, so the rest is measured from the first byte of
    // the text.
    if (!U32(n) || in_.size() - pos_ < n) return false;
    s.assign(in_.substr(pos_, n));
    pos_ += n;
    return true;
  }
  bool Texts(std::vector<std::string>& list) {
    uint32_t n = 0;
    // Tested before the resize, so a damaged count cannot ask for huge memory: with 10 bytes left,
    // 10 / 4 allows 2 texts.
    if (!U32(n) || n > (in_.size() - pos_) / 4) return false;  // every text takes at least its length
    list.resize(n);
    for (std::string& s : list)
      if (!Text(s)) return false;
    return true;
  }
  bool atEnd() const { return pos_ == in_.size(); }
  size_t left() const { return in_.size() - pos_; }

 private:
  std::string_view in_;
  size_t pos_ = 0;
};

// Fields carry no names or tags; their order is the format. Two texts swapped here but not in
// ReadPayload would still decode without an error, each into the other's field.
void WritePayload(Writer& w, const JOV_Data& d) {
  const RemoteSettings_JOV& r = d.remoteSettings_JOV;
  for (const std::string* s :
       {&r.unityAdsIOS, &r.unityAdsGP, &r.admobIOSAppID, &r.admobIOSInterstitial, &r.admobIOSRewarded,
        &r.admobIOSBanner, &r.admobIOSNative, &r.admobGPAppID, &r.admobGPInterstitial, &r.admobGPRewarded,
        &r.admobGPBanner, &r.admobGPNative, &r.creativeGroup})
    w.Text(*s);
  w.U32(static_cast<uint32_t>(d.appsList.gameList.size()));
  for (const AppData_Struct& app : d.appsList.gameList) {
    w.Text(app.name);
    w.Text(app.playStoreLink);
    w.Text(app.appStoreLink);
    w.Texts(app.imageUrls);
  }
  w.Texts(d.creativeGroup.appNames_GP);
  w.Texts(d.creativeGroup.appNames_IOS);
}

// Fills d as it goes, so after a false return it may be half filled and has to be dropped.
bool ReadPayload(Reader& in, JOV_Data& d) {
  RemoteSettings_JOV& r = d.remoteSettings_JOV;
  for (std::string* s :
       {&r.unityAdsIOS, &r.unityAdsGP, &r.admobIOSAppID, &r.admobIOSInterstitial, &r.admobIOSRewarded,
        &r.admobIOSBanner, &r.admobIOSNative, &r.admobGPAppID, &r.admobGPInterstitial, &r.admobGPRewarded,
        &r.admobGPBanner, &r.admobGPNative, &r.creativeGroup})
    if (!in.Text(*s)) return false;
  uint32_t games = 0;
  // Every entry takes at least its four counts.
  if (!in.U32(games) || games > in.left() / 16) return false;
  // The count is bounded by now: 40 bytes left allow 40 / 16 = 2 entries.
  d.appsList.gameList.resize(games);
  for (AppData_Struct& app : d.appsList.gameList)
    if (!in.Text(app.name) || !in.Text(app.playStoreLink) || !in.Text(app.appStoreLink) || !in.Texts(app.imageUrls))
      return false;
  return in.Texts(d.creativeGroup.appNames_GP) && in.Texts(d.creativeGroup.appNames_IOS);
}

// write may take only part of the bytes. If 60 of 100 go out, the view shrinks to the last 40 and
// the loop goes on; an interrupted call is simply repeated.
bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

std::string EncodeJOV_Data(const JOV_Data& data) {
  Writer payload;
  WritePayload(payload, data);
  Writer w;
  w.out().append(kMagic, 4);
  w.U32(kCacheVersion);
  w.U64(payload.out().size());
  w.U32(Crc32(payload.out()));
  w.out() += payload.out();
  // out() returns a reference, so without the move the whole buffer would be copied.
  return std::move(w.out());
}

std::optional<JOV_Data> DecodeJOV_Data(std::string_view bytes, std::string& why) {
  if (bytes.size() < kHeaderSize) {
    why = "it is shorter than its header";
    return std::nullopt;
  }
  if (std::memcmp(bytes.data(), kMagic, 4) != 0) {
    why = "it is not a cache file of this game";
    return std::nullopt;
  }
  Reader header(bytes.substr(4, kHeaderSize - 4));
  uint32_t version = 0, crc = 0;
  uint64_t length = 0;
  // These three reads need 4 + 8 + 4 = 16 bytes, exactly what the header view holds after the size
  // check above, so their results are not tested.
  header.U32(version);
  header.U64(length);
  header.U32(crc);
  // Versions from 1 up to kCacheVersion pass. After a raise to 2, a version 1 file would still
  // reach ReadPayload, which must then know its layout.
  if (version > kCacheVersion) {
    why = "it was written by a later version (" + std::to_string(version) + ")";
    return std::nullopt;
  }
  if (version == 0) {
    why = "its version is damaged";
    return std::nullopt;
  }
  const std::string_view payload = bytes.substr(kHeaderSize);
  // The length must match exactly. A header saying 100 with 80 bytes present reads as cut off, one
  // with 120 present as a mismatch.
  if (length > kMaxPayload || payload.size() != length) {
    why = payload.size() < length ? "it is cut off" : "its length does not match";
    return std::nullopt;
  }
  if (Crc32(payload) != crc) {
    why = "its checksum does not match";
    return std::nullopt;
  }
  Reader in(payload);
  JOV_Data data;
  // Bytes left over after the last field also refuse the record.
  if (!ReadPayload(in, data) || !in.atEnd()) {
    why = "its records are damaged";
    return std::nullopt;
  }
  return data;
}

bool WriteCacheFile(const std::filesystem::path& file, const JOV_Data& data, std::string& error) {
  const std::string bytes = EncodeJOV_Data(data);
  // The suffix goes on the full path, so both files share a folder; rename cannot cross file
  // systems.
  const std::filesystem::path temp = file.string() + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    error = std::string("cannot write ") + temp.string() + ": " + std::strerror(errno);
    return false;
  }
  // The data must be on the disk before the rename, or the final name could point at contents a
  // power loss has eaten.
  bool ok = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  // Kept now because close and unlink may change errno.
  const int saved = errno;
  // close stands on the left of && so that the descriptor is released even when the write failed.
  ok = (::close(fd) == 0) && ok;
  if (!ok) {
    error = std::string("cannot write ") + temp.string() + ": " + std::strerror(saved);
    ::unlink(temp.c_str());
    return false;
  }
  if (::rename(temp.c_str(), file.c_str()) != 0) {
    error = std::string("cannot replace ") + file.string() + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    return false;
  }
  // The rename itself reaches the disk with the folder.
  const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : std::filesystem::path(".");
  // The file is already replaced at this point, so a folder that cannot be opened or flushed does
  // not turn the result into a failure.
  if (int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::optional<JOV_Data> ReadCacheFile(const std::filesystem::path& file) {
  std::error_code ec;
  // With the error code overload a failed lookup does not throw; it counts as a missing file.
  if (!std::filesystem::exists(file, ec)) return std::nullopt;
  std::ifstream in(file, std::ios::binary);
  // Stands for the case where the stream does not open; otherwise DecodeJOV_Data replaces it with
  // its own reason on failure.
  std::string why = "it cannot be opened";
  std::optional<JOV_Data> data;
  if (in) {
    std::ostringstream bytes;
    bytes << in.rdbuf();
    data = DecodeJOV_Data(bytes.str(), why);
  }
  if (!data) engine::Debug::Log("The promotion cache " + file.string() + " is not used: " + why);
  return data;
}

std::filesystem::path JOV_Ads::CacheFile() {
  const std::string& dir = engine::Application::persistentDataPath();
  if (dir.empty()) return {};
  // kCacheFileName begins with a slash, so the folder needs none at its end.
  return dir + kCacheFileName;
}

bool JOV_Ads::SaveJOV_DataFile(const JOV_Data& data) {
  const std::filesystem::path file = CacheFile();
  // Preset for an empty path, where && skips WriteCacheFile and nothing else would fill in the
  // reason.
  std::string error = "there is no data folder";
  if (!file.empty() && WriteCacheFile(file, data, error)) return true;
  engine::Debug::Log("The promotion cache is not saved: " + error);
  return false;
}

std::optional<JOV_Data> JOV_Ads::GetData() {
  const std::filesystem::path file = CacheFile();
  if (file.empty()) return std::nullopt;
  return ReadCacheFile(file);
}

}  // namespace jov
