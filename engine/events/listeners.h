// A list of callbacks with ids to remove them (a button's press listeners, a toggle's change listeners).
// Safe to change while it runs: a listener added during Invoke is first called by the next Invoke, a
// removed one is not called again. Listeners are runtime state: a copied component starts with none
// (a callback may point into the original), so copies add their own.
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace engine {

using ListenerId = uint64_t;  // 0 is never a valid id

template <class... Args>
class Listeners {
 public:
  using Callback = std::function<void(Args...)>;

  Listeners() = default;
  Listeners(const Listeners&) {}  // deliberately empty: see the file comment
  Listeners& operator=(const Listeners&) = delete;

  ListenerId Add(Callback callback) {
    ListenerId id = ++lastId_;
    (invoking_ > 0 ? added_ : entries_).push_back(Entry{id, std::move(callback), false});
    return id;
  }

  // False when no listener has that id (already removed, or never added here).
  bool Remove(ListenerId id) {
    for (auto* list : {&entries_, &added_})
      for (Entry& e : *list)
        if (e.id == id && !e.removed) {
          e.removed = true;
          if (invoking_ == 0) Compact();
          return true;
        }
    return false;
  }

  void Clear() {
    for (Entry& e : entries_) e.removed = true;
    added_.clear();
    if (invoking_ == 0) Compact();
  }

  int Count() const {
    auto live = [](const std::vector<Entry>& v) {
      return static_cast<int>(std::count_if(v.begin(), v.end(), [](const Entry& e) { return !e.removed; }));
    };
    return live(entries_) + live(added_);
  }

  void Invoke(Args... args) {
    ++invoking_;
    const size_t n = entries_.size();  // entries_ does not grow while invoking
    for (size_t i = 0; i < n; ++i)
      if (!entries_[i].removed) entries_[i].callback(args...);
    if (--invoking_ == 0) {
      for (Entry& e : added_) entries_.push_back(std::move(e));
      added_.clear();
      Compact();
    }
  }

 private:
  struct Entry {
    ListenerId id;
    Callback callback;
    bool removed;
  };
  void Compact() {
    std::erase_if(entries_, [](const Entry& e) { return e.removed; });
  }

  std::vector<Entry> entries_;
  std::vector<Entry> added_;  // added during Invoke
  ListenerId lastId_ = 0;
  int invoking_ = 0;
};

}  // namespace engine
