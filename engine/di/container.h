// Dependency injection: typed single instances by scope. The project container lives for the program
// (services created at once or on first need); each scene has a container whose parent is the project's,
// which the scene's objects register themselves with and which ends with the scene.
#pragma once

#include "engine/core/log.h"
#include "engine/core/type_key.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class Container {
 public:
  explicit Container(Container* parent = nullptr) : parent_(parent) {}
  Container(const Container&) = delete;
  Container& operator=(const Container&) = delete;

  // An existing instance, shared by every receiver; not owned.
  template <class T>
  void BindInstance(T* instance) {
    Entry& e = NewEntry(KeyOf<T>(), TypeName<T>());
    e.instance = instance;
  }
  // Made by `factory` the first time something resolves it, then shared; owned by the container.
  template <class T>
  void BindLazy(std::function<std::unique_ptr<T>()> factory) {
    Entry& e = NewEntry(KeyOf<T>(), TypeName<T>());
    e.make = [this, factory, key = KeyOf<T>()]() -> void* {
      auto made = factory();
      T* raw = made.get();
      owned_.push_back(std::shared_ptr<void>(std::move(made)));
      (void)key;
      return raw;
    };
  }
  // Made now, shared, owned.
  template <class T>
  T& BindNew(std::unique_ptr<T> instance) {
    T* raw = instance.get();
    owned_.push_back(std::shared_ptr<void>(std::move(instance)));
    BindInstance<T>(raw);
    return *raw;
  }

  // The bound instance, looking in the parent scope when this one has none; null when unbound.
  template <class T>
  T* TryResolve() {
    return static_cast<T*>(Find(KeyOf<T>()));
  }
  // The same, but an unbound type is a programmer's error: reported, and null is returned.
  template <class T>
  T* Resolve() {
    void* p = Find(KeyOf<T>());
    if (!p)
      Log::Get().Error(std::string("Container: nothing bound for ") + TypeName<T>() + "; bind it first");
    return static_cast<T*>(p);
  }
  template <class T>
  bool IsCreated() const {  // for lazy bindings: whether something has asked for it yet
    for (const Entry& e : entries_)
      if (e.key == KeyOf<T>()) return e.instance != nullptr;
    return parent_ ? parent_->IsCreated<T>() : false;
  }

  void Clear() {
    entries_.clear();
    // Owned instances go in reverse order of creation.
    while (!owned_.empty()) owned_.pop_back();
  }
  ~Container() { Clear(); }

 private:
  struct Entry {
    TypeKey key;
    const char* name;
    void* instance = nullptr;
    std::function<void*()> make;
  };
  Entry& NewEntry(TypeKey key, const char* name) {
    for (Entry& e : entries_)
      if (e.key == key) {
        Log::Get().Warning(std::string("Container: ") + name + " bound twice; the later binding wins");
        e = Entry{key, name, nullptr, {}};
        return e;
      }
    entries_.push_back(Entry{key, name, nullptr, {}});
    return entries_.back();
  }
  void* Find(TypeKey key) {
    for (Entry& e : entries_)
      if (e.key == key) {
        if (!e.instance && e.make) e.instance = e.make();
        return e.instance;
      }
    return parent_ ? parent_->Find(key) : nullptr;
  }

  Container* parent_;
  std::vector<Entry> entries_;
  std::vector<std::shared_ptr<void>> owned_;
};

}  // namespace engine
