// A skin bought in the shipped menu, with the game killed at each of the
// purchase's writes in turn: the store holds the cash spent and the skin
// owned, or neither.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "engine/prefs/pref_store.h"
#include "engine/scene/world.h"
#include "game/menu/main_menu_canvas.h"
#include "game/shell/shell_types.h"
#include "tests/support/kill_at_write.h"
#include "tests/support/test_engine.h"

namespace {

namespace fs = std::filesystem;

// Repeats one skin purchase in a child process that is killed at a later write each time, until a
// run gets through unharmed. After each run the parent reopens the store and compares four saved
// values with the states before and after the purchase; a mixture of the two fails. The starting
// cash equals the price, so a completed purchase leaves exactly 0.
constexpr int kPrice = 150;  // the second skin's

struct Purchase {
  int cash, owned, selected, bought;
  // Compares all four values, so a half-written purchase equals neither valid state.
  bool operator==(const Purchase&) const = default;
};

// Keys that were never written read as 0, which is what the state before the purchase expects.
Purchase Saved(engine::PrefStore& store) {
  return {store.GetInt("PlayerCash"), store.GetInt("PlayerUnlocked1"), store.GetInt("PlayerSelected"),
          store.GetInt("TotalPlayerUnlocked")};
}

// In the forked player: the menu, the skin shop, the next skin, Buy.
bool BuyTheSecondSkin(const fs::path& data) {
  knk_test::TestEngineOptions options;
  options.contentDir = KNK_CONTENT_DIR;
  options.dataDir = data.string();
  knk_test::TestEngine e(options);
  game::RegisterShellTypes();
  e.engine().scenes().SetBuildList({"scenes/Splash.json", "scenes/MainMenu.json", "scenes/Level1.json"});
  if (!e.engine().scenes().LoadSceneNow(1)) return false;
  e.Step(2);
  auto press = [&](const char* path) {
    engine::GameObject* o = e.world().Find(path);
    const bool pressed = o && e.engine().pressButton(*o);
    e.Step(1);
    return pressed;
  };
  if (!press("Canvas/Menu/Skins") || !press("Canvas/SkinScreen/Next")) return false;
  // Counting covers the Buy press alone, so write 1 is the purchase's first and the menu's own
  // writes do not shift the numbers.
  knk_test::ArmWriteCount(true);
  const bool bought = press("Canvas/SkinScreen/Buy");
  knk_test::ArmWriteCount(false);
  return bought && e.engine().prefs().GetInt("PlayerUnlocked1") == 1;
}

TEST(SkinPurchase, AKillAtAnyWriteOfAPurchaseLeavesTheCashAndTheSkinTogether) {
  // The process id keeps test runs at the same time out of each other's folder.
  const fs::path data = fs::path(testing::TempDir()) / ("knk-torn-purchase-" + std::to_string(getpid()));
  const Purchase before{kPrice, 0, 0, 0}, after{0, 1, 1, 1};
  bool finished = false;
  int kills = 0;
  // If a purchase made two writes, runs 1 and 2 would be killed and run 3 would finish and end the
  // loop. The cap stops a purchase that never completes.
  for (int killAt = 1; !finished && killAt < 64; ++killAt) {
    SCOPED_TRACE("kill before write " + std::to_string(killAt) + " of the purchase");
    // Each run starts from a fresh store, so nothing a killed run left behind carries over.
    fs::remove_all(data);
    engine::PrefStore::Open(data / "prefs.db")->SetInt("PlayerCash", kPrice);
    const char report = knk_test::PlayUntilKilledAtWrite(killAt, [&] { return BuyTheSecondSkin(data); });
    if (report == 'K') ++kills;
    ASSERT_TRUE(report == 'K' || report == 'D') << "the player ended with report " << static_cast<int>(report);
    finished = report == 'D';
    const Purchase saved = Saved(*engine::PrefStore::Open(data / "prefs.db"));
    EXPECT_TRUE(saved == before || saved == after)
        << saved.cash << " cash, owned " << saved.owned << ", selected " << saved.selected << ", bought " << saved.bought;
    if (finished) {
      EXPECT_EQ(saved, after);
    }
  }
  EXPECT_TRUE(finished);
  EXPECT_GE(kills, 1);  // the purchase wrote something to interrupt
  fs::remove_all(data);
}

}  // namespace
