// Tests: puts the main-thread queue and the stand-ins of the ads SDK and
// its networks, the analytics, social, attribution, vibration and link
// services back to their first state, so no test sees what an earlier one
// sent. Joins any pending check of the cloud analytics service and any
// initialisation of the ads SDK first.
#pragma once

namespace services {
void ResetAllForTests();
}
