// Kills a forked copy of the game part-way through its saved-progress
// writes: the child counts SQLite's file writes once armed and stops before
// the one asked for, so the parent can SIGKILL it there and look at what the
// store file holds. Used to show that a multi-key write lands whole or not at
// all.
#pragma once

#include <functional>

namespace knk_test {

// In the child: counts the writes from now on (true) or stops counting.
void ArmWriteCount(bool armed);

// Runs `play` in a forked child whose writes are counted while armed, and
// kills it before its `killAt`th counted write. Returns 'K' when the child
// was killed there, 'D' when `play` returned true (it got through), 'F' when
// it returned false, or 0 when the child died some other way.
char PlayUntilKilledAtWrite(int killAt, const std::function<bool()>& play);

}  // namespace knk_test
