// Generational handles: an index into a slot table plus the generation the
// slot had when the handle was made. Destroying a thing clears its slot's
// generation, so every handle to it reads as empty from then on. Generations
// come from one counter for the whole process, so a new thing in the same
// slot (of this table, or of a later world's) is never mistaken for the old
// one: a class-wide reference left over from an earlier world reads empty.
#pragma once

#include <atomic>
#include <cstdint>
#include <vector>

namespace engine {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued: the null handle
  constexpr bool null() const { return generation == 0; }
  constexpr bool operator==(const HandleId&) const = default;
};

namespace detail {
inline uint32_t NextGeneration() {
  static std::atomic<uint32_t> counter{0};
  uint32_t g = ++counter;
  if (g == 0) g = ++counter;  // 0 is the null handle's
  return g;
}
}  // namespace detail

// Non-owning table from handle to pointer. Owners insert and erase; everyone
// else only looks up.
template <class T>
class SlotTable {
 public:
  HandleId Insert(T* ptr) {
    uint32_t index;
    if (!free_.empty()) {
      index = free_.back();
      free_.pop_back();
    } else {
      index = static_cast<uint32_t>(slots_.size());
      slots_.push_back({});
    }
    slots_[index].ptr = ptr;
    slots_[index].generation = detail::NextGeneration();
    return {index, slots_[index].generation};
  }

  void Erase(HandleId id) {
    if (Get(id) == nullptr) return;
    Slot& s = slots_[id.index];
    s.ptr = nullptr;
    s.generation = 0;  // matches no handle until the slot is used again
    free_.push_back(id.index);
  }

  T* Get(HandleId id) const {
    if (id.generation == 0 || id.index >= slots_.size()) return nullptr;
    const Slot& s = slots_[id.index];
    return s.generation == id.generation ? s.ptr : nullptr;
  }

  size_t live() const { return slots_.size() - free_.size(); }

 private:
  struct Slot {
    T* ptr = nullptr;
    uint32_t generation = 0;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
