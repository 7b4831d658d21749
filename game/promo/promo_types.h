#pragma once

namespace jov {

// Registers the cross-promotion client's component types.
void RegisterPromoTypes();

}  // namespace jov
