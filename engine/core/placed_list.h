// An ordered list of pointers whose items remember their place in it, so
// that taking one out costs the same however long the list is: its place is
// emptied, and the list closes up (keeping the order) the next time it is
// read, or once half of it is empty. Taking out every item one by one is then
// linear, where erasing each from a vector is quadratic.
//
// `PlaceOf` is a function object giving an item's place field: a mutable
// size_t that the list keeps (reading may close the list up and move items),
// meaningless while the item is in no list. An item is in at most one list
// of a kind at a time.
#pragma once

#include <cstddef>
#include <vector>

namespace engine {

template <class T, class PlaceOf>
class PlacedList {
 public:
  void push_back(T* item) {
    PlaceOf{}(*item) = items_.size();
    items_.push_back(item);
  }
  // False when the item is not in this list.
  bool erase(T* item) {
    const size_t at = PlaceOf{}(*item);
    if (at >= items_.size() || items_[at] != item) return false;
    items_[at] = nullptr;
    ++holes_;
    if (holes_ * 2 >= items_.size()) Close();
    return true;
  }
  bool contains(const T* item) const {
    const size_t at = PlaceOf{}(*item);
    return at < items_.size() && items_[at] == item;
  }
  // The item's index among the items (as `items()` lists them).
  size_t indexOf(const T* item) const {
    Close();
    return PlaceOf{}(*item);
  }
  // Moves an item of the list to `index` (clamped), shifting those between.
  void move(T* item, size_t index) {
    Close();
    size_t from = PlaceOf{}(*item);
    if (index >= items_.size()) index = items_.size() - 1;
    for (; from < index; ++from) Put(items_[from + 1], from);
    for (; from > index; --from) Put(items_[from - 1], from);
    Put(item, index);
  }
  void reserve(size_t n) { items_.reserve(n); }
  void clear() {
    items_.clear();
    holes_ = 0;
  }

  const std::vector<T*>& items() const {
    Close();
    return items_;
  }
  size_t size() const { return items_.size() - holes_; }
  bool empty() const { return size() == 0; }
  T* operator[](size_t i) const { return items()[i]; }
  T* front() const { return items().front(); }
  T* back() const { return items().back(); }
  auto begin() const { return items().begin(); }
  auto end() const { return items().end(); }

 private:
  void Put(T* item, size_t at) const {
    items_[at] = item;
    PlaceOf{}(*item) = at;
  }
  void Close() const {
    if (holes_ == 0) return;
    size_t kept = 0;
    for (T* item : items_)
      if (item) Put(item, kept++);
    items_.resize(kept);
    holes_ = 0;
  }

  // Closing up is a matter of reading, not of what the list holds: a const
  // read may do it.
  mutable std::vector<T*> items_;
  mutable size_t holes_ = 0;
};

}  // namespace engine
