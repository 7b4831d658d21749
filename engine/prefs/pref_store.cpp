#include "engine/prefs/pref_store.h"

#include <sqlite3.h>

#include <charconv>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/log.h"

namespace engine {
namespace fs = std::filesystem;

namespace {

// Bumped whenever the table layout changes; Attach creates the table in a
// fresh file and is where older layouts get brought up to date.
constexpr int kSchemaVersion = 1;

// How long a write waits for another connection to let go of the file.
constexpr int kBusyTimeoutMs = 3000;

// The value column has no declared type, so SQLite keeps each value exactly
// as bound: INTEGER for ints, REAL for floats (NULL for NaN), TEXT for strings.
constexpr const char* kCreateSchema =
    "BEGIN IMMEDIATE;"
    "CREATE TABLE IF NOT EXISTS prefs("
    "  key TEXT PRIMARY KEY NOT NULL,"
    "  type INTEGER NOT NULL CHECK (type IN (1, 2, 3)),"
    "  value"
    ") WITHOUT ROWID;"
    "PRAGMA user_version = 1;"
    "COMMIT;";

constexpr const char* kUpsert =
    "INSERT INTO prefs(key, type, value) VALUES (?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* kErase = "DELETE FROM prefs WHERE key = ?1";
constexpr const char* kSelectAll = "SELECT key, type, value FROM prefs";

// Files SQLite keeps next to the database; they move aside with it.
constexpr const char* kCompanions[] = {"-wal", "-shm", "-journal"};

bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

// The connection's message when it has one for this code, else the code's.
std::string Describe(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_extended_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Log lines are single lines; integrity reports can span several.
std::string OneLine(std::string text) {
  for (char& c : text) {
    if (c == '\n' || c == '\r') c = ' ';
  }
  return text;
}

fs::path WithSuffix(const fs::path& file, std::string_view suffix) {
  fs::path out = file;
  out += std::string(suffix);
  return out;
}

// Runs a statement without parameters and collects the first column of each row.
int Query(sqlite3* db, const char* sql, std::vector<std::string>& rows) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
    rows.emplace_back(text != nullptr ? text : "");
  }
  sqlite3_finalize(stmt);
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

int BindText(sqlite3_stmt* stmt, int index, std::string_view text) {
  // A null pointer would bind NULL instead of the empty string.
  return sqlite3_bind_text64(stmt, index, text.empty() ? "" : text.data(), text.size(),
                             SQLITE_STATIC, SQLITE_UTF8);
}

std::string ColumnText(sqlite3_stmt* stmt, int column) {
  const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
  if (text == nullptr) return {};
  return std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt, column)));
}

float ToFloat(double value) {
  if (std::isfinite(value) && std::fabs(value) > FLT_MAX) {
    return value > 0 ? std::numeric_limits<float>::infinity()
                     : -std::numeric_limits<float>::infinity();
  }
  return static_cast<float>(value);
}

std::string FloatText(float value) {
  char buffer[32];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

// Renames a damaged file and its companions to "<file>.corrupt-<N>" with the
// first N that none of them uses yet.
bool MoveAside(const fs::path& file, fs::path& moved, std::string& error) {
  std::error_code ec;
  for (int n = 1; n < 100000; ++n) {
    fs::path target = WithSuffix(file, ".corrupt-" + std::to_string(n));
    bool taken = fs::exists(fs::symlink_status(target, ec));
    for (const char* suffix : kCompanions) {
      taken = taken || fs::exists(fs::symlink_status(WithSuffix(target, suffix), ec));
    }
    if (taken) continue;

    fs::rename(file, target, ec);
    if (ec) {
      error = ec.message();
      return false;
    }
    moved = target;
    // A companion left behind would be read into the fresh store, so a
    // failure here means the path cannot be used this run.
    for (const char* suffix : kCompanions) {
      fs::path companion = WithSuffix(file, suffix);
      if (!fs::exists(fs::symlink_status(companion, ec))) continue;
      fs::rename(companion, WithSuffix(target, suffix), ec);
      if (ec) {
        error = "cannot move " + companion.string() + ": " + ec.message();
        return false;
      }
    }
    return true;
  }
  error = "no free name to move it to";
  return false;
}

}  // namespace

