// Generational handles: an index into a slot table plus the generation the
// slot had when the handle was made. Destroying a thing bumps its slot's
// generation, so every handle to it reads as empty from then on, and a new
// thing in the same slot is never mistaken for the old one.
#pragma once

#include <cstdint>
#include <vector>

namespace engine {

struct HandleId {
  uint32_t index = 0;
  uint32_t generation = 0;  // 0 is never issued: the null handle
  constexpr bool null() const { return generation == 0; }
  constexpr bool operator==(const HandleId&) const = default;
};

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
    return {index, slots_[index].generation};
  }

  void Erase(HandleId id) {
    if (Get(id) == nullptr) return;
    Slot& s = slots_[id.index];
    s.ptr = nullptr;
    if (++s.generation == 0) s.generation = 1;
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
    uint32_t generation = 1;
  };
  std::vector<Slot> slots_;
  std::vector<uint32_t> free_;
};

}  // namespace engine
