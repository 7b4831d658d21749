/*
 * Checks a key-value store kept in SQLite, from plain round trips to a killed process. Tests of
 * what lasts close the store by leaving a scope and open the same file again, so they judge the
 * disk and not the memory. A second, raw SQLite connection holds the write lock to make saves
 * fail, reads rows past the store, or builds foreign files. Failed opens and saves are seen as
 * captured error lines, which the tests count. The last test forks a writer, kills it and compares
 * the file with the rounds it acknowledged.
 */
#include "engine/prefs/pref_store.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <chrono>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <string>
#include <variant>
#include <thread>
#include <vector>

#include "engine/core/log.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh folder per test, removed again afterwards.
class TempFolder {
 public:
  TempFolder() {
    // The process id keeps test processes running side by side apart, and the counter does the
    // same for folders within one process.
    static int made = 0;
    path_ = fs::path(::testing::TempDir()) /
            ("knk_prefs_" + std::to_string(getpid()) + "_" + std::to_string(++made));
    // Clears what an earlier process with the same id may have left behind.
    fs::remove_all(path_);
    fs::create_directories(path_);
  }
  ~TempFolder() {
    std::error_code ec;
    // A failed removal ends up in ec instead of being thrown from the destructor.
    fs::remove_all(path_, ec);
  }
  // A copy would delete the same folder a second time, perhaps while the other object still uses
  // it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;

  const fs::path& path() const { return path_; }

 private:
  fs::path path_;
};

// A file that can't be opened gives an empty string. The recovery test relies on this when there
// is no earlier .corrupt-1 to read.
std::string ReadBytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Deterministic noise, different for each seed.
std::string Garbage(size_t size, uint32_t seed) {
  std::string bytes(size, '\0');
  for (char& c : bytes) {
    // Unsigned arithmetic wraps around, so a seed gives the same bytes on each run.
    seed = seed * 1664525u + 1013904223u;
    // The top byte is taken because the low bits of a generator like this repeat after short
    // periods.
    c = static_cast<char>(seed >> 24);
  }
  return bytes;
}

// Keeps the error lines in the order they were logged, so the counts in the tests ignore lines of
// other levels.
std::vector<std::string> Errors(const LogCapture& log) {
  std::vector<std::string> out;
  for (const auto& line : log.lines()) {
    if (line.level == LogLevel::Error) out.push_back(line.text);
  }
  return out;
}

bool Mentions(const std::string& text, const fs::path& file) {
  return text.find(file.string()) != std::string::npos;
}

// Runs SQL on the file through a plain SQLite connection and joins the
// first column of every row with '\n'.
std::string RawQuery(const fs::path& file, const char* sql) {
  sqlite3* db = nullptr;
  std::string out;
  // No create flag is given, so a missing file is reported as an error and isn't made by the
  // query.
  if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    // SQLite can hand out a handle even when opening fails, so it is closed here too; closing a
    // null one does nothing.
    sqlite3_close(db);
    return "cannot open";
  }
  sqlite3_stmt* stmt = nullptr;
  if (sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr) != SQLITE_OK) {
    out = std::string("error: ") + sqlite3_errmsg(db);
  } else {
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      if (!out.empty()) out += '\n';
      const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
      // A NULL column has no text pointer, so it is spelled out as a word.
      out += text != nullptr ? text : "NULL";
    }
    // An error halfway is appended to the rows already read, so a comparison with the expected
    // rows fails.
    if (rc != SQLITE_DONE) out += std::string("error: ") + sqlite3_errmsg(db);
  }
  sqlite3_finalize(stmt);
  sqlite3_close(db);
  return out;
}

using Value = std::variant<int, float, std::string>;

// The type held in the variant decides which setter and getter are used for the key.
struct Sample {
  std::string key;
  Value value;
};

void Set(PrefStore& store, const Sample& sample) {
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        // With a plain if, all three calls would have to compile for each type, and a string can't
        // be passed to SetInt.
        if constexpr (std::is_same_v<T, int>) store.SetInt(sample.key, v);
        if constexpr (std::is_same_v<T, float>) store.SetFloat(sample.key, v);
        if constexpr (std::is_same_v<T, std::string>) store.SetString(sample.key, v);
      },
      sample.value);
}