std::unique_ptr<PrefStore> PrefStore::InMemory() {
  return std::unique_ptr<PrefStore>(new PrefStore());
}

std::unique_ptr<PrefStore> PrefStore::Open(const fs::path& file) {
  auto store = std::unique_ptr<PrefStore>(new PrefStore());
  const std::string name = file.string();
  const std::string inMemory = "; playing from defaults in memory, progress will not be saved";

  std::error_code ec;
  if (file.has_parent_path()) {
    fs::create_directories(file.parent_path(), ec);
    if (ec) {
      Debug::LogError("Preferences: cannot create the folder for " + name + " (" + ec.message() +
                      ")" + inMemory);
      return store;
    }
  }

  std::string why;
  Attached attached = store->Attach(file, why);
  if (attached == Attached::Damaged) {
    fs::path moved;
    std::string moveError;
    if (!MoveAside(file, moved, moveError)) {
      Debug::LogError("Preferences: " + name + " is damaged (" + why +
                      ") and could not be moved aside (" + moveError + ")" + inMemory);
      return store;
    }
    Debug::LogError("Preferences: " + name + " is damaged (" + why + "); moved it to " +
                    moved.string() + " and started a fresh store");
    attached = store->Attach(file, why);
  }

  switch (attached) {
    case Attached::Ready:
      store->file_ = file;
      break;
    case Attached::Newer:
      Debug::LogError("Preferences: " + name + " " + why + "; left it untouched" + inMemory);
      break;
    case Attached::Damaged:
    case Attached::Failed:
      Debug::LogError("Preferences: cannot open " + name + " (" + why + ")" + inMemory);
      break;
  }
  return store;
}

PrefStore::~PrefStore() { Detach(true); }

PrefStore::Attached PrefStore::Attach(const fs::path& file, std::string& why) {
  int rc = sqlite3_open_v2(file.c_str(), &db_,
                           SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX |
                               SQLITE_OPEN_EXRESCODE,
                           nullptr);
  auto fail = [&](Attached outcome, std::string reason) {
    why = OneLine(std::move(reason));
    values_.clear();
    // Leave a file we will not use exactly as it was: no checkpoint on close.
    Detach(false);
    return outcome;
  };
  auto failWith = [&](int code) {
    return fail(IsDamage(code) ? Attached::Damaged : Attached::Failed, Describe(db_, code));
  };
  if (rc != SQLITE_OK) return failWith(rc);
  // Another process holding the file (a tool reading it) is waited for.
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);

  // The check comes before anything writes, so a damaged file is moved aside
  // with the bytes it had.
  std::vector<std::string> rows;
  rc = Query(db_, "PRAGMA integrity_check", rows);
  // The check may list problems and then stop with an error; the list says more.
  if (!rows.empty() && rows[0] != "ok") return fail(Attached::Damaged, rows[0]);
  if (rc != SQLITE_OK) return failWith(rc);
  if (rows.size() != 1) return fail(Attached::Damaged, "integrity check gave no answer");

  rows.clear();
  rc = Query(db_, "PRAGMA user_version", rows);
  if (rc != SQLITE_OK) return failWith(rc);
  int version = rows.empty() ? 0 : std::atoi(rows[0].c_str());
  if (version > kSchemaVersion) {
    return fail(Attached::Newer, "was written by a newer version of the game (layout " +
                                     std::to_string(version) + ")");
  }

  // Whether the file is ours is settled before anything is written to it, so
  // another program's database is moved aside exactly as it was: a file
  // without our layout number must be empty, and one with it must have our
  // table (the statements prepare only against it).
  if (version < 1) {
    rows.clear();
    rc = Query(db_, "SELECT name FROM sqlite_schema", rows);
    if (rc != SQLITE_OK) return failWith(rc);
    if (!rows.empty()) {
      return fail(Attached::Damaged, "is not a preference store (it holds \"" + rows[0] + "\")");
    }
  } else if (!Prepare(rc)) {
    return fail(rc == SQLITE_ERROR ? Attached::Damaged : Attached::Failed, Describe(db_, rc));
  }

  rows.clear();
  rc = Query(db_, "PRAGMA journal_mode = WAL", rows);
  if (rc != SQLITE_OK) return failWith(rc);
  if (rows.empty() || rows[0] != "wal") {
    Debug::LogWarning("Preferences: " + file.string() + " cannot use write-ahead logging (" +
                      (rows.empty() ? std::string("no answer") : rows[0]) +
                      " journal instead)");
  }
  rc = sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return failWith(rc);

  if (version < 1) {
    rc = sqlite3_exec(db_, kCreateSchema, nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      std::string reason = Describe(db_, rc);
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      return fail(IsDamage(rc) ? Attached::Damaged : Attached::Failed, reason);
    }
  }

  // A fresh file's statements are prepared once its table exists.
  if (upsert_ == nullptr && !Prepare(rc)) {
    return fail(rc == SQLITE_ERROR ? Attached::Damaged : Attached::Failed, Describe(db_, rc));
  }

  if (!LoadValues(why, rc)) {
    return fail(IsDamage(rc) || rc == SQLITE_ERROR ? Attached::Damaged : Attached::Failed, why);
  }
  return Attached::Ready;
}

