// The typed signal bus: declare, subscribe, fire, unsubscribe.
// - Only declared record types may be fired or subscribed; anything else is a programmer's error that is
//   reported on the log (and answered by doing nothing), never silently ignored.
// - A subscription belongs to a scene and ends when that scene unloads (EndScene), so objects of an
//   unloaded scene never hear a signal. A subscription without a scene lasts until unsubscribed.
// - Fire delivers at once, to the current subscribers in subscription order. A handler may subscribe or
//   unsubscribe: new subscriptions hear the next fire, removed ones hear nothing more.
#pragma once

#include "engine/core/log.h"
#include "engine/core/type_key.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace engine {

class Scene;

class SignalBus {
 public:
  using SubscriptionId = uint64_t;

  template <class S>
  void Declare() {
    if (FindChannel(KeyOf<S>())) return;
    channels_.push_back(Channel{KeyOf<S>(), TypeName<S>(), {}});
  }

  template <class S>
  SubscriptionId Subscribe(std::function<void(const S&)> handler, Scene* owner) {
    Channel* ch = FindChannel(KeyOf<S>());
    if (!ch) {
      Report("subscribe to", TypeName<S>());
      return 0;
    }
    SubscriptionId id = ++nextId_;
    ch->subs.push_back(
        Sub{id, owner, [h = std::move(handler)](const void* s) { h(*static_cast<const S*>(s)); }});
    return id;
  }

  template <class S>
  void Unsubscribe(SubscriptionId id) {
    if (Channel* ch = FindChannel(KeyOf<S>())) Remove(*ch, [id](const Sub& s) { return s.id == id; });
  }

  template <class S>
  void Fire(const S& signal) {
    Channel* ch = FindChannel(KeyOf<S>());
    if (!ch) {
      Report("fire", TypeName<S>());
      return;
    }
    ++firing_;
    // Index loop: handlers may add (heard next time) or remove (skipped from now on) subscriptions.
    const size_t n = ch->subs.size();
    for (size_t i = 0; i < n && i < ch->subs.size(); ++i)
      if (ch->subs[i].call) ch->subs[i].call(&signal);
    if (--firing_ == 0) Compact();
  }

  // Ends every subscription made for `scene`.
  void EndScene(const Scene* scene) {
    for (Channel& ch : channels_) Remove(ch, [scene](const Sub& s) { return s.owner == scene; });
  }

  template <class S>
  size_t SubscriberCount() const {
    size_t n = 0;
    if (const Channel* ch = const_cast<SignalBus*>(this)->FindChannel(KeyOf<S>()))
      for (const Sub& s : ch->subs) n += s.call ? 1 : 0;
    return n;
  }

 private:
  struct Sub {
    SubscriptionId id;
    const Scene* owner;
    std::function<void(const void*)> call;  // empty once removed during a fire
  };
  struct Channel {
    TypeKey key;
    const char* name;
    std::vector<Sub> subs;
  };

  Channel* FindChannel(TypeKey key) {
    for (Channel& c : channels_)
      if (c.key == key) return &c;
    return nullptr;
  }
  template <class Pred>
  void Remove(Channel& ch, Pred pred) {
    for (Sub& s : ch.subs)
      if (pred(s)) s.call = nullptr;
    if (firing_ == 0) Compact();
  }
  void Compact() {
    for (Channel& ch : channels_) std::erase_if(ch.subs, [](const Sub& s) { return !s.call; });
  }
  static void Report(const char* what, const char* type) {
    Log::Get().Error(std::string("SignalBus: tried to ") + what + " an undeclared signal " + type +
                     "; declare it in the installer first");
  }

  std::vector<Channel> channels_;
  SubscriptionId nextId_ = 0;
  int firing_ = 0;
};

}  // namespace engine