// Floats must come back bit for bit (the sign of zero included); any NaN is a NaN.
void ExpectHolds(const PrefStore& store, const Sample& sample) {
  SCOPED_TRACE("key \"" + sample.key + "\"");
  EXPECT_TRUE(store.HasKey(sample.key));
  std::visit(
      [&](const auto& v) {
        using T = std::decay_t<decltype(v)>;
        if constexpr (std::is_same_v<T, int>) {
          // The default is a value that no sample has, so a missing key can't pass for a stored
          // one. The float and string defaults work the same way.
          EXPECT_EQ(store.GetInt(sample.key, 12345), v);
        }
        if constexpr (std::is_same_v<T, float>) {
          float got = store.GetFloat(sample.key, 12345.0f);
          if (std::isnan(v)) {
            EXPECT_TRUE(std::isnan(got)) << got;
          } else {
            // An ordinary == would accept 0.0 where -0.0 was stored.
            EXPECT_EQ(std::bit_cast<uint32_t>(got), std::bit_cast<uint32_t>(v))
                << "got " << got << ", want " << v;
          }
        }
        if constexpr (std::is_same_v<T, std::string>) {
          EXPECT_EQ(store.GetString(sample.key, "default"), v);
        }
      },
      sample.value);
}

TEST(PrefStoreValues, EachTypeRoundTripsExactlyInMemoryAndThroughReopen) {
  // The numbers include both ends of the int range, the smallest denormal, infinities, negative
  // zero and NaN. The length 12 given with the zero-byte string counts 6 + 1 + 5 characters;
  // without it the string would end at "before".
  const std::vector<Sample> samples = {
      {"int.zero", 0},
      {"int.one", 1},
      {"int.minus", -1},
      {"int.max", INT_MAX},
      {"int.min", INT_MIN},
      {"float.tenth", 0.1f},
      {"float.third", 1.0f / 3.0f},
      {"float.negative_zero", -0.0f},
      {"float.smallest", std::numeric_limits<float>::denorm_min()},
      {"float.max", FLT_MAX},
      {"float.lowest", std::numeric_limits<float>::lowest()},
      {"float.inf", std::numeric_limits<float>::infinity()},
      {"float.minus_inf", -std::numeric_limits<float>::infinity()},
      {"float.nan", std::numeric_limits<float>::quiet_NaN()},
      {"string.empty", std::string()},
      {"string.plain", std::string("Knickknack")},
      {"string.nul", std::string("before\0after", 12)},
      {"string.unicode", std::string("Привет, 🧩 ✓")},
      {"string.sql", std::string("'); DROP TABLE prefs; --")},
      {"string.long", std::string(100000, 'x') + "end"},
  };

  // A default-constructed view has no data pointer at all; it must still be
  // an empty string, not a missing value.
  const Sample nullView{"string.null_view", std::string()};

  // A store without a file reports an empty path. The recovery tests use the same sign to
  // recognise a fallback to memory.
  auto memory = PrefStore::InMemory();
  EXPECT_TRUE(memory->file().empty());
  for (const auto& s : samples) Set(*memory, s);
  for (const auto& s : samples) ExpectHolds(*memory, s);

  TempFolder folder;
  // Neither parent folder exists yet, so the checks below pass only if opening creates them.
  const fs::path file = folder.path() / "nested" / "saves" / "prefs.db";
  LogCapture log;
  {
    auto store = PrefStore::Open(file);
    ASSERT_EQ(store->file(), file);
    for (const auto& s : samples) Set(*store, s);
    store->SetString(nullView.key, std::string_view());
    // A view without data must work as a key too, and be the same key as "" when it is read back.
    store->SetInt(std::string_view(), 17);
    for (const auto& s : samples) ExpectHolds(*store, s);
  }
  // The first store is destroyed by now, so these values can come only from the file.
  auto reopened = PrefStore::Open(file);
  EXPECT_EQ(reopened->file(), file);
  for (const auto& s : samples) ExpectHolds(*reopened, s);
  ExpectHolds(*reopened, nullView);
  EXPECT_EQ(reopened->GetInt(""), 17);
  // The two extra entries are the null-view string and the empty key.
  EXPECT_EQ(reopened->List().size(), samples.size() + 2);
  // The message is built only when the check fails, so front() isn't called on an empty list.
  EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
}