bool PrefStore::Prepare(int& rc) {
  for (auto [sql, stmt] : {std::pair{kUpsert, &upsert_}, std::pair{kErase, &erase_}}) {
    rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, stmt, nullptr);
    if (rc != SQLITE_OK) return false;
  }
  return true;
}

bool PrefStore::LoadValues(std::string& why, int& rc) {
  sqlite3_stmt* select = nullptr;
  rc = sqlite3_prepare_v2(db_, kSelectAll, -1, &select, nullptr);
  if (rc != SQLITE_OK) {
    why = Describe(db_, rc);
    return false;
  }
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    std::string key = ColumnText(select, 0);
    int type = sqlite3_column_int(select, 1);
    int storage = sqlite3_column_type(select, 2);
    bool read = true;
    if (type == static_cast<int>(PrefType::Int) && storage == SQLITE_INTEGER) {
      sqlite3_int64 value = sqlite3_column_int64(select, 2);
      read = value >= INT_MIN && value <= INT_MAX;
      if (read) values_.insert_or_assign(key, Value{static_cast<int>(value)});
    } else if (type == static_cast<int>(PrefType::Float) &&
               (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)) {
      values_.insert_or_assign(key, Value{ToFloat(sqlite3_column_double(select, 2))});
    } else if (type == static_cast<int>(PrefType::Float) && storage == SQLITE_NULL) {
      values_.insert_or_assign(key, Value{std::numeric_limits<float>::quiet_NaN()});
    } else if (type == static_cast<int>(PrefType::String) &&
               (storage == SQLITE_TEXT || storage == SQLITE_BLOB)) {
      values_.insert_or_assign(key, Value{ColumnText(select, 2)});
    } else {
      read = false;
    }
    if (!read) {
      Debug::LogWarning("Preferences: ignoring the unreadable stored value of \"" + key + "\"");
    }
  }
  if (rc != SQLITE_DONE) why = Describe(db_, rc);
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) return false;
  rc = SQLITE_OK;
  return true;
}

void PrefStore::Detach(bool checkpoint) {
  sqlite3_finalize(upsert_);
  sqlite3_finalize(erase_);
  upsert_ = nullptr;
  erase_ = nullptr;
  if (db_ == nullptr) return;
  if (!checkpoint) sqlite3_db_config(db_, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr);
  sqlite3_close(db_);
  db_ = nullptr;
}

