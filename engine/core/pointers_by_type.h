// Pointers to objects of any types, at most one of each type, found by the
// type: the systems a world's components use, what the app hands an engine.
// Not owned: each must outlive its entry; setting null takes it back.
#pragma once

#include <utility>
#include <vector>

namespace engine {

class PointersByType {
 public:
  template <class T>
  void Set(T* pointer) {
    SetOf(&kKey<T>, pointer);
  }
  template <class T>
  T* Get() const {
    return static_cast<T*>(GetOf(&kKey<T>));
  }

 private:
  template <class T>
  static constexpr char kKey = 0;  // its address names the type

  void SetOf(const void* key, void* pointer) {
    std::erase_if(entries_, [&](const auto& entry) { return entry.first == key; });
    if (pointer) entries_.emplace_back(key, pointer);
  }
  void* GetOf(const void* key) const {
    for (const auto& [k, pointer] : entries_)
      if (k == key) return pointer;
    return nullptr;
  }

  std::vector<std::pair<const void*, void*>> entries_;  // a few: a list beats a map
};

}  // namespace engine