TEST(PrefStoreValues, GetsReturnTheDefaultForAbsentKeysAndOtherTypes) {
  auto store = PrefStore::InMemory();
  store->SetInt("i", 7);
  store->SetFloat("f", 2.5f);
  store->SetString("s", "seven");

  struct Case {
    const char* key;
    bool isInt, isFloat, isString;
  };
  const Case cases[] = {
      {"i", true, false, false},
      {"f", false, true, false},
      {"s", false, false, true},
      {"absent", false, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Each getter is tried on each key. Asking for "i" as a float must give -9.5 and not 7.0,
    // because values aren't converted between types.
    EXPECT_EQ(store->GetInt(c.key, -99), c.isInt ? 7 : -99);
    EXPECT_EQ(store->GetFloat(c.key, -9.5f), c.isFloat ? 2.5f : -9.5f);
    EXPECT_EQ(store->GetString(c.key, "fallback"), c.isString ? "seven" : "fallback");
    EXPECT_EQ(store->HasKey(c.key), c.isInt || c.isFloat || c.isString);
  }
  // Without a default argument the getters fall back to zero or an empty string.
  EXPECT_EQ(store->GetInt("absent"), 0);
  EXPECT_EQ(store->GetFloat("absent"), 0.0f);
  EXPECT_EQ(store->GetString("absent"), "");
}

TEST(PrefStoreValues, SettingAnotherTypeReplacesTheValueAndDeletingLasts) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  {
    auto store = PrefStore::Open(file);
    store->SetInt("volume", 8);
    store->SetString("volume", "loud");
    store->SetFloat("speed", 1.5f);
    store->SetInt("speed", 2);
    store->SetString("gone", "soon");
    store->DeleteKey("gone");
    // Deleting an absent key is allowed and must leave the other entries alone.
    store->DeleteKey("never-set");
    EXPECT_FALSE(store->HasKey("gone"));
  }
  auto store = PrefStore::Open(file);
  // A key holds one value of one type, that of the last set. The int 8 must therefore not come
  // back once "loud" has replaced it, even after a reopen.
  EXPECT_EQ(store->GetInt("volume", -1), -1);
  EXPECT_EQ(store->GetString("volume"), "loud");
  EXPECT_EQ(store->GetFloat("speed", -1.0f), -1.0f);
  EXPECT_EQ(store->GetInt("speed"), 2);
  EXPECT_FALSE(store->HasKey("gone"));

  auto entries = store->List();
  // Four sets on two keys leave two entries, and the deleted key isn't listed.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].key, "speed");
  EXPECT_EQ(entries[0].type, PrefType::Int);
  EXPECT_EQ(entries[1].key, "volume");
  EXPECT_EQ(entries[1].type, PrefType::String);
}

TEST(PrefStoreValues, OddKeysAreStoredAndReadBackExactly) {
  // Quotes and SQL fragments would break statements that had keys pasted into them, and % or _
  // would match too much in a pattern. Keys that differ only after a zero byte, by a trailing
  // space or by case must stay separate.
  const std::vector<std::string> keys = {
      "",
      "'",
      "\"",
      "a;b",
      "'; DROP TABLE prefs; --",
      "Robert\"); DELETE FROM prefs; --",
      "?1",
      "%_*",
      "ключ",
      "🧩 level 3",
      "tab\tand\nnewline",
      std::string("nul\0one", 7),
      std::string("nul\0two", 7),
      "trailing ",
      "trailing",
      "TRAILING",
      std::string(5000, 'k'),
  };
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  {
    auto store = PrefStore::Open(file);
    // The index goes into the value, so if two keys were taken for one, the earlier would read
    // back the later one's number.
    for (size_t i = 0; i < keys.size(); ++i) store->SetString(keys[i], "value " + std::to_string(i));
  }
  auto store = PrefStore::Open(file);
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(store->GetString(keys[i], "missing"), "value " + std::to_string(i)) << "key #" << i;
  }
  std::vector<std::string> sorted = keys;
  // std::string compares bytes as unsigned values, so capitals come before small letters and UTF-8
  // text comes after ASCII. The listing has to follow the same order.
  std::sort(sorted.begin(), sorted.end());
  std::vector<std::string> listed;
  for (const auto& entry : store->List()) listed.push_back(entry.key);
  EXPECT_EQ(listed, sorted);
}