int PrefStore::Write(std::string_view key, const Value& value) {
  int rc = BindText(upsert_, 1, key);
  if (rc == SQLITE_OK) rc = sqlite3_bind_int(upsert_, 2, static_cast<int>(value.index()) + 1);
  if (rc == SQLITE_OK) {
    if (const int* i = std::get_if<int>(&value)) {
      rc = sqlite3_bind_int64(upsert_, 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      // SQLite turns a NaN into NULL anyway; loading maps NULL back to NaN.
      rc = std::isnan(*f) ? sqlite3_bind_null(upsert_, 3)
                          : sqlite3_bind_double(upsert_, 3, static_cast<double>(*f));
    } else {
      rc = BindText(upsert_, 3, std::get<std::string>(value));
    }
  }
  if (rc == SQLITE_OK) rc = sqlite3_step(upsert_);
  sqlite3_reset(upsert_);
  return rc;
}

void PrefStore::Cache(std::string_view key, Value value) {
  auto it = values_.find(key);
  if (it == values_.end()) {
    values_.emplace(std::string(key), std::move(value));
  } else {
    it->second = std::move(value);
  }
}

void PrefStore::Put(std::string_view key, Value value) {
  if (db_ != nullptr) {
    int rc = Write(key, value);
    if (rc != SQLITE_DONE) {
      Debug::LogError("Preferences: could not save \"" + std::string(key) + "\" to " +
                      file_.string() + " (" + Describe(db_, rc) +
                      "); keeping the value for this run only");
    }
  }
  Cache(key, std::move(value));
}

void PrefStore::Commit(const PrefBatch& batch) {
  if (batch.empty()) return;
  if (db_ != nullptr) {
    int rc = sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
      for (const auto& [key, value] : batch.sets_) {
        rc = Write(key, value);
        if (rc != SQLITE_DONE) break;
        rc = SQLITE_OK;
      }
    }
    if (rc == SQLITE_OK) rc = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
      const std::string reason = Describe(db_, rc);
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
      std::string keys;
      for (const auto& set : batch.sets_) {
        if (keys.find("\"" + set.first + "\"") != std::string::npos) continue;
        keys += (keys.empty() ? "\"" : ", \"") + set.first + "\"";
      }
      Debug::LogError("Preferences: could not save " + keys + " together to " + file_.string() +
                      " (" + reason + "); none of them was saved, keeping the values for this run only");
    }
  }
  for (const auto& [key, value] : batch.sets_) Cache(key, value);
}

PrefBatch& PrefBatch::SetInt(std::string_view key, int value) {
  sets_.emplace_back(std::string(key), PrefValue{value});
  return *this;
}

PrefBatch& PrefBatch::SetFloat(std::string_view key, float value) {
  sets_.emplace_back(std::string(key), PrefValue{value});
  return *this;
}

PrefBatch& PrefBatch::SetString(std::string_view key, std::string_view value) {
  sets_.emplace_back(std::string(key), PrefValue{std::string(value)});
  return *this;
}

void PrefStore::SetInt(std::string_view key, int value) { Put(key, Value{value}); }
void PrefStore::SetFloat(std::string_view key, float value) { Put(key, Value{value}); }
void PrefStore::SetString(std::string_view key, std::string_view value) {
  Put(key, Value{std::string(value)});
}

template <typename T>
const T* PrefStore::Find(std::string_view key) const {
  auto it = values_.find(key);
  return it == values_.end() ? nullptr : std::get_if<T>(&it->second);
}

int PrefStore::GetInt(std::string_view key, int defaultValue) const {
  const int* value = Find<int>(key);
  return value != nullptr ? *value : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
  const float* value = Find<float>(key);
  return value != nullptr ? *value : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
  const std::string* value = Find<std::string>(key);
  return value != nullptr ? *value : std::string(defaultValue);
}

void PrefStore::SetBusyTimeout(int milliseconds) {
  if (db_ != nullptr) sqlite3_busy_timeout(db_, milliseconds);
}

bool PrefStore::HasKey(std::string_view key) const { return values_.find(key) != values_.end(); }

void PrefStore::DeleteKey(std::string_view key) {
  // Deleting in the file even when the cache lacks the key retries a delete
  // that failed earlier; a delete that removes nothing writes nothing.
  if (db_ != nullptr) {
    int rc = BindText(erase_, 1, key);
    if (rc == SQLITE_OK) rc = sqlite3_step(erase_);
    if (rc != SQLITE_DONE) {
      Debug::LogError("Preferences: could not delete \"" + std::string(key) + "\" from " +
                      file_.string() + " (" + Describe(db_, rc) +
                      "); it is gone for this run only");
    }
    sqlite3_reset(erase_);
  }
  auto it = values_.find(key);
  if (it != values_.end()) values_.erase(it);
}

std::vector<PrefEntry> PrefStore::List() const {
  std::vector<PrefEntry> entries;
  entries.reserve(values_.size());
  for (const auto& [key, value] : values_) {
    PrefEntry entry{key, static_cast<PrefType>(value.index() + 1), {}};
    if (const int* i = std::get_if<int>(&value)) {
      entry.text = std::to_string(*i);
    } else if (const float* f = std::get_if<float>(&value)) {
      entry.text = FloatText(*f);
    } else {
      entry.text = std::get<std::string>(value);
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace engine
