// Preference store: all of the player's progress and settings, kept as typed
// int, float and string values under text keys in one SQLite file.
//
// Every set is written through to the file in its own transaction (WAL,
// synchronous=FULL) before it returns, so a kill or a power cut right after a
// set keeps the value. A PrefBatch groups sets that belong together (a win's
// level, count and cash): Commit writes them in one transaction, so the file
// holds all of them or none. Values are also cached in memory, loaded once at open,
// so gets never touch the file.
//
// The store never throws. A damaged file is moved aside (never overwritten)
// and a fresh one started; when no file can be used at all the store runs in
// memory and the game plays from defaults. A write that fails is logged and
// the value is kept in memory for the rest of the run.
//
// Main thread only.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace engine {

enum class PrefType { Int = 1, Float = 2, String = 3 };

// The alternative's index is the PrefType minus one.
using PrefValue = std::variant<int, float, std::string>;

// Sets collected to be committed together (PrefStore::Commit). A later set
// of the same key in one batch wins.
class PrefBatch {
 public:
  PrefBatch& SetInt(std::string_view key, int value);
  PrefBatch& SetFloat(std::string_view key, float value);
  PrefBatch& SetString(std::string_view key, std::string_view value);
  bool empty() const { return sets_.empty(); }

 private:
  friend class PrefStore;
  std::vector<std::pair<std::string, PrefValue>> sets_;
};

// One stored value for listing; text is the value printed as text (ints in
// decimal, floats in the shortest form that reads back to the same float).
struct PrefEntry {
  std::string key;
  PrefType type;
  std::string text;
};

class PrefStore {
 public:
  // Opens or creates the store file (creating parent folders). Never throws.
  // A file that cannot be opened as a database, or fails SQLite's integrity
  // check, or is another program's database (tables but not our layout), is
  // renamed unchanged to "<name>.corrupt-<N>" (first free N, together with
  // its -wal/-shm companions), one error line names both, and a fresh store
  // is created at the path. If even that fails the store runs in memory only.
  // A file that another process is writing is waited for (a few seconds)
  // rather than failed at once.
  static std::unique_ptr<PrefStore> Open(const std::filesystem::path& file);
  static std::unique_ptr<PrefStore> InMemory();  // for tests and tools
  ~PrefStore();

  PrefStore(const PrefStore&) = delete;
  PrefStore& operator=(const PrefStore&) = delete;

  // Setting a key with another type replaces its old value and type.
  void SetInt(std::string_view key, int value);
  void SetFloat(std::string_view key, float value);
  void SetString(std::string_view key, std::string_view value);

  // Writes every set of the batch in one transaction: after a kill or a power
  // cut the file holds all of them or none. A commit that fails is rolled
  // back, logged once naming its keys, and its values are kept in memory for
  // the rest of the run, so the run itself still sees the whole batch.
  void Commit(const PrefBatch& batch);

  // Each get returns the default when the key is absent or holds another type.
  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = {}) const;

  // How long a write waits for another connection to let go of the file
  // before it fails (a few seconds unless set).
  void SetBusyTimeout(int milliseconds);

  bool HasKey(std::string_view key) const;
  void DeleteKey(std::string_view key);

  std::vector<PrefEntry> List() const;  // sorted by key, for the `prefs list` command
  const std::filesystem::path& file() const { return file_; }  // empty when in memory

 private:
  using Value = PrefValue;
  enum class Attached { Ready, Damaged, Failed, Newer };

  PrefStore() = default;

  Attached Attach(const std::filesystem::path& file, std::string& why);
  void Detach(bool checkpoint);
  bool Prepare(int& rc);  // the upsert and erase statements; false with rc set
  bool LoadValues(std::string& why, int& rc);
  void Put(std::string_view key, Value value);
  int Write(std::string_view key, const Value& value);  // SQLITE_DONE when written
  void Cache(std::string_view key, Value value);

  template <typename T>
  const T* Find(std::string_view key) const;

  std::filesystem::path file_;
  sqlite3* db_ = nullptr;
  sqlite3_stmt* upsert_ = nullptr;
  sqlite3_stmt* erase_ = nullptr;
  std::map<std::string, Value, std::less<>> values_;
};

}  // namespace engine