TEST(PrefStoreValues, ListIsSortedByKeyWithValuesAsText) {
  auto store = PrefStore::InMemory();
  store->SetInt("b", 42);
  store->SetFloat("a", 0.1f);
  store->SetFloat("aa", 1e10f);
  store->SetString("c", "x y");
  store->SetInt("B", -7);
  store->SetFloat("d", -2.5f);
  store->SetFloat("e", 16777216.0f);

  auto entries = store->List();
  struct Expected {
    const char* key;
    PrefType type;
    const char* text;
  };
  // The text must be short but still exact. 0.1f is expected as 0.1 and not as its longer double
  // expansion, while 16777216 keeps its eight digits, which six-digit formatting would turn into
  // 1.67772e+07.
  const Expected expected[] = {
      {"B", PrefType::Int, "-7"},         {"a", PrefType::Float, "0.1"},
      {"aa", PrefType::Float, "1e+10"},   {"b", PrefType::Int, "42"},
      {"c", PrefType::String, "x y"},     {"d", PrefType::Float, "-2.5"},
      {"e", PrefType::Float, "16777216"},
  };
  // A wrong count must end the test here, since the loop uses the length of entries to index
  // expected.
  ASSERT_EQ(entries.size(), std::size(expected));
  for (size_t i = 0; i < entries.size(); ++i) {
    SCOPED_TRACE(expected[i].key);
    EXPECT_EQ(entries[i].key, expected[i].key);
    EXPECT_EQ(entries[i].type, expected[i].type);
    EXPECT_EQ(entries[i].text, expected[i].text);
  }
}

TEST(PrefStoreWrites, FailedWriteIsLoggedAndKeptForTheRun) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  LogCapture log;
  {
    auto store = PrefStore::Open(file);
    // These two sets reach the file before the lock is taken, so they are what the reopened store
    // has to return at the end.
    store->SetInt("coins", 5);
    store->SetString("name", "Ada");
    ASSERT_TRUE(Errors(log).empty());

    // Another connection holding the write lock makes every write fail
    // (at once: no waiting for it here).
    store->SetBusyTimeout(0);
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    // IMMEDIATE takes the write lock at once; a plain BEGIN would hold no lock until its first
    // statement that needs one.
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

    store->SetInt("coins", 9);
    auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("coins"), std::string::npos) << errors[0];
    EXPECT_TRUE(Mentions(errors[0], file)) << errors[0];
    // The failed set still counts in memory: the run goes on with 9 while the file keeps 5.
    EXPECT_EQ(store->GetInt("coins"), 9);

    store->SetFloat("unsaved", 1.0f);
    store->DeleteKey("name");
    // One line for each failed write: coins, unsaved and the deletion of name.
    EXPECT_EQ(Errors(log).size(), 3u);
    EXPECT_TRUE(store->HasKey("unsaved"));
    EXPECT_FALSE(store->HasKey("name"));

    ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);

    // Once the lock is gone writes work again.
    store->SetInt("after", 1);
    EXPECT_EQ(Errors(log).size(), 3u);
  }
  auto store = PrefStore::Open(file);
  // Failed writes aren't made up for later, not even when "after" is saved. The file still has 5
  // for coins and still has name, and unsaved never got there.
  EXPECT_EQ(store->GetInt("coins"), 5);
  EXPECT_EQ(store->GetString("name"), "Ada");
  EXPECT_FALSE(store->HasKey("unsaved"));
  EXPECT_EQ(store->GetInt("after"), 1);
  EXPECT_EQ(Errors(log).size(), 3u);
}

