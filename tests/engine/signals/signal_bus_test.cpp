// The signal bus across scene switches, and the container's scopes.
#include "engine/core/log.h"
#include "engine/engine.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ComponentOf;
using engine::Engine;
using engine::Scene;

// The number n tells one fire from another in the recorded lists, so each test can read off which
// fire reached which subscriber.
struct Ping {
  int n;
};
struct Undeclared {};

class Listener : public ComponentOf<Listener> {
 public:
  std::vector<int>* heard = nullptr;
  int tag = 0;
  void Start() override {
    // Passing the scene as the owner ties the subscription's life to it. The value recorded names
    // both the load and the signal: the listener with tag 1 hearing Ping 1 records 101, the one
    // with tag 2 hearing Ping 2 records 202.
    engine().signals().Subscribe<Ping>([this](const Ping& p) { heard->push_back(tag * 100 + p.n); },
                                       &scene());
  }
};

class FireOnDestroy : public ComponentOf<FireOnDestroy> {
 public:
  void OnDestroy() override { engine().signals().Fire(Ping{9}); }
};

TEST(SignalBus, SubscriptionsEndWithTheirSceneAndFiresDuringTheSwitchReachOnlyLiveOnes) {
  std::vector<int> heard;  // before the engine: the engine's teardown still fires into it
  Engine eng;
  eng.signals().Declare<Ping>();
  int loads = 0;
  eng.RegisterScene("Game", [&](Scene& s) {
    // The builder runs again on every load, so the count gives each load's listener its own tag.
    ++loads;
    auto& l = s.CreateObject("l").AddComponent<Listener>();
    l.heard = &heard;
    l.tag = loads;
    s.CreateObject("f").AddComponent<FireOnDestroy>();
  });
  // A subscriber of the project scope hears everything, in subscription order.
  eng.signals().Subscribe<Ping>([&](const Ping& p) { heard.push_back(p.n); }, &eng.projectScene());
  eng.LoadScene("Game");
  eng.Tick(0);
  eng.signals().Fire(Ping{1});
  EXPECT_EQ(heard, (std::vector<int>{1, 101}));
  heard.clear();

  eng.LoadScene("Game");
  eng.Tick(0);  // switch: the old scene's OnDestroy fires Ping 9 after its subscriptions ended
  // A 109 here would mean that the old listener was still subscribed, a 209 that the new one had
  // joined before the fire.
  EXPECT_EQ(heard, (std::vector<int>{9}));
  heard.clear();
  eng.Tick(0);  // the new listener subscribes on its first frame
  eng.signals().Fire(Ping{2});
  EXPECT_EQ(heard, (std::vector<int>{2, 202}));
  // The project scope's subscriber and the second load's listener; the first load's is gone.
  EXPECT_EQ(eng.signals().SubscriberCount<Ping>(), 2u);
}

TEST(SignalBus, UndeclaredSignalIsReportedAndUnsubscribeDuringFireIsSafe) {
  Engine eng;
  engine::LogCapture log;
  eng.signals().Fire(Undeclared{});
  EXPECT_EQ(log.Count("undeclared signal"), 1);

  eng.signals().Declare<Ping>();
  eng.signals().Fire(Ping{0});  // declared, nobody listening: nothing happens, nothing is reported
  EXPECT_EQ(log.Count("undeclared"), 1);

  std::vector<int> heard;
  // Declared ahead of the first subscriber, which captures it by reference because the id exists
  // only once the second Subscribe returns.
  engine::SignalBus::SubscriptionId second = 0;
  eng.signals().Subscribe<Ping>(
      [&](const Ping& p) {
        heard.push_back(p.n);
        eng.signals().Unsubscribe<Ping>(second);
      },
      nullptr);
  second = eng.signals().Subscribe<Ping>([&](const Ping& p) { heard.push_back(-p.n); }, nullptr);
  eng.signals().Fire(Ping{5});
  eng.signals().Fire(Ping{6});
  // Ping 5 removes the second subscriber before its turn, so no -5 appears. Ping 6 unsubscribes
  // the same id again, which changes nothing.
  EXPECT_EQ(heard, (std::vector<int>{5, 6}));
}

struct Service {
  int id;
};
struct Lazy {
  static inline int made = 0;
  Lazy() { ++made; }
};

TEST(Container, AtOnceVersusOnFirstNeedAndSceneScope) {
  Engine eng;
  Service svc{7};
  eng.container().BindInstance<Service>(&svc);
  // The counter is static and outlives any one engine, so it is reset before it is measured.
  Lazy::made = 0;
  eng.container().BindLazy<Lazy>([] { return std::make_unique<Lazy>(); });
  EXPECT_FALSE(eng.container().IsCreated<Lazy>());
  EXPECT_EQ(Lazy::made, 0);

  Service* seen = nullptr;
  Lazy* lazyA = nullptr;
  Lazy* lazyB = nullptr;
  // Both pointers start without a value, so the scene's builder must set them before Inject writes
  // through them.
  struct Needs : ComponentOf<Needs> {
    Service** out;
    Lazy** lazy;
    void Inject(engine::Container& c) override {
      *out = c.Resolve<Service>();
      *lazy = c.Resolve<Lazy>();
    }
  };
  eng.RegisterScene("A", [&](Scene& s) {
    auto& n = s.CreateObject("n").AddComponent<Needs>();
    n.out = &seen;
    // The first load fills lazyA; the second finds it set and fills lazyB, so the two can be
    // compared.
    n.lazy = lazyA ? &lazyB : &lazyA;
    // Static because Inject resolves it after the builder has returned.
    static Service local{1};
    s.container().BindInstance<Service>(&local);  // the scene's own binding wins inside the scene
  });
  eng.LoadScene("A");
  eng.Tick(0);
  ASSERT_NE(seen, nullptr);
  EXPECT_EQ(seen->id, 1);
  EXPECT_EQ(Lazy::made, 1);
  eng.LoadScene("A");
  eng.Tick(0);
  EXPECT_EQ(Lazy::made, 1) << "one shared instance for every later receiver";
  EXPECT_EQ(lazyA, lazyB);
  EXPECT_EQ(eng.container().Resolve<Service>()->id, 7) << "the scene scope ended with its scene";

  engine::LogCapture log;
  EXPECT_EQ(eng.container().Resolve<int>(), nullptr);
  EXPECT_EQ(log.Count("nothing bound"), 1);
}

}  // namespace