TEST(PrefStoreWrites, ABatchIsSavedWholeOrNotAtAll) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  LogCapture log;
  {
    auto store = PrefStore::Open(file);
    store->SetInt("level", 1);
    store->SetInt("cash", 50);
    store->Commit(PrefBatch().SetInt("level", 2).SetInt("cash", 60).SetString("title", "won"));
    EXPECT_EQ(store->GetInt("level"), 2);
    // Read through another connection while the store is still open, which shows that the batch is
    // in the file when Commit returns and not only after closing.
    EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = 'cash'"), "60");

    // A batch that cannot be written leaves the file as it was, one line
    // names its keys, and the run keeps the whole batch.
    store->SetBusyTimeout(0);
    sqlite3* blocker = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // The batch sets level twice, first to 3 and then to 4, with cash in between.
    store->Commit(PrefBatch().SetInt("level", 3).SetInt("cash", 70).SetInt("level", 4));
    auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    // The names are expected side by side in the order in which the keys first went into the
    // batch.
    EXPECT_NE(errors[0].find("\"level\", \"cash\""), std::string::npos) << errors[0];
    EXPECT_EQ(store->GetInt("level"), 4);  // the later set of a key wins
    EXPECT_EQ(store->GetInt("cash"), 70);
    ASSERT_EQ(sqlite3_exec(blocker, "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(blocker);
  }
  auto store = PrefStore::Open(file);
  // The file holds the last batch that was written, 2 and 60. Finding 4 or 70 here would mean that
  // part of the failed batch got through.
  EXPECT_EQ(store->GetInt("level"), 2);
  EXPECT_EQ(store->GetInt("cash"), 60);
  EXPECT_EQ(store->GetString("title"), "won");
}

TEST(PrefStoreWrites, AWriteWaitsForAnotherConnectionThatLetsGoSoon) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  LogCapture log;
  // The busy timeout stays at its default here, and it has to outlast the 100 ms for which the
  // other connection keeps the lock.
  auto store = PrefStore::Open(file);
  store->SetInt("cash", 1);
  sqlite3* blocker = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &blocker), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(blocker, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
  // The lock is already held when this thread starts, so the set below is meant to run into it and
  // wait for the COMMIT.
  std::thread other([blocker] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    sqlite3_exec(blocker, "COMMIT", nullptr, nullptr, nullptr);
  });
  store->SetInt("cash", 2);
  // The thread still uses the handle for its COMMIT, so it must have ended before the handle is
  // closed.
  other.join();
  sqlite3_close(blocker);
  EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
  EXPECT_EQ(RawQuery(file, "SELECT value FROM prefs WHERE key = 'cash'"), "2");
}

// One way to spoil a file, together with the number that the moved copy should get.
struct DamageCase {
  const char* name;
  // Writes the damaged file (and anything else) into the folder.
  std::function<void(const fs::path& file)> make;
  int expectedN;  // the .corrupt-<N> it should be moved to
};

// A real store with enough values to span many pages, whose middle pages are
// then overwritten with noise.
void MakeStoreWithTrampledPages(const fs::path& file) {
  {
    auto store = PrefStore::Open(file);
    store->SetInt("level", 99);
    // 400 values of 120 bytes make 48,000 bytes, more than eleven pages of 4096 even without the
    // keys, so the check for nine pages below has room.
    for (int i = 0; i < 400; ++i) {
      store->SetString("filler." + std::to_string(i), std::string(120, static_cast<char>('a' + i % 26)));
    }
  }
  // The store is closed by now, so no connection is open while the file's bytes are changed.
  std::string bytes = ReadBytes(file);
  const size_t page = 4096;
  const size_t pages = bytes.size() / page;
  ASSERT_GE(pages, 9u);
  // Noise covers the middle third. With 12 pages it starts at page offset 4, byte 16384, and runs
  // for 4 pages. The first page with the SQLite header stays whole, so the file still looks like a
  // database.
  std::string noise = Garbage((pages / 3) * page, 7);
  bytes.replace((pages / 3) * page, noise.size(), noise);
  WriteBytes(file, bytes);
}

// Subtler: every page still reads, but one key no longer sorts where it
// sits. Only the integrity check notices; loading alone would not.
void MakeStoreWithKeyOutOfOrder(const fs::path& file) {
  {
    auto store = PrefStore::Open(file);
    store->SetInt("level", 99);
    for (int i = 0; i < 400; ++i) store->SetInt("filler." + std::to_string(i), i);
  }
  std::string bytes = ReadBytes(file);
  const size_t at = bytes.find("filler.250");
  ASSERT_NE(at, std::string::npos);
  // Both texts are 10 bytes long, so no offset or record size changes. Only the order is wrong:
  // "filler.000" belongs before "filler.1" but now sits where "filler.250" was.
  bytes.replace(at, 10, "filler.000");
  WriteBytes(file, bytes);
}

// A sound SQLite file that is not ours: it must be moved aside as it was,
// with no table or layout number of ours added.
void MakeForeignDatabase(const fs::path& file, const char* create) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  ASSERT_EQ(sqlite3_exec(db, create, nullptr, nullptr, nullptr), SQLITE_OK);
  sqlite3_close(db);
}

// Each case spoils the file, remembers its bytes and then opens it. Expected are one error line
// naming both paths, the same bytes under the new name, and an empty store that works at the old
// path.
TEST(PrefStoreRecovery, DamagedFileIsMovedAsideAndAFreshStoreStarts) {
  const DamageCase cases[] = {
      {"garbage bytes", [](const fs::path& file) { WriteBytes(file, Garbage(8192, 1)); }, 1},
      {"garbage with a companion and an earlier move",
       [](const fs::path& file) {
         WriteBytes(file, Garbage(5000, 2));
         WriteBytes(fs::path(file.string() + "-wal"), Garbage(3000, 3));
         WriteBytes(fs::path(file.string() + ".corrupt-1"), "kept from last time");
       },
       2},
      {"valid store with trampled pages", MakeStoreWithTrampledPages, 1},
      {"valid store with one key edited out of order", MakeStoreWithKeyOutOfOrder, 1},
      {"another program's database", [](const fs::path& file) { MakeForeignDatabase(file, "CREATE TABLE scores(name, points)"); }, 1},
      {"a table named like ours of another layout",
       [](const fs::path& file) { MakeForeignDatabase(file, "CREATE TABLE prefs(name TEXT, points INTEGER)"); }, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.db";
    c.make(file);
    // A failed ASSERT inside make returns only from that function, so the test has to look for it
    // here.
    if (::testing::Test::HasFatalFailure()) return;
    // The contents are read before opening, because Open moves the file and its companion away.
    const std::string original = ReadBytes(file);
    const fs::path wal(file.string() + "-wal");
    // An empty string stands for no -wal file, and the companion check further down is then
    // skipped.
    const std::string originalWal = fs::exists(wal) ? ReadBytes(wal) : std::string();
    const std::string earlier = ReadBytes(fs::path(file.string() + ".corrupt-1"));
    const fs::path moved(file.string() + ".corrupt-" + std::to_string(c.expectedN));

    LogCapture log;
    {
      auto store = PrefStore::Open(file);
      EXPECT_EQ(store->file(), file);
      auto errors = Errors(log);
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_TRUE(Mentions(errors[0], file)) << errors[0];
      EXPECT_TRUE(Mentions(errors[0], moved)) << errors[0];

      ASSERT_TRUE(fs::exists(moved));
      // Comparing inside EXPECT_TRUE keeps kilobytes of binary out of the output when the contents
      // differ.
      EXPECT_TRUE(ReadBytes(moved) == original) << "the moved file was changed";
      if (!originalWal.empty()) {
        EXPECT_TRUE(ReadBytes(fs::path(moved.string() + "-wal")) == originalWal);
      }
      // When .corrupt-1 is already taken the move goes to number 2, and the earlier file must keep
      // its text.
      if (c.expectedN > 1) {
        EXPECT_EQ(ReadBytes(fs::path(file.string() + ".corrupt-1")), earlier);
      }

      // Two of the damaged stores held level 99, so this tells a fresh store from one that kept
      // some of the old values.
      EXPECT_FALSE(store->HasKey("level"));
      EXPECT_EQ(store->GetInt("level", 3), 3);
      store->SetInt("level", 4);
    }
    // Drops the error from the first open so that the second is judged alone: the fresh file must
    // open without being moved aside again.
    log.Clear();
    auto store = PrefStore::Open(file);
    EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
    EXPECT_EQ(store->GetInt("level"), 4);
    EXPECT_TRUE(fs::exists(moved));
  }
}

// At neither path can a database file be made. The store must then say so once, report an empty
// path and keep working in memory.
TEST(PrefStoreRecovery, UnusablePathFallsBackToMemory) {
  struct Case {
    const char* name;
    std::function<fs::path(const fs::path& folder)> make;
  };
  const Case cases[] = {
      {"parent is a regular file",
       [](const fs::path& folder) {
         WriteBytes(folder / "blocker", "not a folder");
         // No folder can be created below a regular file, so the parents of this path can't be
         // made.
         return folder / "blocker" / "saves" / "prefs.db";
       }},
      {"path is a folder",
       [](const fs::path& folder) {
         // The inner folder makes the outer one non-empty, and finding it later shows that the
         // folder wasn't removed or replaced.
         fs::create_directories(folder / "prefs.db" / "inside");
         return folder / "prefs.db";
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TempFolder folder;
    const fs::path file = c.make(folder.path());
    LogCapture log;
    auto store = PrefStore::Open(file);
    EXPECT_TRUE(store->file().empty());
    auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Mentions(errors[0], file)) << errors[0];

    store->SetInt("coins", 3);
    EXPECT_EQ(store->GetInt("coins"), 3);
    // Sets in the fallback store add no error lines; the one from opening is still the only one.
    EXPECT_EQ(Errors(log).size(), 1u);
    // Whatever was in the way is left as it was.
    if (fs::exists(folder.path() / "blocker")) {
      EXPECT_EQ(ReadBytes(folder.path() / "blocker"), "not a folder");
    }
    // In the first case the path lies below a regular file, so this is false and the check applies
    // to the folder case alone.
    if (fs::is_directory(file)) {
      EXPECT_TRUE(fs::is_directory(file / "inside"));
    }
    // Moving aside is for damaged files, so no such name may appear when the path itself is the
    // problem.
    for (const auto& entry : fs::directory_iterator(folder.path())) {
      EXPECT_EQ(entry.path().string().find(".corrupt-"), std::string::npos) << entry.path();
    }
  }
}

TEST(PrefStoreRecovery, FileFromANewerGameIsLeftUntouched) {
  TempFolder folder;
  const fs::path file = folder.path() / "prefs.db";
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    // user_version is an integer in the file header that SQLite leaves to the application. With 99
    // there, the store must neither use the file nor move it.
    ASSERT_EQ(sqlite3_exec(db,
                           "CREATE TABLE prefs2(k, v); INSERT INTO prefs2 VALUES ('coins', 50);"
                           "PRAGMA user_version = 99;",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);
  }
  const std::string original = ReadBytes(file);

  LogCapture log;
  {
    auto store = PrefStore::Open(file);
    EXPECT_TRUE(store->file().empty());
    auto errors = Errors(log);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(Mentions(errors[0], file)) << errors[0];
    store->SetInt("coins", 1);
    EXPECT_EQ(store->GetInt("coins"), 1);
  }
  // Equal bytes show that opening and the later set wrote nothing to the file, not even a header
  // field.
  EXPECT_TRUE(ReadBytes(file) == original);
  EXPECT_FALSE(fs::exists(file.string() + ".corrupt-1"));
  EXPECT_EQ(RawQuery(file, "PRAGMA user_version"), "99");
}

// Reads one acknowledged counter value; false once the pipe is closed.
bool ReadAck(int fd, int& value) {
  char buffer[sizeof(int)];
  size_t got = 0;
  // A read may return fewer bytes than asked for, so this goes on until a whole int has arrived. A
  // read interrupted by a signal isn't the end of the pipe and is tried again.
  while (got < sizeof buffer) {
    ssize_t n = read(fd, buffer + got, sizeof buffer - got);
    if (n < 0 && errno == EINTR) continue;
    // Zero bytes mean that the writing end is closed. A partly read number is dropped, and value
    // keeps the last complete one.
    if (n <= 0) return false;
    got += static_cast<size_t>(n);
  }
  std::memcpy(&value, buffer, sizeof value);
  return true;
}

// The forked writer: each round writes the counter, then two keys derived
// from it, and acknowledges the round only after all three sets returned.
[[noreturn]] void RunWriter(const fs::path& file, int ackFd) {
  auto store = PrefStore::Open(file);
  // A store in memory would acknowledge rounds that never reach the file. The codes 2, 3 and 4
  // show in the wait status whether the writer had no file, failed on the pipe or ran out of
  // rounds. _exit skips the exit handlers and stream buffers copied from the parent.
  if (store->file().empty()) _exit(2);
  store->SetString("title", "kill test");
  for (int n = 1; n < 10'000'000; ++n) {
    store->SetInt("counter", n);
    // A float holds n / 4 exactly while n is below 2^24 = 16,777,216, and the loop ends at 10
    // million, so multiplying by 4 gives n back.
    store->SetFloat("progress", static_cast<float>(n) * 0.25f);
    store->SetString("last", std::to_string(n));
    // A pipe takes a write this small as a whole, so a kill at this point doesn't leave half a
    // number for the reader.
    if (write(ackFd, &n, sizeof n) != static_cast<ssize_t>(sizeof n)) _exit(3);
  }
  _exit(4);
}

TEST(PrefStoreKill, AcknowledgedSetsSurviveSigkill) {
  for (int round = 0; round < 24; ++round) {
    // Spreads the kills over 1 to 160 acknowledgements: round 0 gives 1, round 1 gives 54 and
    // round 4 gives 1 + 212 % 160 = 53. As 53 and 160 share no factor, the 24 rounds all differ.
    const int killAfter = 1 + (round * 53) % 160;
    SCOPED_TRACE("round " + std::to_string(round) + ", kill after " + std::to_string(killAfter));
    TempFolder folder;
    const fs::path file = folder.path() / "prefs.db";

    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      close(fds[0]);
      // The child never returns from here, so it doesn't run the parent's checks below.
      RunWriter(file, fds[1]);
    }
    // If the parent kept its copy of the writing end, the pipe would stay open after the child's
    // death and the second reading loop would wait forever.
    close(fds[1]);
    int acked = 0;
    int received = 0;
    while (received < killAfter && ReadAck(fds[0], acked)) ++received;
    // The writer gets no warning and goes on writing until then, so the kill can land between two
    // sets or inside one.
    kill(pid, SIGKILL);
    int status = 0;
    // Once this returns the writer is gone, so nothing more goes into the file or the pipe.
    waitpid(pid, &status, 0);
    // Acknowledgements already in the pipe when the kill landed count too.
    while (ReadAck(fds[0], acked)) ++received;
    close(fds[0]);
    // Any other status means that the writer stopped before it was killed, and the round would
    // prove nothing about a kill.
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        << "writer ended by itself with status " << status << " after " << received << " rounds";
    ASSERT_GE(received, killAfter);

    // As the first connection after the kill, this one also does whatever recovery SQLite needs
    // before the store opens the file.
    EXPECT_EQ(RawQuery(file, "PRAGMA integrity_check"), "ok");

    LogCapture log;
    auto store = PrefStore::Open(file);
    ASSERT_EQ(store->file(), file);
    EXPECT_TRUE(Errors(log).empty()) << Errors(log).front();
    EXPECT_EQ(store->GetString("title"), "kill test");
    const int counter = store->GetInt("counter", -1);
    // Undoes the writer's quarter: 57 was stored as 14.25 and comes back as 57.
    const int progress = static_cast<int>(store->GetFloat("progress", -1.0f) * 4.0f);
    const int last = std::stoi(store->GetString("last", "-1"));
    // Everything acknowledged is there, and the sets landed in order: at most
    // the round in flight is partly written.
    EXPECT_GE(last, acked);
    // The writer sets counter, progress and last in that order, so an earlier key may be one round
    // ahead of a later one. Killed right after setting counter to 58, the file holds 58, 57 and 57
    // with 57 acknowledged. Killed just before acknowledging 58, it holds 58 three times, still
    // one above acked.
    EXPECT_LE(last, progress);
    EXPECT_LE(progress, counter);
    EXPECT_LE(counter, last + 1);
    EXPECT_LE(counter, acked + 1);
  }
}

}  // namespace
}  // namespace engine
